/*
 * Runs image effects over RGBA byte images and draws the masks they work from. Graphics::Blit
 * finds the shader named by the material and runs one or all of its passes; a pass samples the
 * source through Readers, or texel by texel when the sizes match, and writes the destination. A
 * pass finds its second image by name: the material holds the name and PassContext::Texture looks
 * it up in the pool of the current engine's PostPasses. RenderWithReplacement fills a mask with
 * the coverage of chosen renderers, on the CPU or the GPU. Scratch buffers are kept per thread
 * between calls.
 */
#include "platform/render/PostPasses.h"

#include "platform/core/SafeFile.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuPasses.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

// ---- render images and their pool ----------------------------------------------------

RenderTexture::RenderTexture(int w, int h, int depthBuffer, std::string name)
    : mDepth(depthBuffer), mName(std::move(name)) {
    width = w;
    height = h;
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
}

// Null without a current engine or its PostPasses module, and for a size below 1, so callers have
// to check.
RenderTexture* RenderTexture::GetTemporary(int w, int h, int depthBuffer) {
    PostPasses* p = PostPasses::Current();
    return p ? p->GetTemporary(w, h, depthBuffer) : nullptr;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return;
    if (PostPasses* p = PostPasses::Current()) p->ReleaseTemporary(texture);
}

PostPasses& PostPasses::Install(Engine& engine) {
    if (auto* m = engine.GetModule<PostPasses>()) return *m;
    return engine.Install(std::make_unique<PostPasses>());
}

PostPasses& PostPasses::Of(Engine& engine) { return RequireModule<PostPasses>(engine, "PostPasses"); }

PostPasses* PostPasses::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetModule<PostPasses>() : nullptr;
}

RenderTexture* PostPasses::GetTemporary(int w, int h, int depthBuffer) {
    if (w < 1 || h < 1) return nullptr;
    for (auto& t : mPool) {
        // Size and depth have to match exactly. A reused image keeps the pixels of its last use,
        // while a new one starts transparent.
        if (!t->mInUse && t->width == w && t->height == h && t->mDepth == depthBuffer) {
            t->mInUse = true;
            t->mLastUsed = mFrame;
            // The previous user may have changed the filter.
            t->filterMode = FilterMode::Bilinear;
            return t.get();
        }
    }
    // The number goes up with each new image, so names do not repeat within the pool and Find is
    // unambiguous.
    auto t = std::make_unique<RenderTexture>(w, h, depthBuffer, "RenderTexture#" + std::to_string(mNextId++));
    t->mInUse = true;
    t->mLastUsed = mFrame;
    mPool.push_back(std::move(t));
    return mPool.back().get();
}

void PostPasses::ReleaseTemporary(RenderTexture* texture) {
    for (auto& t : mPool) {
        // The pointer is compared, not followed, so one that is not in the pool is ignored. The
        // frame stamp starts the keeping time anew.
        if (t.get() == texture) {
            t->mInUse = false;
            t->mLastUsed = mFrame;
            return;
        }
    }
}

RenderTexture* PostPasses::Find(std::string_view name) const {
    // A property never set yields the empty name. Images already released are still found while
    // they stay in the pool.
    if (name.empty()) return nullptr;
    for (const auto& t : mPool)
        if (t->mName == name) return t.get();
    return nullptr;
}

int PostPasses::inUseCount() const {
    int n = 0;
    for (const auto& t : mPool) n += t->mInUse ? 1 : 0;
    return n;
}

void PostPasses::OnEndOfFrame() {
    ++mFrame;
    // Images nobody asked for in a while (an effect switched off, a screen resize) go.
    constexpr long long kKeepFrames = 300;
    // An image released in frame 10 goes when mFrame reaches 311. Images in use stay however old
    // they are.
    std::erase_if(mPool, [&](const std::unique_ptr<RenderTexture>& t) {
        return !t->mInUse && mFrame - t->mLastUsed > kKeepFrames;
    });
}

bool SystemInfo::supportsImageEffects() {
    PostPasses* p = PostPasses::Current();
    // Without the module the answer is yes; the capabilities count once it is installed.
    return !p || p->capabilities().imageEffects;
}

bool SystemInfo::supportsRenderTextures() {
    PostPasses* p = PostPasses::Current();
    return !p || p->capabilities().renderTextures;
}

// ---- sampling -------------------------------------------------------------------------

