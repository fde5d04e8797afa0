#include "effects/BrightnessSaturationAndContrast.h"

#include "platform/render/GpuPasses.h"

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

bool BrightnessSaturationAndContrast::HasGpuForm(const GpuPasses& gpu) const {
    return gpu.shaders() && (!briSatConShader || briSatConShader->name == "Effects/BrightnessSaturationAndContrast");
}

void BrightnessSaturationAndContrast::OnRenderImageGpu(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    // A missing or unsupported shader copies, as on the CPU; so does a shader pass that failed
    // (the camera's next frame runs on the CPU then).
    if (!material() || !gpu.ColourAdjust(source, destination, brightness, saturation, contrast))
        gpu.Copy(source, destination);
}
