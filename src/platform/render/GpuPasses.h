#pragma once
// Screen effects on the GPU, drawn between render-target textures with no
// read-back. On SDL's "opengl" and "opengles2" renderers (WebGL in the
// browser) the passes are small shaders on SDL's own GL context
// (detail/GlPasses); elsewhere, or when those cannot be built, the blur and
// the outline are drawn with SDL's blend modes alone, which any accelerated
// renderer with render targets and the custom blend modes below runs. Colour
// and edges mix channels, which blending cannot, so they need the shaders.
// The software renderer has neither, and the CPU passes (PostPasses) serve
// it: headless screenshots.
//
// Sampling follows the CPU passes: a destination pixel centre maps to the
// same texture coordinate of the source, read bilinearly and clamped at the
// edges (SDL's textures clamp to the edge). Every pass works on all four
// channels alike, as the CPU ones do.

#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

namespace detail {
class GlPasses;
}

/// A render target of the pool (an SDL_Texture*) and its size.
struct GpuImage {
    void* texture = nullptr;
    int width = 0;
    int height = 0;
    /// Tells a target apart from a later one at the same address (after the renderer was reset).
    unsigned serial = 0;
    /// The screen itself (the last effect of a chain draws straight to it): a destination only.
    bool screen = false;
    explicit operator bool() const { return texture != nullptr || screen; }
};

/// A part of an image in pixels, [x0, x1) × [y0, y1), rows top to bottom.
struct GpuRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Uint8Colour {
    unsigned char r = 255, g = 255, b = 255, a = 255;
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
    /// Whether the passes run as shaders (SDL's GL or GL ES 2 renderer, the programs built, not switched off).
    bool shaders() const;
    /// Switches the shaders off (the blend-mode passes serve alone) or back on; tests and benchmarks compare.
    void SetShaders(bool on) { mShadersOn = on; }
    /// Shader passes drawn so far.
    long long shaderPasses() const { return mShaderPasses; }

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
    /// along x (`horizontal`) or y: a shader pass, else five shifted draws
    /// summed by additive blending. A shader pass may draw only `part` of the
    /// destination (the rest keeps what it held); blending draws all of it.
    void Blur(GpuImage source, GpuImage destination, float size, bool horizontal, const GpuRect* part = nullptr);

    /// `destination` minus `source` in every channel, at least 0 (images of one size).
    void Subtract(GpuImage source, GpuImage destination);
    /// Adds `source` times `weight` (0..1, in 8 bits) to `destination`, resampled bilinearly.
    void Add(GpuImage source, GpuImage destination, float weight);
    /// Lays `colour` over `destination` with the opacity that `cover` holds in
    /// every channel times the colour's alpha: destination × (1 − t) + colour × t.
    /// The alpha becomes t + a × (1 − t) (the CPU pass keeps max(a, t): the same on an opaque image).
    void Tint(GpuImage cover, GpuImage destination, Color colour);

    // Shader passes only: each returns false, drawing nothing, when the shaders do not run.

    /// Brightness, saturation and contrast (1 each leaves the image as it is), as the CPU pass.
    bool ColourAdjust(GpuImage source, GpuImage destination, float brightness, float saturation, float contrast);
    /// The CPU pass's edges: Sobel on luminance, `edgesOnly` 0 over the image, 1 over `background`.
    bool Edges(GpuImage source, GpuImage destination, float edgesOnly, Color edge, Color background);
    /// The outline's band: `Blur` of `source` (taps `size` texels apart, along y) less `sharp` (masks of
    /// one size, coverage in alpha), at least 0, in every channel.
    bool BlurBand(GpuImage source, GpuImage sharp, GpuImage destination, float size, const GpuRect* part = nullptr);
    /// Lays `colour` over `scene` where `band` (read bilinearly) is, times `strength`, into `destination`:
    /// scene × (1 − t) + colour × t with t = min(band × strength, 1) × the colour's alpha; the alpha
    /// becomes max(scene alpha, t). With `part` (of the destination) the band is taken to be
    /// empty elsewhere: the scene is copied, and only `part` is drawn by the shader.
    bool Outline(GpuImage scene, GpuImage band, GpuImage destination, Color colour, float strength,
                 const GpuRect* part = nullptr);

    /// Makes `target` the renderer's target (empty: the screen) and, with `clear`, fills it with `colour`.
    void Target(GpuImage target, bool clear, Color colour = {0, 0, 0, 0});
    /// Turns coverage into a flat white mask: every channel of `destination` becomes `source`'s alpha.
    void AlphaToWhite(GpuImage source, GpuImage destination);

private:
    struct Slot {
        void* texture = nullptr;
        int w = 0, h = 0;
        bool inUse = false;
        long long lastUsed = 0;
        unsigned serial = 0;
    };
    void Draw(GpuImage source, int blendMode, Uint8Colour modulate);
    bool Shade(int program, GpuImage input0, GpuImage input1, GpuImage destination, const float (&p)[3][4],
               const GpuRect* part = nullptr);
    void* mRenderer;
    std::unique_ptr<detail::GlPasses> mGl;
    bool mShadersOn = true;
    long long mShaderPasses = 0;
    bool mAvailable = false;
    bool mWarned = false;
    int mAdd = 0;       // SDL_BlendMode: dst + src in every channel
    int mSubtract = 0;  // dst - src
    int mOver = 0;      // src + dst × (1 - src alpha), the colour premultiplied
    int mWhite = 0;     // colour: dst × src alpha; alpha: src
    unsigned mNextSerial = 1;
    std::vector<Slot> mPool;
    long long mFrame = 0;
};

}  // namespace engine