namespace {

// One colour as floats. Values may leave 0..1 while a pass computes; Byte clamps them when they
// are stored.
struct Px {
    float r = 0, g = 0, b = 0, a = 0;
};
inline Px operator+(Px x, Px y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
inline Px operator*(Px x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
// t is not clamped: above 1 it moves past y, which BriSatConPass uses to raise saturation and
// contrast.
inline Px Mix(Px x, Px y, float t) { return x * (1.0f - t) + y * t; }
inline float Luminance(Px c) { return 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b; }

inline Px Load(const unsigned char* p) {
    constexpr float k = 1.0f / 255.0f;
    return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}
// Adding a half rounds to the nearest byte: 0.5 gives 127.5, then 128, and 1 stays at 255.
inline unsigned char Byte(float v) { return static_cast<unsigned char>(Clamp01(v) * 255.0f + 0.5f); }
inline void Store(unsigned char* p, Px c) {
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(c.a);
}

// Where a tap of a destination column (or row) reads the source: the two
// texels around it and the weight of the second.
struct Tap {
    int i0 = 0, i1 = 0;
    float f = 0.0f;
};

void AxisTaps(int dstN, int srcN, float offsetTexels, FilterMode mode, std::vector<Tap>& out) {
    out.resize(static_cast<std::size_t>(dstN));
    // Halving 4 texels to 2: scale 2 puts pixel 0 at 0.5, an even mix of texels 0 and 1. At equal
    // sizes without an offset s is i itself and the weight is 0.
    const float scale = static_cast<float>(srcN) / static_cast<float>(dstN);
    for (int i = 0; i < dstN; ++i) {
        // Source position in texel units with texel centres on whole numbers.
        const float s = (static_cast<float>(i) + 0.5f) * scale - 0.5f + offsetTexels;
        Tap t;
        if (mode == FilterMode::Point) {
            t.i0 = t.i1 = ClampToInt(std::floor(s + 0.5f), 0, srcN - 1);
        } else {
            // A huge offset (a blur size of 1e30) must not overflow the cast.
            const float fl = std::floor(s);
            t.i0 = ClampToInt(fl, 0, srcN - 1);
            t.i1 = ClampToInt(static_cast<double>(fl) + 1.0, 0, srcN - 1);
            // Past an edge both taps land on the border texel, so the border repeats; weight 0
            // then spares the second read.
            t.f = t.i0 == t.i1 ? 0.0f : s - fl;
        }
        out[static_cast<std::size_t>(i)] = t;
    }
}

// Reads an image at the taps of one destination pixel.
struct Reader {
    // Not owned: the image has to outlive the reads, and Prepare has to run before At, since a
    // reused Reader still points at its last image.
    const Image* img = nullptr;
    std::vector<Tap> xs, ys;

    void Prepare(const Image& source, FilterMode mode, int dw, int dh, float dx, float dy) {
        img = &source;
        AxisTaps(dw, source.width, dx, mode, xs);
        AxisTaps(dh, source.height, dy, mode, ys);
    }
    Px At(int x, int y) const {
        const Tap& tx = xs[static_cast<std::size_t>(x)];
        const Tap& ty = ys[static_cast<std::size_t>(y)];
        Px top = Row(ty.i0, tx);
        // A weight of 0 skips the second row, and Row does the same for columns, so reading at
        // equal size loads one texel per pixel instead of four.
        if (ty.f == 0.0f) return top;
        return Mix(top, Row(ty.i1, tx), ty.f);
    }
    Px Row(int y, const Tap& tx) const {
        const Px p0 = Load(img->Pixel(tx.i0, y));
        if (tx.f == 0.0f) return p0;
        return Mix(p0, Load(img->Pixel(tx.i1, y)), tx.f);
    }
};

// A fixed set of taps around each destination pixel, offsets in source texels.
struct TapOffset {
    float dx, dy, weight;
};

// Readers reused from pass to pass so a running effect does not allocate per frame.
std::vector<Reader>& Readers(std::size_t n) {
    // Shared by the passes on a thread, so one pass has to be done with its readers before another
    // prepares them. The list grows and does not shrink.
    static thread_local std::vector<Reader> readers;
    if (readers.size() < n) readers.resize(n);
    return readers;
}

void EnsureSize(Image& img, int w, int h) {
    if (img.width == w && img.height == h && img.rgba.size() == static_cast<std::size_t>(w) * h * 4) return;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
}

// Weighted sum of taps (blur kernels).
void Convolve(const PassContext& ctx, const TapOffset* taps, int count) {
    Image& dst = ctx.destination;
    // One reader per tap, so the column and row positions are worked out once rather than per
    // pixel. The source has to be a different image from the destination, which is written while
    // neighbours are still being read.
    std::vector<Reader>& rd = Readers(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        rd[static_cast<std::size_t>(k)].Prepare(ctx.source, ctx.sourceFilter, dst.width, dst.height, taps[k].dx,
                                                taps[k].dy);
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            Px acc;
            for (int k = 0; k < count; ++k) acc = acc + rd[static_cast<std::size_t>(k)].At(x, y) * taps[k].weight;
            Store(dst.Pixel(x, y), acc);
        }
    }
}

// Runs `fn(x, y, source sample, second sample)` for every destination pixel;
// the second image is read at the same texture coordinates (transparent when absent).
template <class Fn>
void PerPixel(const PassContext& ctx, const Image* second, FilterMode secondFilter, Fn fn) {
    Image& dst = ctx.destination;
    // Reader 0 is the source and 1 the second image. The two may differ in size, since each is
    // fitted to the destination.
    std::vector<Reader>& rd = Readers(2);
    rd[0].Prepare(ctx.source, ctx.sourceFilter, dst.width, dst.height, 0, 0);
    if (second) rd[1].Prepare(*second, secondFilter, dst.width, dst.height, 0, 0);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) Store(dst.Pixel(x, y), fn(rd[0].At(x, y), second ? rd[1].At(x, y) : Px{}));
}

// ---- the built-in passes ----------------------------------------------------------------

// Five taps of a Gaussian (sigma about 1), spaced `size` texels apart; the weights sum to 1.
constexpr float kGauss[3] = {0.4026f, 0.2442f, 0.0545f};

// A channel's byte as Load gives it (0..1).
struct PassByteFloats {
    float v[256];
    PassByteFloats() {
        constexpr float k = 1.0f / 255.0f;
        for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) * k;
    }
};
const PassByteFloats kPassByteFloats;

