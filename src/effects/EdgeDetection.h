#pragma once
// Edges of the camera image drawn in a colour, over the image or over a plain background.

#include <memory>

#include "effects/PostEffectsBase.h"

class EdgeDetection : public PostEffectsBase {
public:
    /// One-pass shader reading "_EdgeOnly", "_EdgeColor" and "_BackgroundColor".
    const engine::Shader* edgeDetectShader = nullptr;
    std::shared_ptr<engine::Material> edgeDetectMaterial;
    /// 0: edges over the image; 1: edges over `backgroundColor` only.
    float edgesOnly = 0.0f;
    engine::Color edgeColor{0, 0, 0, 1};
    engine::Color backgroundColor{1, 1, 1, 1};

    engine::Material* material();
    void OnRenderImage(const engine::Image& source, engine::Image& destination) override;
    /// The built-in shader (or none, a plain copy) runs where the GPU passes have shaders.
    bool HasGpuForm(const engine::GpuPasses& gpu) const override;
    void OnRenderImageGpu(engine::GpuPasses& gpu, engine::GpuImage source, engine::GpuImage destination) override;
};
