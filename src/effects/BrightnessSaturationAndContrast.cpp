#include "effects/BrightnessSaturationAndContrast.h"

using namespace engine;

Material* BrightnessSaturationAndContrast::material() {
    briSatConMaterial = CheckShaderAndCreateMaterial(briSatConShader, briSatConMaterial);
    return briSatConMaterial.get();
}

void BrightnessSaturationAndContrast::OnRenderImage(const Image& source, Image& destination) {
    Material* mat = material();
    if (!mat) {
        Graphics::Blit(source, destination);
        return;
    }
    mat->SetFloat("_Brightness", brightness);
    mat->SetFloat("_Saturation", saturation);
    mat->SetFloat("_Contrast", contrast);
    Graphics::Blit(source, destination, *mat, -1);
}