// The blur between images of one size, read bilinearly: the same sums as
// Convolve, texel by texel, with each tap's columns or rows looked up once
// and bytes read through a table. A horizontal pass converts its row once; a
// vertical one works along whole rows.
void SeparableBlur(const PassContext& ctx, float size, bool horizontal) {
    const Image& src = ctx.source;
    Image& dst = ctx.destination;
    const int w = dst.width, h = dst.height;
    const float* lut = kPassByteFloats.v;
    static thread_local std::vector<Tap> taps[5];
    float weight[5];
    for (int k = 0; k < 5; ++k) {
        AxisTaps(horizontal ? w : h, horizontal ? w : h, static_cast<float>(k - 2) * size, FilterMode::Bilinear,
                 taps[k]);
        weight[k] = kGauss[std::abs(k - 2)];
    }
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    // Serves two ends: the horizontal pass keeps the row's converted bytes here, the vertical one
    // its running sums.
    static thread_local std::vector<float> acc;
    acc.resize(stride);
    for (int y = 0; y < h; ++y) {
        unsigned char* out = dst.Pixel(0, y);
        if (horizontal) {
            const unsigned char* bytes = src.Pixel(0, y);
            for (std::size_t i = 0; i < stride; ++i) acc[i] = lut[bytes[i]];
            const float* row = acc.data();
            for (int x = 0; x < w; ++x) {
                Px sum;
                for (int k = 0; k < 5; ++k) {
                    const Tap& t = taps[k][static_cast<std::size_t>(x)];
                    const float* p0 = row + static_cast<std::size_t>(t.i0) * 4;
                    Px v{p0[0], p0[1], p0[2], p0[3]};
                    if (t.f != 0.0f) {
                        const float* p1 = row + static_cast<std::size_t>(t.i1) * 4;
                        v = Mix(v, Px{p1[0], p1[1], p1[2], p1[3]}, t.f);
                    }
                    sum = sum + v * weight[k];
                }
                Store(out + static_cast<std::size_t>(x) * 4, sum);
            }
        } else {
            // The sums of the row before are still in here.
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int k = 0; k < 5; ++k) {
                const Tap& t = taps[k][static_cast<std::size_t>(y)];
                const unsigned char* r0 = src.Pixel(0, t.i0);
                const unsigned char* r1 = src.Pixel(0, t.i1);
                const float wk = weight[k], ft = t.f, keep = 1.0f - t.f;
                if (ft == 0.0f) {
                    for (std::size_t i = 0; i < stride; ++i) acc[i] = acc[i] + lut[r0[i]] * wk;
                } else {
                    for (std::size_t i = 0; i < stride; ++i)
                        acc[i] = acc[i] + (lut[r0[i]] * keep + lut[r1[i]] * ft) * wk;
                }
            }
            for (std::size_t i = 0; i < stride; ++i) out[i] = Byte(acc[i]);
        }
    }
}

