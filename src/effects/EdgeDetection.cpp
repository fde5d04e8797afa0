#include "effects/EdgeDetection.h"

#include "platform/render/GpuPasses.h"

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

bool EdgeDetection::HasGpuForm(const GpuPasses& gpu) const {
    return gpu.shaders() && (!edgeDetectShader || edgeDetectShader->name == "Effects/EdgeDetection");
}

void EdgeDetection::OnRenderImageGpu(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    // A missing or unsupported shader copies, as on the CPU; so does a shader pass that failed
    // (the camera's next frame runs on the CPU then).
    if (!material() || !gpu.Edges(source, destination, edgesOnly, edgeColor, backgroundColor))
        gpu.Copy(source, destination);
}
