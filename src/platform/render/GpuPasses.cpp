/*
 * Runs full-image effects on the GPU, either through shaders or by drawing render-target textures
 * with custom SDL blend modes. The constructor finds out which of the two the renderer supports.
 * Callers borrow targets with Get, hand them to the passes and give them back with Release, while
 * EndFrame ages the pool and frees targets left idle. The shader passes report failure by
 * returning false, and Blur falls back to plain geometry by itself. Passes refuse to read and
 * write the same texture.
 */
#include "platform/render/GpuPasses.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Debug.h"
#include "platform/render/detail/GlPasses.h"

namespace engine {

namespace {

SDL_Renderer* AsRenderer(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* T(GpuImage i) { return static_cast<SDL_Texture*>(i.texture); }

// The CPU blur's weights (0.4026, 0.2442, 0.0545) as vertex colours; they sum to 255.
constexpr Uint8 kGaussBytes[3] = {103, 62, 14};

// Uses the same factors and operation for colour and alpha.
SDL_BlendMode Compose(SDL_BlendFactor src, SDL_BlendFactor dst, SDL_BlendOperation op) {
    return SDL_ComposeCustomBlendMode(src, dst, op, src, dst, op);
}

}  // namespace

// Requires an accelerated renderer that can draw into textures. The blend modes are tried before
// any shaders are set up, so without them there are no shaders either.
GpuPasses::GpuPasses(void* renderer) : mRenderer(renderer) {
    if (!renderer) return;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(AsRenderer(renderer), &info) != 0) return;
    if (!(info.flags & SDL_RENDERER_ACCELERATED) || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) return;
    mAdd = static_cast<int>(Compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD));
    // A renderer tells whether it blends a mode when a texture is given it.
    SDL_Texture* probe =
        SDL_CreateTexture(AsRenderer(renderer), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 1, 1);
    if (!probe) return;
    // Reverse subtract computes destination minus source, for alpha as well as colour.
    mSubtract = static_cast<int>(Compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT));
    // The source is added at full strength, so its colour must already be multiplied by its alpha.
    mOver = static_cast<int>(Compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
    // Colour becomes destination times source alpha, and alpha is replaced by the source's; the
    // source's own colour is not used.
    mWhite = static_cast<int>(SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                                         SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                         SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD));
    mAvailable = true;
    // One refused mode makes the whole set unavailable, and the remaining modes are then not
    // tried.
    for (int mode : {mAdd, mSubtract, mOver, mWhite})
        mAvailable = mAvailable && SDL_SetTextureBlendMode(probe, static_cast<SDL_BlendMode>(mode)) == 0;
    SDL_DestroyTexture(probe);
    if (!mAvailable) return;
    mGl = std::make_unique<detail::GlPasses>(AsRenderer(renderer));
    if (!mGl->available()) {
        Debug::Log("render: no effect shaders (" + mGl->reason() +
                   "); blur and outline run on render targets, colour and edges on the CPU");
        mGl.reset();
    }
}

bool GpuPasses::shaders() const { return mShadersOn && mGl && mGl->available(); }

// Common path of the shader passes. p holds three rows of four parameters whose meaning depends on
// the program. input1 is not checked, because programs with one input pass an empty image; a pass
// that needs the second one checks it first.
bool GpuPasses::Shade(int program, GpuImage input0, GpuImage input1, GpuImage destination, const float (&p)[3][4],
                      const GpuRect* part) {
    if (!shaders() || !input0.texture || !destination || destination.width < 1 || destination.height < 1) return false;
    float rect[4] = {0, 0, 1, 1};
    if (part) {
        const float w = static_cast<float>(destination.width), h = static_cast<float>(destination.height);
        // The pixel rectangle is clamped to the destination and turned into fractions: x from 100
        // to 300 on a width of 400 becomes 0.25 to 0.75.
        rect[0] = static_cast<float>(std::clamp(part->x0, 0, destination.width)) / w;
        rect[1] = static_cast<float>(std::clamp(part->y0, 0, destination.height)) / h;
        rect[2] = static_cast<float>(std::clamp(part->x1, 0, destination.width)) / w;
        rect[3] = static_cast<float>(std::clamp(part->y1, 0, destination.height)) / h;
    }
    if (!mGl->Run(static_cast<detail::GlPasses::Program>(program), T(input0), T(input1), T(destination), p, rect))
        return false;
    // Counts only passes that ran.
    ++mShaderPasses;
    return true;
}

