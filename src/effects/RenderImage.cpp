#include "effects/RenderImage.h"

#include "effects/GaussianBlur.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/World.h"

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

void RenderImage::OnPreRender() {
    RenderTexture::ReleaseTemporary(_cSRenderTexture.Get());
    const int ds = std::clamp(downSample, 1, 16);
    _cSRenderTexture = RenderTexture::GetTemporary(std::max(1, Camera::ScreenWidth() / ds),
                                                   std::max(1, Camera::ScreenHeight() / ds), 0);
    RenderTexture* mask = _cSRenderTexture.Get();
    if (!mask) return;
    // The mask camera sees what this camera sees, wherever it has panned or zoomed to.
    Camera* own = GetComponent<Camera>();
    if (Camera* cam = _camera.Get(); cam && own) {
        cam->transform().SetPosition(own->transform().position());
        cam->transform().SetRotation(own->transform().rotation());
        cam->orthographic = own->orthographic;
        cam->orthographicSize = own->orthographicSize;
        cam->fieldOfView = own->fieldOfView;
    }
    if (Camera* cam = _camera.Get())
        RenderWithReplacement(*cam, *mask, shader0, "RenderType");
    else
        std::fill(mask->rgba.begin(), mask->rgba.end(), static_cast<unsigned char>(0));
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

void RenderImage::OnDestroy() {
    RenderTexture::ReleaseTemporary(_cSRenderTexture.Get());
    _cSRenderTexture = nullptr;
}