void BlurPass(const PassContext& ctx, const char* property, bool horizontal) {
    const float size = ctx.material.GetFloat(property, 1.0f);
    // The short way needs equal sizes and bilinear reading, because SeparableBlur builds its taps
    // from the destination's size alone. A blur size that is not finite goes to Convolve.
    if (ctx.source.width == ctx.destination.width && ctx.source.height == ctx.destination.height &&
        ctx.sourceFilter == FilterMode::Bilinear && std::isfinite(size)) {
        SeparableBlur(ctx, size, horizontal);
        return;
    }
    TapOffset taps[5];
    for (int i = -2; i <= 2; ++i) {
        // In source texels: a size of 2 places the taps at -4, -2, 0, 2 and 4.
        const float o = static_cast<float>(i) * size;
        taps[i + 2] = {horizontal ? o : 0.0f, horizontal ? 0.0f : o, kGauss[std::abs(i)]};
    }
    Convolve(ctx, taps, 5);
}

void OutlineBandPass(const PassContext& ctx) {
    // The blurred mask minus the sharp one: what spills outside the shapes.
    const RenderTexture* blurred = ctx.Texture("_SecondTex");
    PerPixel(ctx, blurred, blurred ? blurred->filterMode : FilterMode::Bilinear, [](Px mask, Px soft) {
        // Outside a shape the mask is 0, so a blurred 0.4 stays 0.4; inside it is 1 and the
        // difference clamps to 0. Without a blurred image the band is empty throughout.
        const float band = Clamp01(soft.a - mask.a);
        return Px{band, band, band, band};
    });
}

