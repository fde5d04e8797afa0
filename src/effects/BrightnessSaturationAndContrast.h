#pragma once
// Brightness, saturation and contrast of the camera image (1 each leaves it as it is).

#include <memory>

#include "effects/PostEffectsBase.h"

class BrightnessSaturationAndContrast : public PostEffectsBase {
public:
    /// One-pass shader reading "_Brightness", "_Saturation" and "_Contrast".
    const engine::Shader* briSatConShader = nullptr;
    std::shared_ptr<engine::Material> briSatConMaterial;
    float brightness = 1.0f;
    float saturation = 1.0f;
    float contrast = 1.0f;

    engine::Material* material();
    void OnRenderImage(const engine::Image& source, engine::Image& destination) override;
    /// The built-in shader (or none, a plain copy) runs where the GPU passes have shaders.
    bool HasGpuForm(const engine::GpuPasses& gpu) const override;
    void OnRenderImageGpu(engine::GpuPasses& gpu, engine::GpuImage source, engine::GpuImage destination) override;
};
