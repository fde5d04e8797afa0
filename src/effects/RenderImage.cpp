#include "effects/RenderImage.h"

#include "effects/GaussianBlur.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/core/SafeFile.h"
#include "platform/core/World.h"
#include "platform/render/RenderModule.h"

using namespace engine;

void RenderImage::Awake() {
    cameraSecond = gameObject().world().Find("EffectCamera");
    if (GameObject* second = cameraSecond.Get()) {
        second->transform().SetParent(transform().parent(), true);
        _camera = second->GetComponent<Camera>();
    } else {
        Debug::Log("RenderImage: no EffectCamera in the scene");
    }
    _material = shader1 ? std::make_shared<Material>(shader1->name) : nullptr;
}

void RenderImage::ReleaseMasks() {
    RenderTexture::ReleaseTemporary(_cSRenderTexture.Get());
    _cSRenderTexture = nullptr;
    if (mGpuMask)
        if (RenderModule* m = RenderModule::Current(); m && m->gpuPool()) m->gpuPool()->Release(mGpuMask);
    mGpuMask = {};
}

void RenderImage::OnPreRender() {
    ReleaseMasks();
    const int ds = std::clamp(downSample, 1, 16);
    const int mw = std::max(1, Camera::ScreenWidth() / ds), mh = std::max(1, Camera::ScreenHeight() / ds);
    RenderModule* module = RenderModule::Current();
    GpuPasses* gpu = module && module->effectsOnGpu() ? module->gpuPasses() : nullptr;
    if (gpu) mGpuMask = gpu->Get(mw, mh);
    if (!mGpuMask) _cSRenderTexture = RenderTexture::GetTemporary(mw, mh, 0);
    RenderTexture* mask = _cSRenderTexture.Get();
    if (!mask && !mGpuMask) return;
    // The mask camera sees what this camera sees, wherever it has panned or zoomed to.
    Camera* own = GetComponent<Camera>();
    if (Camera* cam = _camera.Get(); cam && own) {
        cam->transform().SetPosition(own->transform().position());
        cam->transform().SetRotation(own->transform().rotation());
        cam->orthographic = own->orthographic;
        cam->orthographicSize = own->orthographicSize;
        cam->fieldOfView = own->fieldOfView;
    }
    if (mGpuMask) {
        // Without an effect camera the mask is empty (a null replacement only clears it).
        if (Camera* cam = _camera.Get() ? _camera.Get() : own)
            RenderWithReplacement(*cam, *gpu, mGpuMask, _camera.Get() ? shader0 : nullptr, "RenderType", &mGpuMaskPart);
        else {
            gpu->Target(mGpuMask, true);
            gpu->Target({}, false);
        }
        return;
    }
    if (Camera* cam = _camera.Get())
        RenderWithReplacement(*cam, *mask, shader0, "RenderType");
    else
        std::fill(mask->rgba.begin(), mask->rgba.end(), static_cast<unsigned char>(0));
}

bool RenderImage::HasGpuForm(const GpuPasses&) const { return !shader1 || shader1->name == "Effects/Outline"; }

void RenderImage::OnRenderImageGpu(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    const GpuImage mask = mGpuMask;
    const int ds = std::clamp(downSample, 1, 16);
    const int w = std::max(1, source.width / ds);
    const int h = std::max(1, source.height / ds);
    bool drawn = false;
    if (_material && isOutline && mask && mask.width == w && mask.height == h)
        drawn =
            gpu.shaders() ? OutlineByShaders(gpu, source, destination) : OutlineByBlending(gpu, source, destination);
    if (!drawn) gpu.Copy(source, destination);
    if (GameObject* second = cameraSecond.Get()) second->SetActive(true);
}