void OutlineCompositePass(const PassContext& ctx) {
    const RenderTexture* band = ctx.Texture("_SecondTex");
    const Color tint = ctx.material.GetColor("_OutlineColor", {1.0f, 0.85f, 0.2f, 1.0f});
    const float strength = ctx.material.GetFloat("_OutlineStrength", 2.0f);
    const Px colour{tint.r, tint.g, tint.b, 1.0f};
    auto lay = [&](Px scene, Px b) {
        // A band of 0.5 at strength 2 already gives the full tint; the tint's alpha then limits
        // how much of the scene is covered.
        const float t = Clamp01(b.a * strength) * tint.a;
        Px out = Mix(scene, colour, t);
        out.a = std::max(scene.a, t);
        return out;
    };
    Image& dst = ctx.destination;
    const Image& src = ctx.source;
    // Copying rows needs source and destination of one size. It also needs an empty band to mean t
    // = 0, which fails for an infinite strength, as 0 times infinity is not a number.
    if (!band || band->width <= 0 || band->height <= 0 || src.width != dst.width || src.height != dst.height ||
        !std::isfinite(strength)) {
        PerPixel(ctx, band, band ? band->filterMode : FilterMode::Bilinear, lay);
        return;
    }
    // The band hugs the outlined shapes and most of its rows are empty: a row of
    // the image that reads only empty rows of the band is the scene as it is.
    static thread_local std::vector<unsigned char> emptyRow;
    emptyRow.assign(static_cast<std::size_t>(band->height), 1);
    for (int y = 0; y < band->height; ++y) {
        const unsigned char* row = band->Pixel(0, y);
        // Only alpha is tested, because it is the one channel of the band that `lay` reads.
        for (int x = 0; x < band->width; ++x)
            if (row[x * 4 + 3] != 0) {
                emptyRow[static_cast<std::size_t>(y)] = 0;
                break;
            }
    }
    std::vector<Reader>& rd = Readers(2);
    rd[0].Prepare(src, ctx.sourceFilter, dst.width, dst.height, 0, 0);
    rd[1].Prepare(*band, band->filterMode, dst.width, dst.height, 0, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(dst.width) * 4;
    for (int y = 0; y < dst.height; ++y) {
        const Tap& ty = rd[1].ys[static_cast<std::size_t>(y)];
        // With bilinear reading a pixel row may mix two band rows, so both have to be empty.
        if (emptyRow[static_cast<std::size_t>(ty.i0)] && emptyRow[static_cast<std::size_t>(ty.i1)]) {
            std::memcpy(dst.Pixel(0, y), src.Pixel(0, y), rowBytes);
            continue;
        }
        for (int x = 0; x < dst.width; ++x) Store(dst.Pixel(x, y), lay(rd[0].At(x, y), rd[1].At(x, y)));
    }
}

void BriSatConPass(const PassContext& ctx) {
    const float brightness = ctx.material.GetFloat("_Brightness", 1.0f);
    const float saturation = ctx.material.GetFloat("_Saturation", 1.0f);
    const float contrast = ctx.material.GetFloat("_Contrast", 1.0f);
    auto adjust = [&](Px c, Px) {
        // Brightness scales first, then saturation moves the colour away from or towards its grey,
        // then contrast does so around 0.5: a grey of 0.6 at contrast 2 becomes 0.7.
        Px out = c * brightness;
        const float lum = Luminance(out);
        out = Mix(Px{lum, lum, lum, 0}, out, saturation);
        out = Mix(Px{0.5f, 0.5f, 0.5f, 0}, out, contrast);
        // The steps above changed alpha too; the source's is put back.
        out.a = c.a;
        return out;
    };
    const Image& src = ctx.source;
    Image& dst = ctx.destination;
    if (src.width != dst.width || src.height != dst.height) {
        PerPixel(ctx, nullptr, FilterMode::Bilinear, adjust);
        return;
    }
    // Between images of one size each pixel reads its own texel.
    for (std::size_t i = 0; i < dst.rgba.size(); i += 4) Store(&dst.rgba[i], adjust(Load(&src.rgba[i]), Px{}));
}

void EdgeDetectPass(const PassContext& ctx) {
    const float edgeOnly = ctx.material.GetFloat("_EdgeOnly", 0.0f);
    const Color ec = ctx.material.GetColor("_EdgeColor", {0, 0, 0, 1});
    const Color bc = ctx.material.GetColor("_BackgroundColor", {1, 1, 1, 1});
    const Px edgeColour{ec.r, ec.g, ec.b, ec.a}, background{bc.r, bc.g, bc.b, bc.a};
    Image& dst = ctx.destination;
    // Sobel kernels over the 3 × 3 neighbourhood, row by row from the top.
    constexpr float gx[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    constexpr float gy[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    auto shade = [&](float ex, float ey, Px centre) {
        // An upright step from black to white sums to ex = 4 and clamps to 0; over an even area
        // the kernels' weights cancel.
        const float edge = Clamp01(1.0f - std::fabs(ex) - std::fabs(ey));  // 1: flat, 0: a strong edge
        const Px withEdge = Mix(edgeColour, centre, edge);
        const Px onlyEdge = Mix(edgeColour, background, edge);
        // _EdgeOnly 0 keeps the picture behind the edges, 1 swaps it for the background colour,
        // and values between blend the two.
        Px out = Mix(withEdge, onlyEdge, edgeOnly);
        out.a = centre.a;
        return out;
    };
    const Image& src = ctx.source;
    if (src.width == dst.width && src.height == dst.height) {
        // Between images of one size each texel's luminance is worked out once, and the
        // neighbours are read from it (the edge rows and columns repeat past the border).
        const int w = dst.width, h = dst.height;
        static thread_local std::vector<float> lum;
        lum.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::size_t i = 0; i < lum.size(); ++i) lum[i] = Luminance(Load(&src.rgba[i * 4]));
        for (int y = 0; y < h; ++y) {
            const float* rows[3] = {&lum[static_cast<std::size_t>(std::max(y - 1, 0)) * w],
                                    &lum[static_cast<std::size_t>(y) * w],
                                    &lum[static_cast<std::size_t>(std::min(y + 1, h - 1)) * w]};
            for (int x = 0; x < w; ++x) {
                const int cols[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
                float ex = 0, ey = 0;
                for (int k = 0; k < 9; ++k) {
                    // k counts the neighbourhood row by row: k = 5 is row 1, column 2, the texel
                    // to the right.
                    const float l = rows[k / 3][cols[k % 3]];
                    ex += l * gx[k];
                    ey += l * gy[k];
                }
                Store(dst.Pixel(x, y), shade(ex, ey, Load(src.Pixel(x, y))));
            }
        }
        return;
    }
    // At different sizes the neighbours are one source texel apart, not one destination pixel, and
    // are read by nearest texel whatever the source's filter.
    std::vector<Reader>& rd = Readers(9);
    for (int k = 0; k < 9; ++k)
        rd[static_cast<std::size_t>(k)].Prepare(ctx.source, FilterMode::Point, dst.width, dst.height,
                                                static_cast<float>(k % 3 - 1), static_cast<float>(k / 3 - 1));
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            float ex = 0, ey = 0;
            Px centre;
            for (int k = 0; k < 9; ++k) {
                const Px s = rd[static_cast<std::size_t>(k)].At(x, y);
                if (k == 4) centre = s;
                const float l = Luminance(s);
                ex += l * gx[k];
                ey += l * gy[k];
            }
            Store(dst.Pixel(x, y), shade(ex, ey, centre));
        }
    }
}

// Shaders by name. A map keeps its entries in place, so pointers from Shader::Find stay good while
// others are added; registering a name again changes the shader behind them.
struct Registry {
    std::map<std::string, Shader, std::less<>> shaders;
    bool builtins = false;
};
Registry& Shaders() {
    static Registry r;
    return r;
}

void RegisterBuiltins(Registry& r) {
    r.builtins = true;
    auto add = [&](Shader s) {
        std::string name = s.name;
        r.shaders.insert_or_assign(std::move(name), std::move(s));
    };
    Shader blur;
    blur.name = "Effects/GaussianBlur";
    // Two passes, across then down; one after the other they give the full two-way blur with 5 + 5
    // taps instead of 25.
    blur.passes = {[](const PassContext& c) { BlurPass(c, "_BlurSize", true); },
                   [](const PassContext& c) { BlurPass(c, "_BlurSize", false); }};
    add(std::move(blur));

    Shader outline;
    outline.name = "Effects/Outline";
    // Blit picks a pass by its index here, so the order matters: 0 and 1 blur the mask, 2 takes
    // the band and 3 lays it over the scene. The last two read a second image from "_SecondTex".
    outline.passes = {[](const PassContext& c) { BlurPass(c, "_BlurArea", true); },
                      [](const PassContext& c) { BlurPass(c, "_BlurArea", false); }, OutlineBandPass,
                      OutlineCompositePass};
    add(std::move(outline));

    Shader mask;
    mask.name = "Effects/OutlineMask";
    // A shader without passes makes Blit a plain copy; it serves RenderWithReplacement, here
    // choosing renderers whose tag value is "Outline".
    mask.drawsTagValues = {"Outline"};
    add(std::move(mask));

    Shader silhouettes;
    silhouettes.name = "Effects/SilhouetteMask";
    silhouettes.drawsEverything = true;
    add(std::move(silhouettes));

    Shader animals;
    animals.name = "Effects/AnimalMask";
    animals.drawsEverything = true;
    // Narrows the choice to renderers on the "Animal" layer or below an object on it.
    animals.drawsUnderLayer = "Animal";
    add(std::move(animals));

    Shader bsc;
    bsc.name = "Effects/BrightnessSaturationAndContrast";
    bsc.passes = {BriSatConPass};
    add(std::move(bsc));

    Shader edges;
    edges.name = "Effects/EdgeDetection";
    edges.passes = {EdgeDetectPass};
    add(std::move(edges));

    Shader outlined;
    outlined.name = "Sprites/Outlined";
    // This tag is what makes "Effects/OutlineMask" pick a mesh whose material uses this shader.
    outlined.tags["RenderType"] = "Outline";
    add(std::move(outlined));
}

}  // namespace

