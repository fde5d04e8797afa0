#pragma once
// A separable Gaussian blur of the camera image, worked at a reduced size in
// a few iterations whose blur grows each time.

#include <memory>

#include "effects/PostEffectsBase.h"

class GaussianBlur : public PostEffectsBase {
public:
    /// Bounds of the blurs' settings (also of RenderImage's): each iteration
    /// is two full passes over the work image, and a spread past a few dozen
    /// texels only smears the image away.
    static constexpr int kMaxIterations = 16;
    static constexpr float kMaxSpread = 64.0f;

    /// The two-pass blur shader (pass 0 horizontal, pass 1 vertical; "_BlurSize").
    const engine::Shader* gaussianBlurShader = nullptr;
    /// Made on demand from the shader.
    std::shared_ptr<engine::Material> gaussianBlurMaterial;
    /// Blur iterations of two passes each (at most kMaxIterations are run).
    int iterations = 3;
    /// Growth of the blur size per iteration (texels per tap).
    float blurSpread = 0.6f;
    /// Divisor of the image size for the work images; at least 1.
    int downSample = 2;

    /// The blur material (checked and made from the shader as needed), or null.
    engine::Material* material();
    void OnRenderImage(const engine::Image& source, engine::Image& destination) override;
    /// The built-in blur shader (or none, a plain copy) runs on render targets too.
    bool HasGpuForm(const engine::GpuPasses& gpu) const override;
    void OnRenderImageGpu(engine::GpuPasses& gpu, engine::GpuImage source, engine::GpuImage destination) override;
};
