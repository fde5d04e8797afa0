/*
 * Blurs the camera image by shrinking it, running a pair of passes over the small copy for each
 * iteration, and stretching the result back. The CPU and GPU paths share the size and spread
 * arithmetic, so a change to one belongs in the other. Both fall back to a plain copy when there
 * is no material or working image.
 */
#include "effects/GaussianBlur.h"

#include <algorithm>

#include "platform/render/GpuPasses.h"

using namespace engine;

Material* GaussianBlur::material() {
    gaussianBlurMaterial = CheckShaderAndCreateMaterial(gaussianBlurShader, gaussianBlurMaterial);
    return gaussianBlurMaterial.get();
}

void GaussianBlur::OnRenderImage(const Image& source, Image& destination) {
    Material* mat = material();
    // The lower bound prevents division by zero, and the max below keeps a side at least 1: a
    // width of 8 at 16 would otherwise become 0.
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
        // The size grows with each round: a spread of 0.5 gives 1, 1.5, then 2.
        mat->SetFloat("_BlurSize",
                      1.0f + static_cast<float>(i) * std::clamp(blurSpread, 0.0f, GaussianBlur::kMaxSpread));
        RenderTexture* b = RenderTexture::GetTemporary(w, h, 0);
        Graphics::Blit(*a, *b, *mat, 0);
        // Released before the next is requested, so at most two temporaries are held at once.
        RenderTexture::ReleaseTemporary(a);
        a = RenderTexture::GetTemporary(w, h, 0);
        // The second pass lands in a, which therefore holds the newest result after any number of
        // rounds, zero included.
        Graphics::Blit(*b, *a, *mat, 1);
        RenderTexture::ReleaseTemporary(b);
    }
    Graphics::Blit(*a, destination);
    RenderTexture::ReleaseTemporary(a);
}

bool GaussianBlur::HasGpuForm(const GpuPasses&) const {
    // Another shader's name answers false, because the GPU path draws its own built-in blur rather
    // than the assigned shader.
    return !gaussianBlurShader || gaussianBlurShader->name == "Effects/GaussianBlur";
}

void GaussianBlur::OnRenderImageGpu(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    // The same steps as on the CPU, each pass drawn between render targets.
    Material* mat = material();
    const int ds = std::clamp(downSample, 1, 16);
    const int w = std::max(1, source.width / ds);
    const int h = std::max(1, source.height / ds);
    GpuImage a = mat ? gpu.Get(w, h) : GpuImage{};
    GpuImage b = a ? gpu.Get(w, h) : GpuImage{};
    // If only the second image failed, the first must still be given back.
    if (!a || !b) {
        gpu.Release(a);
        gpu.Copy(source, destination);
        return;
    }
    gpu.Copy(source, a);
    for (int i = 0; i < std::clamp(iterations, 0, GaussianBlur::kMaxIterations); ++i) {
        const float size = 1.0f + static_cast<float>(i) * std::clamp(blurSpread, 0.0f, GaussianBlur::kMaxSpread);
        mat->SetFloat("_BlurSize", size);
        gpu.Blur(a, b, size, true);
        gpu.Blur(b, a, size, false);
    }
    gpu.Copy(a, destination);
    gpu.Release(a);
    gpu.Release(b);
}