const RenderTexture* PassContext::Texture(std::string_view property) const {
    PostPasses* p = PostPasses::Current();
    // Null when the property is unset or the pool has no image of that name; the outline passes
    // then treat the second image as transparent.
    return p ? p->Find(material.GetTexture(property)) : nullptr;
}

// ---- shaders -----------------------------------------------------------------------------

std::string Shader::GetTag(std::string_view tag) const {
    auto it = tags.find(tag);
    return it == tags.end() ? std::string() : it->second;
}

const Shader* Shader::Find(std::string_view name) {
    Registry& r = Shaders();
    if (!r.builtins) RegisterBuiltins(r);
    auto it = r.shaders.find(name);
    return it == r.shaders.end() ? nullptr : &it->second;
}

void Shader::Register(Shader shader) {
    Registry& r = Shaders();
    // The built-ins go in first, so a shader registered under one of their names replaces it and
    // is not overwritten later.
    if (!r.builtins) RegisterBuiltins(r);
    std::string name = shader.name;
    r.shaders.insert_or_assign(std::move(name), std::move(shader));
}

// ---- blits ---------------------------------------------------------------------------------

void Graphics::Blit(const Image& source, Image& destination, FilterMode filter) {
    if (source.width <= 0 || source.height <= 0) return;
    if (&source == &destination) return;
    // An empty destination takes the source's size; one that has a size keeps it and the source is
    // stretched to fit.
    if (destination.width <= 0 || destination.height <= 0) EnsureSize(destination, source.width, source.height);
    if (destination.width == source.width && destination.height == source.height) {
        destination.rgba = source.rgba;
        return;
    }
    // Kept from call to call: a resampling copy every frame allocates nothing.
    static thread_local Reader rd;
    rd.Prepare(source, filter, destination.width, destination.height, 0, 0);
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x) Store(destination.Pixel(x, y), rd.At(x, y));
}

