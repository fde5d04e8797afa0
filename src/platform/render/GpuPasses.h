#pragma once
// Screen effects on the GPU: passes drawn between render-target textures with
// SDL's blend modes, no read-back and no shader of our own, so they run on any
// accelerated SDL renderer (OpenGL, OpenGL ES 2, WebGL) that has render
// targets and the custom blend modes used below. The software renderer has
// neither, and the CPU passes (PostPasses) serve it: headless screenshots.
//
// Sampling follows the CPU passes: a destination pixel centre maps to the
// same texture coordinate of the source, read bilinearly and clamped at the
// edges (SDL's textures clamp to the edge). Every pass works on all four
// channels alike, as the CPU ones do.

#include <vector>

#include "platform/core/Math.h"

namespace engine {

/// A render target of the pool (an SDL_Texture*) and its size.
struct GpuImage {
    void* texture = nullptr;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return texture != nullptr; }
};

class GpuPasses {
public:
    /// For `sdlRenderer` (an SDL_Renderer*); `available()` says whether it runs the passes.
    explicit GpuPasses(void* sdlRenderer);
    ~GpuPasses();
    GpuPasses(const GpuPasses&) = delete;
    GpuPasses& operator=(const GpuPasses&) = delete;

    /// An accelerated renderer with render targets and additive and subtractive blending.
    bool available() const { return mAvailable; }

    /// A w × h target from the pool (a free one of that size, else a new one);
    /// its pixels are whatever it last held. Empty when it cannot be made.
    GpuImage Get(int width, int height);
    /// Gives a target back to the pool (an empty one is ignored).
    void Release(GpuImage image);
    /// Targets held, and how many are handed out.
    int pooledCount() const { return static_cast<int>(mPool.size()); }
    int inUseCount() const;
    /// Frees the free targets not asked for in the last few hundred frames.
    void EndFrame();

    /// Copies `source` over `destination`, resampled bilinearly when the sizes differ.
    void Copy(GpuImage source, GpuImage destination);
    /// The five-tap Gaussian of the CPU blur pass, taps `size` texels apart,
    /// along x (`horizontal`) or y: five shifted draws summed by additive blending.
    void Blur(GpuImage source, GpuImage destination, float size, bool horizontal);

    /// Makes `target` the renderer's target (null: the screen) and, with `clear`, clears it to transparent black.
    void Target(GpuImage target, bool clear);

private:
    struct Slot {
        void* texture = nullptr;
        int w = 0, h = 0;
        bool inUse = false;
        long long lastUsed = 0;
    };
    void* mRenderer;
    bool mAvailable = false;
    bool mWarned = false;
    int mAdd = 0;  // SDL_BlendMode: dst + src in every channel
    std::vector<Slot> mPool;
    long long mFrame = 0;
};

}  // namespace engine