bool GpuPasses::ColourAdjust(GpuImage source, GpuImage destination, float brightness, float saturation,
                             float contrast) {
    if (source.texture == destination.texture) return false;
    const float p[3][4] = {{brightness, saturation, contrast, 0}, {}, {}};
    return Shade(detail::GlPasses::kColour, source, {}, destination, p);
}

bool GpuPasses::Edges(GpuImage source, GpuImage destination, float edgesOnly, Color edge, Color background) {
    if (source.texture == destination.texture || source.width < 1 || source.height < 1) return false;
    // The second and third values are the size of one source texel in texture coordinates, hence
    // the check above for a source without width or height.
    const float p[3][4] = {
        {edgesOnly, 1.0f / static_cast<float>(source.width), 1.0f / static_cast<float>(source.height), 0},
        {edge.r, edge.g, edge.b, edge.a},
        {background.r, background.g, background.b, background.a}};
    return Shade(detail::GlPasses::kEdges, source, {}, destination, p);
}

bool GpuPasses::BlurBand(GpuImage source, GpuImage sharp, GpuImage destination, float size, const GpuRect* part) {
    if (!sharp.texture || source.texture == destination.texture || sharp.texture == destination.texture ||
        source.height < 1)
        return false;
    // The step is given in source texels and becomes a fraction of the height, so 4 texels on 200
    // rows is 0.02. Only the vertical component is set.
    const float p[3][4] = {
        {0, std::clamp(size, -65536.0f, 65536.0f) / static_cast<float>(source.height), 0, 0}, {}, {}};
    return Shade(detail::GlPasses::kBlurBand, source, sharp, destination, p, part);
}

bool GpuPasses::Outline(GpuImage scene, GpuImage band, GpuImage destination, Color colour, float strength,
                        const GpuRect* part) {
    // Shader support is tested before the copy below, so the destination is left alone when the
    // pass can't run.
    if (!shaders() || !band.texture || scene.texture == destination.texture || band.texture == destination.texture)
        return false;
    // Shade covers only the given part, so the rest of the destination must get the scene first,
    // or it would keep whatever the target held before.
    if (part) Copy(scene, destination);
    const float p[3][4] = {{Clamp01(colour.r), Clamp01(colour.g), Clamp01(colour.b), Clamp01(colour.a)},
                           {std::max(0.0f, strength), 0, 0, 0},
                           {}};
    return Shade(detail::GlPasses::kOutline, scene, band, destination, p, part);
}

// Frees every pooled target, borrowed ones included. Destroying an SDL renderer also destroys its
// textures, so this object has to go before its renderer.
GpuPasses::~GpuPasses() {
    for (Slot& s : mPool)
        if (s.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(s.texture));
}