void Graphics::Blit(const Image& source, Image& destination, const Material& material, int pass, FilterMode filter) {
    if (source.width <= 0 || source.height <= 0) return;
    const Shader* shader = Shader::Find(material.ShaderName());
    // An unknown shader, one without passes or an index past the end falls back to a plain copy.
    if (!shader || shader->passes.empty() || pass >= shader->passCount()) {
        Blit(source, destination, filter);
        return;
    }
    if (&source == &destination) {
        // A pass may read neighbours after writing pixels, so working in place needs a copy of the
        // source.
        const Image copy = source;
        Blit(copy, destination, material, pass, filter);
        return;
    }
    if (destination.width <= 0 || destination.height <= 0) EnsureSize(destination, source.width, source.height);
    if (pass >= 0) {
        shader->passes[static_cast<std::size_t>(pass)](PassContext{source, filter, destination, material});
        return;
    }
    // A negative index runs every pass. The first does the fitting to the destination's size;
    // later ones work at that size.
    shader->passes[0](PassContext{source, filter, destination, material});
    for (std::size_t i = 1; i < shader->passes.size(); ++i) {
        // Each later pass reads what the one before wrote, copied because the same image is
        // written again.
        const Image previous = destination;
        shader->passes[i](PassContext{previous, FilterMode::Bilinear, destination, material});
    }
}

// ---- replacement drawing ----------------------------------------------------------------------

std::string RenderTagOf(const Renderer& renderer, std::string_view tag) {
    const GameObject& o = renderer.gameObject();
    // An enabled RenderTypeTag component wins over the shader's tag, for "RenderType" alone. Other
    // tags come from a mesh's shader, and a renderer that is not a mesh gives the empty text.
    if (tag == "RenderType")
        if (const auto* t = o.GetComponent<RenderTypeTag>(); t && t->enabled()) return t->renderType;
    if (const auto* mesh = dynamic_cast<const MeshRenderer*>(&renderer))
        if (const Shader* s = Shader::Find(mesh->material().ShaderName())) return s->GetTag(tag);
    return {};
}

namespace {

// The renderers a replacement shader draws for `camera`, in drawing order; false when none.
bool CollectReplaced(Camera& camera, const Shader* replacement, std::string_view tag, std::vector<Renderer*>& found) {
    found.clear();
    if (!replacement || (replacement->drawsTagValues.empty() && !replacement->drawsEverything)) return false;
    for (const auto& root : camera.gameObject().world().roots()) root->GetComponentsInChildren<Renderer>(found);
    std::erase_if(found, [&](Renderer* r) {
        // Layer 3 tests bit 8 of the culling mask. Returning true here removes the renderer.
        if (!r->isActiveAndEnabled() || !(camera.cullingMask & (1 << r->gameObject().layer()))) return true;
        if (replacement->drawsEverything) {
            if (replacement->drawsUnderLayer.empty()) return false;
            const int layer = LayerMask::NameToLayer(replacement->drawsUnderLayer);
            // The walk starts at the renderer's own object, so being on the layer itself is
            // enough.
            for (const Transform* t = &r->transform(); t; t = t->parent())
                if (t->gameObject().layer() == layer) return false;
            return true;
        }
        const std::string value = RenderTagOf(*r, tag);
        const auto& draws = replacement->drawsTagValues;
        return value.empty() || std::find(draws.begin(), draws.end(), value) == draws.end();
    });
    // Serials are unique, so the order is total and a plain (allocation-free) sort is stable.
    std::sort(found.begin(), found.end(), [](Renderer* a, Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->serial() < b->serial();
    });
    return !found.empty();
}

}  // namespace

