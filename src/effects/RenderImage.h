#pragma once
// An outline around chosen objects: a second camera ("EffectCamera") draws
// the objects tagged for the outline as a white mask before this camera
// draws; the mask is blurred, the blur minus the mask gives a band around the
// shapes, and the band is laid over this camera's image.

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuPasses.h"
#include "platform/render/Material.h"
#include "platform/render/PostPasses.h"

class RenderImage : public engine::ImageEffect {
public:
    /// The effect camera's object, found by the name "EffectCamera" at wake.
    engine::Handle<engine::GameObject> cameraSecond;
    /// Draws the outline; false passes the image through (the mask is still drawn).
    bool isOutline = true;
    /// Replacement shader the effect camera draws the mask with (matched by "RenderType").
    const engine::Shader* shader0 = nullptr;
    /// Four-pass outline shader.
    const engine::Shader* shader1 = nullptr;
    /// The effect camera.
    engine::Handle<engine::Camera> _camera;
    /// This frame's mask, from the pool; held from one pre-render step to the next.
    engine::Handle<engine::RenderTexture> _cSRenderTexture;
    /// Made at wake from `shader1`.
    std::shared_ptr<engine::Material> _material;
    /// Blur iterations of the mask.
    int iterations = 3;
    /// Growth of the blur size per iteration (texels per tap).
    float blurArea = 0.6f;
    /// Divisor of the image sizes; at least 1.
    int downSample = 2;

    void Awake() override;
    void OnPreRender() override;
    void OnRenderImage(const engine::Image& source, engine::Image& destination) override;
    /// The built-in outline shader (or none: a plain copy) runs on render targets too.
    bool HasGpuForm(const engine::GpuPasses& gpu) const override;
    void OnRenderImageGpu(engine::GpuPasses& gpu, engine::GpuImage source, engine::GpuImage destination) override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

private:
    /// The mask on a render target when the frame runs on the GPU.
    engine::GpuImage mGpuMask;
    /// The part of it anything was drawn in.
    engine::GpuRect mGpuMaskPart;
    /// The outline on the GPU, by shader passes or by blend modes; false when it could not be drawn.
    bool OutlineByShaders(engine::GpuPasses& gpu, engine::GpuImage source, engine::GpuImage destination);
    bool OutlineByBlending(engine::GpuPasses& gpu, engine::GpuImage source, engine::GpuImage destination);
    void ReleaseMasks();
};
