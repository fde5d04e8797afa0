#include "effects/GaussianBlur.h"

#include <algorithm>

using namespace engine;

Material* GaussianBlur::material() {
    gaussianBlurMaterial = CheckShaderAndCreateMaterial(gaussianBlurShader, gaussianBlurMaterial);
    return gaussianBlurMaterial.get();
}

void GaussianBlur::OnRenderImage(const Image& source, Image& destination) {
    Material* mat = material();
    const int ds = std::clamp(downSample, 1, 16);
    const int w = std::max(1, source.width / ds);
    const int h = std::max(1, source.height / ds);
    RenderTexture* a = mat ? RenderTexture::GetTemporary(w, h, 0) : nullptr;
    if (!a) {
        Graphics::Blit(source, destination);
        return;
    }
    a->filterMode = FilterMode::Bilinear;
    Graphics::Blit(source, *a);
    for (int i = 0; i < std::clamp(iterations, 0, GaussianBlur::kMaxIterations); ++i) {
        mat->SetFloat("_BlurSize",
                      1.0f + static_cast<float>(i) * std::clamp(blurSpread, 0.0f, GaussianBlur::kMaxSpread));
        RenderTexture* b = RenderTexture::GetTemporary(w, h, 0);
        Graphics::Blit(*a, *b, *mat, 0);
        RenderTexture::ReleaseTemporary(a);
        a = RenderTexture::GetTemporary(w, h, 0);
        Graphics::Blit(*b, *a, *mat, 1);
        RenderTexture::ReleaseTemporary(b);
    }
    Graphics::Blit(*a, destination);
    RenderTexture::ReleaseTemporary(a);
}