// Lends a free target of exactly this size or creates one, and returns an empty image on failure.
// A reused target still holds its old pixels, so the borrower must overwrite or clear it.
GpuImage GpuPasses::Get(int w, int h) {
    if (!mAvailable || w < 1 || h < 1) return {};
    for (Slot& s : mPool) {
        if (!s.inUse && s.w == w && s.h == h) {
            s.inUse = true;
            s.lastUsed = mFrame;
            return {s.texture, w, h, s.serial};
        }
    }
    SDL_Texture* t = SDL_CreateTexture(AsRenderer(mRenderer), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return {};
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Each texture gets its own serial, because a new texture may land at the address of a
    // destroyed one.
    const unsigned serial = mNextSerial++;
    mPool.push_back({t, w, h, true, mFrame, serial});
    return {t, w, h, serial};
}

void GpuPasses::Release(GpuImage image) {
    for (Slot& s : mPool) {
        // Both address and serial must match, so an outdated handle can't free a slot that now
        // holds another texture. An unknown image is ignored.
        if (s.texture == image.texture && s.serial == image.serial) {
            s.inUse = false;
            s.lastUsed = mFrame;
            return;
        }
    }
}

int GpuPasses::inUseCount() const {
    int n = 0;
    for (const Slot& s : mPool) n += s.inUse ? 1 : 0;
    return n;
}

void GpuPasses::EndFrame() {
    ++mFrame;
    // Targets nobody asked for in a while (an effect switched off, a resize) go.
    constexpr long long kKeepFrames = 300;
    std::erase_if(mPool, [&](const Slot& s) {
        // Borrowed targets are kept however old they are. One last used in frame 10 survives frame
        // 310 and goes in frame 311.
        if (s.inUse || mFrame - s.lastUsed <= kKeepFrames) return false;
        SDL_DestroyTexture(static_cast<SDL_Texture*>(s.texture));
        return true;
    });
}

// The target stays bound afterwards, and the blend passes here do not restore the previous one, so
// later drawing goes there until someone sets another.
void GpuPasses::Target(GpuImage target, bool clear, Color colour) {
    SDL_SetRenderTarget(AsRenderer(mRenderer), T(target));
    if (!clear) return;
    // Out-of-range channels are clamped before the conversion to bytes, and 0.5 rounds to 128.
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    SDL_SetRenderDrawColor(AsRenderer(mRenderer), ch(colour.r), ch(colour.g), ch(colour.b), ch(colour.a));
    SDL_RenderClear(AsRenderer(mRenderer));
}

// Blend mode and modulation stay on an SDL texture between draws, so all of them are set each
// time; otherwise a pooled texture would carry over the last pass's settings. The source is
// stretched over the whole target, which also makes this the way to resize.
void GpuPasses::Draw(GpuImage source, int blendMode, Uint8Colour m) {
    SDL_SetTextureBlendMode(T(source), static_cast<SDL_BlendMode>(blendMode));
    SDL_SetTextureColorMod(T(source), m.r, m.g, m.b);
    SDL_SetTextureAlphaMod(T(source), m.a);
    SDL_RenderCopy(AsRenderer(mRenderer), T(source), nullptr, nullptr);
}

// Takes the source away from what the destination already holds, so that must be drawn first.
// Results below zero end at zero.
void GpuPasses::Subtract(GpuImage source, GpuImage destination) {
    if (!source || !destination || source.texture == destination.texture) return;
    Target(destination, false);
    Draw(source, mSubtract, {});
}

void GpuPasses::Add(GpuImage source, GpuImage destination, float weight) {
    if (!source || !destination || source.texture == destination.texture) return;
    Target(destination, false);
    // The weight scales colour and alpha alike: 0.5 becomes 128 of 255.
    const auto w = static_cast<unsigned char>(std::lround(Clamp01(weight) * 255.0f));
    Draw(source, mAdd, {w, w, w, w});
}

void GpuPasses::Tint(GpuImage cover, GpuImage destination, Color colour) {
    if (!cover || !destination || cover.texture == destination.texture) return;
    Target(destination, false);
    auto ch = [](float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); };
    // The colour premultiplied by its alpha; the cover's alpha times the colour's is the opacity.
    Draw(cover, mOver, {ch(colour.r * colour.a), ch(colour.g * colour.a), ch(colour.b * colour.a), ch(colour.a)});
}

void GpuPasses::AlphaToWhite(GpuImage source, GpuImage destination) {
    if (!source || !destination || source.texture == destination.texture) return;
    // White where the colour is kept in proportion to the source's alpha.
    Target(destination, true, {1, 1, 1, 0});
    // The white clear is scaled by the source's alpha, so an alpha of 0.5 leaves mid grey with
    // alpha 0.5.
    Draw(source, mWhite, {});
}

void GpuPasses::Copy(GpuImage source, GpuImage destination) {
    if (!source || !destination || source.texture == destination.texture) return;
    Target(destination, false);
    // With blending off the source replaces colour and alpha, and no clear is needed.
    Draw(source, SDL_BLENDMODE_NONE, {});
}