void RenderWithReplacement(Camera& camera, RenderTexture& target, const Shader* replacement, std::string_view tag) {
    // Cleared before the early returns, so a target that gets no drawing is an empty mask, not the
    // last frame's.
    std::fill(target.rgba.begin(), target.rgba.end(), static_cast<unsigned char>(0));
    Engine* engine = Engine::Current();
    if (!engine) return;
    RenderModule& module = RenderModule::Of(*engine);
    if (!module.nativeRenderer()) return;
    // Static, so the drawing lambda reaches it without capturing it. The pointers are collected
    // anew on each call.
    static thread_local std::vector<Renderer*> found;
    if (!CollectReplaced(camera, replacement, tag, found)) return;

    // The renderers draw in screen pixels; the render scale fits them to the target.
    const float sx = static_cast<float>(target.width) / static_cast<float>(std::max(1, engine->screenWidth()));
    // A screen 1080 high and a target of 540 give 0.5; the lower bound of 1 keeps a screen without
    // size from dividing by zero.
    const float sy = static_cast<float>(target.height) / static_cast<float>(std::max(1, engine->screenHeight()));
    // The image and the drawing's state are kept from frame to frame, and the drawing
    // reaches them through one pointer (held in place by std::function): no allocation.
    static thread_local Image drawn;
    struct Mask {
        RenderModule& module;
        Camera& camera;
        float sx, sy;
    } mask{module, camera, sx, sy};
    module.RenderToImage(
        target.width, target.height,
        [m = &mask] {
            m->module.SetScale(m->sx, m->sy);
            m->module.Clear({0, 0, 0, 0});
            for (Renderer* r : found) r->Draw(m->module, m->camera);
            // The module is shared, so its scale goes back to 1 for whatever draws next.
            m->module.SetScale(1.0f, 1.0f);
        },
        drawn);
    // The drawing gave no image of the right size: the target stays empty.
    if (drawn.width != target.width || drawn.height != target.height) return;
    // Flat white: every channel carries the coverage.
    for (std::size_t i = 0; i < drawn.rgba.size(); i += 4) {
        const unsigned char a = drawn.rgba[i + 3];
        target.rgba[i] = target.rgba[i + 1] = target.rgba[i + 2] = target.rgba[i + 3] = a;
    }
}

void RenderWithReplacement(Camera& camera, GpuPasses& gpu, GpuImage target, const Shader* replacement,
                           std::string_view tag, GpuRect* drawnPart) {
    // Emptied first, so the early returns do not leave an old rectangle behind.
    if (drawnPart) *drawnPart = {};
    Engine* engine = Engine::Current();
    RenderModule* module = engine ? engine->GetModule<RenderModule>() : nullptr;
    if (!target || !module || !module->nativeRenderer()) return;
    // Drawing still queued belongs to the target set now, so it goes out before the switch; the
    // flush further down does the same for the mask.
    module->Flush();
    auto* sdl = static_cast<SDL_Renderer*>(module->nativeRenderer());
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    static thread_local std::vector<Renderer*> found;
    const bool any = CollectReplaced(camera, replacement, tag, found);
    // The shader passes read only the mask's alpha, the coverage: it is drawn straight into the target.
    const bool direct = gpu.shaders();
    // Without renderers there is no image. With shaders the target is drawn directly; otherwise a
    // temporary one of the same size is drawn and turned to white coverage below. If Get gives
    // nothing, the call ends as it does without renderers.
    GpuImage drawn = !any ? GpuImage{} : direct ? target : gpu.Get(target.width, target.height);
    if (!drawn) {
        gpu.Target(target, true);
        SDL_SetRenderTarget(sdl, previous);
        return;
    }
    gpu.Target(drawn, true);
    module->SetScale(static_cast<float>(target.width) / static_cast<float>(std::max(1, engine->screenWidth())),
                     static_cast<float>(target.height) / static_cast<float>(std::max(1, engine->screenHeight())));
    module->BeginDrawnBounds();
    for (Renderer* r : found) r->Draw(*module, camera);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A left edge of 10.3 and a right one of 20.2 become 9 and 22. The clamp in `px` keeps far-off
    // edges within int range before the margin is added.
    if (module->EndDrawnBounds(x0, y0, x1, y1) && drawnPart) {
        // Whole pixels around it, one more each side for the edges' rounding.
        auto px = [](float v, int n) { return ClampToInt(v, -1, n + 1); };
        *drawnPart = {std::max(0, px(std::floor(x0), target.width) - 1),
                      std::max(0, px(std::floor(y0), target.height) - 1),
                      std::min(target.width, px(std::ceil(x1), target.width) + 1),
                      std::min(target.height, px(std::ceil(y1), target.height) + 1)};
    }
    module->SetScale(1.0f, 1.0f);
    module->Flush();
    if (!direct) {
        gpu.AlphaToWhite(drawn, target);
        gpu.Release(drawn);
    }
    // The caller's own render target is put back, as on the early exit above.
    SDL_SetRenderTarget(sdl, previous);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterPostPassComponents(ComponentRegistry& registry) {
    registry.Register<RenderTypeTag>("RenderTypeTag").Field("renderType", &RenderTypeTag::renderType);
}

}  // namespace engine
