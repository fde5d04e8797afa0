#include "effects/EdgeDetection.h"

using namespace engine;

Material* EdgeDetection::material() {
    edgeDetectMaterial = CheckShaderAndCreateMaterial(edgeDetectShader, edgeDetectMaterial);
    return edgeDetectMaterial.get();
}

void EdgeDetection::OnRenderImage(const Image& source, Image& destination) {
    Material* mat = material();
    if (!mat) {
        Graphics::Blit(source, destination);
        return;
    }
    mat->SetFloat("_EdgeOnly", edgesOnly);
    mat->SetColor("_EdgeColor", edgeColor);
    mat->SetColor("_BackgroundColor", backgroundColor);
    Graphics::Blit(source, destination, *mat, -1);
}