// Blurs along one axis, so a full blur takes two calls. The part rectangle applies to the shader
// path only; the geometry path fills the whole destination.
void GpuPasses::Blur(GpuImage source, GpuImage destination, float size, bool horizontal, const GpuRect* part) {
    if (!source || !destination || source.texture == destination.texture) return;
    // The shader is used only between images of equal size. If Shade fails, control goes on to the
    // geometry below.
    if (shaders() && source.width == destination.width && source.height == destination.height) {
        // One pass reading the five taps; a huge size only reads the edge texels.
        const float step = std::clamp(size, -65536.0f, 65536.0f);
        const float p[3][4] = {{horizontal ? step / static_cast<float>(source.width) : 0.0f,
                                horizontal ? 0.0f : step / static_cast<float>(source.height), 0, 0},
                               {},
                               {}};
        if (Shade(detail::GlPasses::kBlur, source, {}, destination, p, part)) return;
    }
    // The five taps are added together, so old pixels in the target would end up in the sum.
    Target(destination, true);
    SDL_SetTextureBlendMode(T(source), static_cast<SDL_BlendMode>(mAdd));
    SDL_SetTextureColorMod(T(source), 255, 255, 255);
    SDL_SetTextureAlphaMod(T(source), 255);
    // Per tap a quad over the destination, its texture coordinates shifted by
    // the tap's offset. SDL takes coordinates within the texture only, so
    // where a shifted tap would read past the edge a strip reads the edge
    // texel's centre instead: the clamp of the CPU pass. The strips meet the
    // quad on a shared edge, so every pixel is drawn once per tap.
    const float len = static_cast<float>(horizontal ? destination.width : destination.height);
    const float across = static_cast<float>(horizontal ? destination.height : destination.width);
    const float texels = static_cast<float>(horizontal ? source.width : source.height);
    // Five taps, each with at most three spans (the quad and two edge strips), of four vertices
    // and six indices per span.
    SDL_Vertex v[5 * 3 * 4];
    int idx[5 * 3 * 6];
    int nv = 0, ni = 0;
    // A span [a0, a1) of the blurred axis reading [t0, t1] of the texture (0..1 along it).
    auto span = [&](float a0, float a1, float t0, float t1, SDL_Color c) {
        // Only the positions are clamped, not t0 and t1. That works because the strips read one
        // constant coordinate and the main quad arrives already cut to the range.
        a0 = std::clamp(a0, 0.0f, len);
        a1 = std::clamp(a1, 0.0f, len);
        // Drops empty spans, such as the strip on the side the tap doesn't reach past.
        if (a1 <= a0) return;
        const float p[4][2] = {{a0, 0}, {a1, 0}, {a1, across}, {a0, across}};
        const float t[4] = {t0, t1, t1, t0};
        const float q[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            SDL_Vertex& x = v[nv + k];
            x.color = c;
            // The corners are laid out along the blurred axis first, and a vertical blur swaps x
            // and y here and in the texture coordinates.
            x.position = horizontal ? SDL_FPoint{p[k][0], p[k][1]} : SDL_FPoint{p[k][1], p[k][0]};
            x.tex_coord = horizontal ? SDL_FPoint{t[k], q[k]} : SDL_FPoint{q[k], t[k]};
        }
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) idx[ni + k] = nv + order[k];
        nv += 4;
        ni += 6;
    };
    for (int i = -2; i <= 2; ++i) {
        const Uint8 b = kGaussBytes[std::abs(i)];
        const SDL_Color c{b, b, b, b};
        // Destination pixel d reads texel position d + o (in the source's texels); a huge
        // offset (the settings allow 64 texels a tap) only widens a strip.
        const float o = std::clamp(static_cast<float>(i) * size, -4.0f * len, 4.0f * len);
        const float scale = texels / len;  // source texels per destination pixel (1 in the blur's passes)
        // With len and texels both 100, size 1.5 and i = 2, the shift is 3: the quad covers 0 to
        // 97 and reads 0.03 to 1, and the strip from 97 to 100 reads 0.995.
        const float shift = o / scale;     // the offset in destination pixels
        // Where the shifted read stays within [0, texels]: d in [-shift, len - shift].
        const float lo = -shift, hi = len - shift;
        // When the shift exceeds len this span is empty, and a single strip covers the whole axis
        // with the edge texel.
        span(std::max(0.0f, lo), std::min(len, hi), std::max(0.0f, lo) / len + shift / len,
             std::min(len, hi) / len + shift / len, c);
        const float firstCentre = 0.5f / texels, lastCentre = (texels - 0.5f) / texels;
        span(0.0f, lo, firstCentre, firstCentre, c);
        span(hi, len, lastCentre, lastCentre, c);
    }
    // All taps go out in one call. A failure is logged once per object, so a renderer that keeps
    // failing doesn't fill the log every frame.
    if (nv > 0 && SDL_RenderGeometry(AsRenderer(mRenderer), T(source), v, nv, idx, ni) != 0 && !mWarned) {
        mWarned = true;
        Debug::Log(std::string("render: a blur pass on the GPU failed: ") + SDL_GetError());
    }
}

}  // namespace engine