bool RenderImage::OutlineByShaders(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    // The CPU steps, a pass each: blur the mask (its last pass also takes the
    // sharp mask away, which leaves the band) and lay the band over the image
    // at full size. Only the masks' alpha counts.
    const GpuImage mask = mGpuMask;
    Material& mat = *_material;
    const int n = std::clamp(iterations, 0, GaussianBlur::kMaxIterations);
    if (n == 0) return false;  // the mask less itself: no band, the image as it is
    // Only around what the mask holds: the blur spreads it by its taps' reach
    // (and a texel each pass for the filtering); past that every pass is 0.
    float reach = 0.0f;
    for (int i = 0; i < n; ++i)
        reach += 2.0f * (1.0f + static_cast<float>(i) * std::clamp(blurArea, 0.0f, GaussianBlur::kMaxSpread)) + 1.0f;
    const int margin = ClampToInt(std::ceil(reach), 0, 1 << 20) + 1;
    const GpuRect part{std::max(0, mGpuMaskPart.x0 - margin), std::max(0, mGpuMaskPart.y0 - margin),
                       std::min(mask.width, mGpuMaskPart.x1 + margin), std::min(mask.height, mGpuMaskPart.y1 + margin)};
    if (mGpuMaskPart.empty() || part.empty()) return false;  // nothing to outline
    GpuImage a = gpu.Get(mask.width, mask.height);
    GpuImage b = a ? gpu.Get(mask.width, mask.height) : GpuImage{};
    bool drawn = false;
    if (a && b) {
        // Outside the part the passes read zeros.
        gpu.Target(a, true);
        gpu.Target(b, true);
        GpuImage from = mask;
        bool banded = false;
        for (int i = 0; i < n; ++i) {
            const float size = 1.0f + static_cast<float>(i) * std::clamp(blurArea, 0.0f, GaussianBlur::kMaxSpread);
            mat.SetFloat("_BlurArea", size);
            gpu.Blur(from, b, size, true, &part);
            if (i + 1 < n)
                gpu.Blur(b, a, size, false, &part);
            else
                banded = gpu.BlurBand(b, mask, a, size, &part);
            from = a;
        }
        // At full size: every pixel whose filtered read of the band touches the part.
        const int sx = std::max(1, source.width / mask.width), sy = std::max(1, source.height / mask.height);
        const GpuRect full{std::max(0, (part.x0 - 1) * sx), std::max(0, (part.y0 - 1) * sy),
                           std::min(source.width, (part.x1 + 2) * sx), std::min(source.height, (part.y1 + 2) * sy)};
        drawn = banded && gpu.Outline(source, a, destination, mat.GetColor("_OutlineColor", {1.0f, 0.85f, 0.2f, 1.0f}),
                                      mat.GetFloat("_OutlineStrength", 2.0f), &full);
    }
    gpu.Release(a);
    gpu.Release(b);
    return drawn;
}

bool RenderImage::OutlineByBlending(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    // The CPU steps on render targets with blend modes: blur the mask, take the
    // sharp mask from the blur for the band, and lay the band over the image in
    // the outline colour.
    const GpuImage mask = mGpuMask;
    GpuImage a = gpu.Get(mask.width, mask.height);
    GpuImage b = gpu.Get(mask.width, mask.height);
    GpuImage full = gpu.Get(source.width, source.height);
    const bool drawn = a && b && full;
    if (drawn) {
        Material& mat = *_material;
        gpu.Copy(mask, a);
        for (int i = 0; i < std::clamp(iterations, 0, GaussianBlur::kMaxIterations); ++i) {
            const float size = 1.0f + static_cast<float>(i) * std::clamp(blurArea, 0.0f, GaussianBlur::kMaxSpread);
            mat.SetFloat("_BlurArea", size);
            gpu.Blur(a, b, size, true);
            gpu.Blur(b, a, size, false);
        }
        // The band: the blurred mask minus the sharp one.
        gpu.Subtract(mask, a);
        // Its opacity at full size, times the strength (several additive draws, saturating at 1).
        const float strength = std::clamp(mat.GetFloat("_OutlineStrength", 2.0f), 0.0f, 8.0f);
        gpu.Target(full, true);
        const int draws = std::max(1, static_cast<int>(std::ceil(strength)));
        for (int k = 0; k < draws; ++k) gpu.Add(a, full, strength / static_cast<float>(draws));
        gpu.Copy(source, destination);
        gpu.Tint(full, destination, mat.GetColor("_OutlineColor", {1.0f, 0.85f, 0.2f, 1.0f}));
    }
    gpu.Release(a);
    gpu.Release(b);
    gpu.Release(full);
    return drawn;
}

void RenderImage::OnRenderImage(const Image& source, Image& destination) {
    RenderTexture* mask = _cSRenderTexture.Get();
    if (_material && isOutline && mask) {
        Material& mat = *_material;
        const int ds = std::clamp(downSample, 1, 16);
        const int w = std::max(1, source.width / ds);
        const int h = std::max(1, source.height / ds);
        RenderTexture* a = RenderTexture::GetTemporary(w, h, 0);
        a->filterMode = FilterMode::Bilinear;
        Graphics::Blit(*mask, *a);
        for (int i = 0; i < std::clamp(iterations, 0, GaussianBlur::kMaxIterations); ++i) {
            mat.SetFloat("_BlurArea",
                         1.0f + static_cast<float>(i) * std::clamp(blurArea, 0.0f, GaussianBlur::kMaxSpread));
            RenderTexture* b = RenderTexture::GetTemporary(w, h, 0);
            Graphics::Blit(*a, *b, mat, 0);
            RenderTexture::ReleaseTemporary(a);
            a = RenderTexture::GetTemporary(w, h, 0);
            Graphics::Blit(*b, *a, mat, 1);
            RenderTexture::ReleaseTemporary(b);
        }
        // The blurred mask beside the sharp one gives the band around the shapes.
        mat.SetTexture("_SecondTex", a->name());
        RenderTexture* band = RenderTexture::GetTemporary(w, h, 0);
        Graphics::Blit(*mask, *band, mat, 2);
        RenderTexture::ReleaseTemporary(a);
        mat.SetTexture("_SecondTex", band->name());
        Graphics::Blit(source, destination, mat, 3);
        RenderTexture::ReleaseTemporary(band);
    } else {
        Graphics::Blit(source, destination);
    }
    if (GameObject* second = cameraSecond.Get()) second->SetActive(true);
}

void RenderImage::OnDestroy() { ReleaseMasks(); }
