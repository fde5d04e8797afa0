// The CPU passes on small images with known answers, the copies, and the pool
// of temporary render images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "TestEngine.h"
#include "platform/render/PostPasses.h"

using namespace engine;

namespace {

// Pixels lie packed as four bytes each with no row padding, so an 8 × 4 image holds 8 * 4 * 4 =
// 128 bytes. The width is cast before the multiplication so the whole product is worked out in
// size_t, not int. Alpha is opaque unless the caller says otherwise.
Image Filled(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

// Writes through the pointer from Pixel, so x and y must lie inside the image. A pooled
// RenderTexture can be passed too, which is how the later tests plant texels in one.
void Put(Image& img, int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    unsigned char* p = img.Pixel(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// A busy picture: every pixel different, alpha too.
Image Pattern(int w, int h) {
    // The casts below wrap modulo 256: at x = 7, y = 0 the red is 259 and is stored as 3. Alpha
    // cannot wrap, since 200 + (x + y) % 56 stays within 200 to 255, so no pixel is transparent.
    Image img = Filled(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(img, x, y, static_cast<unsigned char>(x * 37 + y * 11), static_cast<unsigned char>(x * 5 + y * 71),
                static_cast<unsigned char>((x ^ y) * 29), static_cast<unsigned char>(200 + (x + y) % 56));
    return img;
}

// Adds nothing to EngineTest; it gives these tests a suite name of their own while they use its
// `engine` and Frames.
class PostPassTest : public testutil::EngineTest {};

}  // namespace

// The blur is separable: pass 0 goes along the rows into `across`, then pass 1 goes down the
// columns of that result. The order matters here, because the check after the two calls looks at
// `across` for a spread along one row only.
TEST_F(PostPassTest, ABlurredImpulseSpreadsSymmetricallyAndKeepsItsTotal) {
    for (float size : {1.0f, 1.6f, 2.5f}) {
        SCOPED_TRACE(testing::Message() << "_BlurSize " << size);
        // With 15 pixels on each side of the centre and a reach of at most 5, no light gets to the
        // border, so clamped edge reads cannot disturb the totals.
        const int n = 31, c = 15;
        Image src = Filled(n, n, 0, 0, 0, 0);
        // All four channels get the same impulse on a fully zero background, which is why alpha
        // can be compared with red further down.
        Put(src, c, c, 255, 255, 255, 255);
        Material mat("Effects/GaussianBlur");
        mat.SetFloat("_BlurSize", size);
        Image across, out;
        Graphics::Blit(src, across, mat, 0);
        Graphics::Blit(across, out, mat, 1);

        // The horizontal pass spreads along the row only.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                if (y != c) {
                    ASSERT_EQ(across.Pixel(x, y)[0], 0) << x << "," << y;
                }
            }

        // The outermost taps sit two blur sizes from the centre, and a tap between texels touches
        // the farther one as well. Size 1.6 puts it at 3.2, so light may arrive 4 pixels away but
        // no further.
        const int reach = static_cast<int>(std::ceil(2.0f * size));
        long total = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const int v = out.Pixel(x, y)[0];
                total += v;
                if (std::abs(x - c) > reach || std::abs(y - c) > reach) {
                    EXPECT_EQ(v, 0) << x << "," << y;
                }
                // The mirror of x is 2 * c - x, so 12 pairs with 18, and the result stays inside
                // the image for every x. One level of difference is allowed for rounding.
                EXPECT_NEAR(v, out.Pixel(2 * c - x, y)[0], 1) << x << "," << y;  // mirrored left-right
                EXPECT_NEAR(v, out.Pixel(x, 2 * c - y)[0], 1) << x << "," << y;  // and top-bottom
                EXPECT_EQ(out.Pixel(x, y)[3], out.Pixel(x, y)[0]);               // alpha blurs alike
            }
        }
        // 8-bit steps lose a little of the faint tails; a brighter spot shows the kernel keeps the light.
        EXPECT_NEAR(static_cast<double>(total), 255.0, 255.0 * 0.05);
        // Integer division makes the limit 63. The centre weight of 0.4026, applied once in each
        // pass, leaves about 41 of the 255.
        EXPECT_LT(out.Pixel(c, c)[0], 255 / 4);                                              // the peak went down...
        // An outer tap between texels splits its small weight over two pixels: at 3.2 four fifths
        // goes to distance 3 and one fifth to distance 4. Light in either one is enough.
        EXPECT_GT(std::max(out.Pixel(c + reach - 1, c)[0], out.Pixel(c + reach, c)[0]), 0);  // ...as far as the taps go
        Image spot = Filled(n, n, 0, 0, 0, 0);
        // Nine lit pixels make the sums large enough for rounding to matter little, so the
        // tolerance can drop from 5 % to 1 %.
        for (int y = c - 1; y <= c + 1; ++y)
            for (int x = c - 1; x <= c + 1; ++x) Put(spot, x, y, 255, 255, 255, 255);
        Graphics::Blit(spot, across, mat, 0);
        Graphics::Blit(across, out, mat, 1);
        long spotTotal = 0;
        // Runs over the raw bytes, so all four channels are added up; that is where the factor 4
        // in 4 * 9 * 255 = 9180 comes from.
        for (unsigned char v : out.rgba) spotTotal += v;
        EXPECT_NEAR(static_cast<double>(spotTotal), 4 * 9 * 255.0, 4 * 9 * 255.0 * 0.01);
    }
}

TEST_F(PostPassTest, ColourAdjustmentsOfKnownAmounts) {
    const Image src = Pattern(9, 7);
    // One row of the table: the three material settings and a check that gets the four bytes of a
    // source pixel and of the same pixel in the result.
    struct Case {
        float brightness, saturation, contrast;
        const char* what;
        std::function<void(const unsigned char* in, const unsigned char* out)> check;
    };
    const Case cases[] = {
        {1, 1, 1, "identity",
         [](const unsigned char* in, const unsigned char* out) {
             for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], in[k]);
         }},
        {1, 0, 1, "no saturation: grey of the same luminance",
         [](const unsigned char* in, const unsigned char* out) {
             // The luminance is worked out on the 0 to 255 scale, so it compares directly with a
             // byte. It may be one level off, but the three channels must agree exactly or the
             // grey would carry a tint.
             const float lum = 0.2125f * in[0] + 0.7154f * in[1] + 0.0721f * in[2];
             EXPECT_NEAR(out[0], lum, 1.0f);
             EXPECT_EQ(out[0], out[1]);
             EXPECT_EQ(out[1], out[2]);
         }},
        {0, 1, 1, "no brightness: black",
         [](const unsigned char*, const unsigned char* out) { EXPECT_EQ(out[0] + out[1] + out[2], 0); }},
        {1, 1, 0, "no contrast: middle grey",
         [](const unsigned char*, const unsigned char* out) {
             // Middle grey is 0.5 * 255 = 127.5, which rounds up to 128 whatever the source pixel
             // was.
             EXPECT_EQ(out[0], 128);
             EXPECT_EQ(out[1], 128);
             EXPECT_EQ(out[2], 128);
         }},
        {0.5f, 1, 1, "half brightness",
         [](const unsigned char* in, const unsigned char* out) {
             // Half of an odd byte lies between two levels: 37 gives 18.5 and is stored as 18 or
             // 19. The extra 0.01 leaves room for float error.
             for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], in[k] * 0.5f, 0.51f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Material mat("Effects/BrightnessSaturationAndContrast");
        mat.SetFloat("_Brightness", c.brightness);
        mat.SetFloat("_Saturation", c.saturation);
        mat.SetFloat("_Contrast", c.contrast);
        Image out;
        Graphics::Blit(src, out, mat, -1);
        // `out` starts empty, so this also shows that the result takes its size from the source. A
        // wrong width ends the test before the loop reads pixels by the source's coordinates.
        ASSERT_EQ(out.width, src.width);
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x) {
                c.check(src.Pixel(x, y), out.Pixel(x, y));
                EXPECT_EQ(out.Pixel(x, y)[3], src.Pixel(x, y)[3]);  // alpha untouched
            }
    }
}

TEST_F(PostPassTest, TheEdgesOfASquareAreFoundAtItsBorderOnly) {
    // Both ends belong to the square, so it is 6 pixels wide. It keeps clear of the image's rim,
    // so the whole ring of edge pixels fits inside.
    const int n = 16, lo = 5, hi = 10;  // a black square [5, 10]² on white
    Image src = Filled(n, n, 255, 255, 255);
    for (int y = lo; y <= hi; ++y)
        for (int x = lo; x <= hi; ++x) Put(src, x, y, 0, 0, 0);
    auto inside = [&](int x, int y) { return x >= lo && x <= hi && y >= lo && y <= hi; };
    // A pixel is on the border when its 3 × 3 neighbourhood holds both colours.
    auto border = [&](int x, int y) {
        bool in = false, out = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // Neighbours outside the image repeat its nearest pixel, so the rim of the picture
                // does not count as a change of colour.
                const int sx = std::clamp(x + dx, 0, n - 1), sy = std::clamp(y + dy, 0, n - 1);
                (inside(sx, sy) ? in : out) = true;
            }
        return in && out;
    };
    // At 0 the edges are drawn over the picture and at 1 over the background colour. Red edges and
    // a blue background cannot be mistaken for the black and white source.
    for (float edgeOnly : {0.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "_EdgeOnly " << edgeOnly);
        Material mat("Effects/EdgeDetection");
        mat.SetFloat("_EdgeOnly", edgeOnly);
        mat.SetColor("_EdgeColor", {1, 0, 0, 1});
        mat.SetColor("_BackgroundColor", {0, 0, 1, 1});
        Image out;
        Graphics::Blit(src, out, mat, -1);
        int edges = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const unsigned char* p = out.Pixel(x, y);
                const unsigned char* s = src.Pixel(x, y);
                // Full edge colour is expected even where only a corner touches. At (4, 4) the one
                // black neighbour gives a gradient of 1 in each direction, and 1 - 1 - 1 clamps to
                // 0, which leaves nothing of the picture.
                if (border(x, y)) {
                    ++edges;
                    EXPECT_EQ(p[0], 255) << x << "," << y;
                    EXPECT_EQ(p[1], 0) << x << "," << y;
                    EXPECT_EQ(p[2], 0) << x << "," << y;
                } else if (edgeOnly == 0.0f) {  // the picture itself away from the edges
                    EXPECT_EQ(p[0], s[0]) << x << "," << y;
                    EXPECT_EQ(p[2], s[2]) << x << "," << y;
                } else {  // the plain background
                    EXPECT_EQ(p[0], 0) << x << "," << y;
                    EXPECT_EQ(p[2], 255) << x << "," << y;
                }
            }
        }
        // The ring runs from 4 to 11 on the outside, 8 pixels a side, around the untouched inner
        // pixels 6 to 9, 4 a side: 64 - 16 = 48.
        EXPECT_EQ(edges, 8 * 8 - 4 * 4);  // a ring two pixels wide around the square's outline
    }
}

TEST_F(PostPassTest, CopiesResampleAndUnknownShadersOrPassesCopy) {
    // 2 × 2 blocks halve into their averages exactly.
    Image blocks = Filled(8, 4, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each 2 × 2 block has a base value plus a checkerboard of 0 and 10, which averages to
            // 5. Block (1, 0) holds 60, 70, 70, 60 and must become 65. The largest value is 210,
            // so nothing wraps.
            const unsigned char v = static_cast<unsigned char>(((x / 2) * 60 + (y / 2) * 20) + ((x + y) % 2) * 10);
            Put(blocks, x, y, v, v, v);
        }
    // The size is set beforehand because this copy scales to the destination it is given, unlike
    // the empty destinations elsewhere, which take the source's size.
    Image half = Filled(4, 2, 0, 0, 0);
    Graphics::Blit(blocks, half);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(half.Pixel(x, y)[0], x * 60 + y * 20 + 5) << x << "," << y;
    // Point filtering picks texels instead of blending them.
    Graphics::Blit(blocks, half, FilterMode::Point);
    // The centre of pixel (1, 0) maps to texel (3, 1), whose value is 60; a blend would give 65,
    // so the two filters cannot be confused.
    EXPECT_EQ(half.Pixel(1, 0)[0], blocks.Pixel(3, 1)[0]);

    const Image src = Pattern(6, 5);
    Material blur("Effects/GaussianBlur");
    Material unknown("No/SuchShader");
    struct Case {
        const char* what;
        const Material* mat;
        int pass;
    };
    // Passes 0 and 1 of the blur are used in the tests above, so 2 is the first number it lacks.
    const Case cases[] = {{"unknown shader", &unknown, -1},
                          {"unknown shader, a pass", &unknown, 0},
                          {"a pass the shader lacks", &blur, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image out;
        Graphics::Blit(src, out, *c.mat, c.pass);
        // Compares the whole byte vectors, so alpha and the number of bytes count as well as the
        // colours.
        EXPECT_EQ(out.rgba, src.rgba);
    }
}

// The steps build on each other: the counts further down depend on every image taken and released
// before them, so an added GetTemporary changes the later numbers.
TEST_F(PostPassTest, ThePoolHandsOutImagesBySizeAndTakesThemBack) {
    engine::PostPasses& pool = engine::PostPasses::Of(*engine);
    RenderTexture* a = RenderTexture::GetTemporary(8, 4);
    RenderTexture* b = RenderTexture::GetTemporary(8, 4);
    RenderTexture* c = RenderTexture::GetTemporary(3, 3);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->width, 8);
    EXPECT_EQ(a->height, 4);
    EXPECT_EQ(a->rgba.size(), 8u * 4u * 4u);
    // Exactly 3 also means that nothing was in use when the test began.
    EXPECT_EQ(pool.inUseCount(), 3);
    EXPECT_EQ(pool.Find(b->name()), b);
    EXPECT_NE(a->name(), b->name());
    // A zero width yields null and leaves no entry behind, or the pooled count of 4 below would be
    // higher.
    EXPECT_EQ(RenderTexture::GetTemporary(0, 4), nullptr);

    // Changed before the release on purpose, so that reuse has something to reset.
    a->filterMode = FilterMode::Point;
    RenderTexture::ReleaseTemporary(a);
    RenderTexture* again = RenderTexture::GetTemporary(8, 4);
    EXPECT_EQ(again, a);                                  // the free one of that size comes back...
    EXPECT_EQ(again->filterMode, FilterMode::Bilinear);   // ...with the default filter
    EXPECT_NE(RenderTexture::GetTemporary(8, 4, 24), a);  // another depth is another image
    // The four are a, b, c and the one with depth 24. Taking `again` added none, because it reused
    // a.
    EXPECT_EQ(pool.pooledCount(), 4);

    // A texture property of a material reaches a pooled image by name.
    Image src = Filled(8, 4, 255, 255, 255);
    Image mask = Filled(8, 4, 0, 0, 0, 0);
    Put(*b, 0, 0, 255, 255, 255, 255);
    Material outline("Effects/Outline");
    // The material holds the image's name, not its pointer, so the pass has to look it up. The
    // mask is empty, so the opaque pixel found in `band` comes from b.
    outline.SetTexture("_SecondTex", b->name());
    Image band;
    Graphics::Blit(mask, band, outline, 2);
    EXPECT_EQ(band.Pixel(0, 0)[3], 255);
    EXPECT_EQ(band.Pixel(5, 2)[3], 0);

    // Images nobody asks for go after a while; those handed out stay.
    const std::string gone = b->name();
    RenderTexture::ReleaseTemporary(b);
    RenderTexture::ReleaseTemporary(c);
    Frames(310);
    // Only a and the image with depth 24 are left, both still handed out.
    EXPECT_EQ(pool.pooledCount(), 2);
    EXPECT_EQ(pool.Find(gone), nullptr);
    EXPECT_EQ(pool.Find(a->name()), a);
}

namespace {

// Straight from the definitions, one pixel at a time: what the passes must give.
float Ch(const Image& img, int x, int y, int c) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    return img.Pixel(x, y)[c] / 255.0f;
}
// Bilinear at texel position (sx, sy), texel centres on whole numbers, clamped at the edges.
float Bilinear(const Image& img, float sx, float sy, int c) {
    // Rounds down, not towards zero, so the fractions stay within 0 to 1 left of the image too. At
    // sx = -0.4 it gives x = -1 and tx = 0.6, and Ch clamps both texels to column 0.
    const float fx = std::floor(sx), fy = std::floor(sy), tx = sx - fx, ty = sy - fy;
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const float top = Ch(img, x, y, c) * (1 - tx) + Ch(img, x + 1, y, c) * tx;
    const float bottom = Ch(img, x, y + 1, c) * (1 - tx) + Ch(img, x + 1, y + 1, c) * tx;
    return top * (1 - ty) + bottom * ty;
}
// Clamps first and then rounds to the nearest level, so 0.5 becomes 128.
int ToByte(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
// The weights add up to 1, so white has a luma of 1.
float Luma(const Image& img, int x, int y) {
    return 0.2125f * Ch(img, x, y, 0) + 0.7154f * Ch(img, x, y, 1) + 0.0721f * Ch(img, x, y, 2);
}

}  // namespace

TEST_F(PostPassTest, TheLeanPassesGiveWhatTheDefinitionsGive) {
    // Odd sizes, every pixel different; blur sizes that fall between texels and
    // reach past the edges; the band in a few rows only (most rows pass as they are).
    const Image src = Pattern(37, 23);
    int worst = 0;
    // An ASSERT inside a lambda leaves only the lambda, so after a failure the test still goes on
    // to the next case. One level of difference passes, and `worst` keeps the largest seen over
    // all cases.
    auto check = [&](const Image& out, const std::function<int(int, int, int)>& want) {
        ASSERT_EQ(out.width, src.width);
        ASSERT_EQ(out.height, src.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int d = std::abs(out.Pixel(x, y)[c] - want(x, y, c));
                    worst = std::max(worst, d);
                    ASSERT_LE(d, 1) << x << "," << y << " channel " << c;
                }
    };
    // The weights add up to 1, so a flat area keeps its value.
    constexpr float kW[5] = {0.0545f, 0.2442f, 0.4026f, 0.2442f, 0.0545f};
    for (float size : {1.0f, 1.6f, 2.2f, 7.3f}) {
        // Both passes read `src` itself instead of being chained, so the rounding of one cannot
        // hide or add to an error of the other.
        for (int pass : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "blur size " << size << (pass ? " vertical" : " horizontal"));
            Material mat("Effects/GaussianBlur");
            mat.SetFloat("_BlurSize", size);
            Image out;
            Graphics::Blit(src, out, mat, pass);
            check(out, [&](int x, int y, int c) {
                float sum = 0;
                for (int k = 0; k < 5; ++k) {
                    // The five taps lie at -2 to 2 times the blur size; for 7.3 the outer ones are
                    // 14.6 texels away and often land outside the image.
                    const float o = static_cast<float>(k - 2) * size;
                    sum += kW[k] * (pass == 0 ? Bilinear(src, x + o, y, c) : Bilinear(src, x, y + o, c));
                }
                return ToByte(sum);
            });
        }
    }
    {
        SCOPED_TRACE("edges");
        Material mat("Effects/EdgeDetection");
        mat.SetFloat("_EdgeOnly", 0.3f);
        mat.SetColor("_EdgeColor", {0.1f, 0.2f, 0.6f, 1});
        mat.SetColor("_BackgroundColor", {1, 0.9f, 0.8f, 1});
        Image out;
        Graphics::Blit(src, out, mat, 0);
        check(out, [&](int x, int y, int c) {
            // Alpha passes through unchanged. This must return before the colour arrays below,
            // which have three entries, are indexed with c.
            if (c == 3) return static_cast<int>(src.Pixel(x, y)[3]);
            // Horizontal Sobel gradient: the right column minus the left one, weighted 1, 2, 1.
            // The vertical one below does the same with rows.
            const float ex = (Luma(src, x + 1, y - 1) + 2 * Luma(src, x + 1, y) + Luma(src, x + 1, y + 1)) -
                             (Luma(src, x - 1, y - 1) + 2 * Luma(src, x - 1, y) + Luma(src, x - 1, y + 1));
            const float ey = (Luma(src, x - 1, y + 1) + 2 * Luma(src, x, y + 1) + Luma(src, x + 1, y + 1)) -
                             (Luma(src, x - 1, y - 1) + 2 * Luma(src, x, y - 1) + Luma(src, x + 1, y - 1));
            // Runs the other way from its name: 1 is a flat area and 0 a full edge.
            const float edge = std::clamp(1 - std::fabs(ex) - std::fabs(ey), 0.0f, 1.0f);
            const float ec[3] = {0.1f, 0.2f, 0.6f}, bg[3] = {1, 0.9f, 0.8f};
            // Two versions of the pixel, the edge over the picture and the edge over the plain
            // background; the 0.3 of _EdgeOnly then mixes them.
            const float over = ec[c] + (Ch(src, x, y, c) - ec[c]) * edge, only = ec[c] + (bg[c] - ec[c]) * edge;
            return ToByte(over + (only - over) * 0.3f);
        });
    }
    {
        SCOPED_TRACE("outline composite");
        RenderTexture* band = RenderTexture::GetTemporary(12, 8);  // read bilinearly, scaled up
        // Cleared by hand so that the three texels set below are the only content, whatever the
        // pooled image held.
        std::fill(band->rgba.begin(), band->rgba.end(), static_cast<unsigned char>(0));
        Put(*band, 3, 2, 200, 200, 200, 200);
        Put(*band, 11, 7, 90, 90, 90, 90);  // a corner: clamped reads
        Put(*band, 7, 4, 255, 255, 255, 255);
        Material mat("Effects/Outline");
        mat.SetTexture("_SecondTex", band->name());
        mat.SetColor("_OutlineColor", {1, 0.85f, 0.2f, 0.8f});
        mat.SetFloat("_OutlineStrength", 1.5f);
        Image out;
        Graphics::Blit(src, out, mat, 3);
        int tinted = 0;
        check(out, [&](int x, int y, int c) {
            // Maps the centre of a source pixel into the smaller band. For x = 0 this is 0.5 * 12
            // / 37 - 0.5, about -0.34, so the edge pixels need the clamped reads.
            const float sx = (x + 0.5f) * 12 / 37 - 0.5f, sy = (y + 0.5f) * 8 / 23 - 0.5f;
            // The strength is applied before the clamp and the colour's alpha after it, so t never
            // exceeds 0.8. The texel of 200 gives 0.78 * 1.5, clamped to 1, and ends at 0.8.
            const float t = std::clamp(Bilinear(*band, sx, sy, 3) * 1.5f, 0.0f, 1.0f) * 0.8f;
            // `want` runs once per channel, so only channel 0 counts and each pixel is counted
            // once.
            tinted += c == 0 && t > 0;
            const float tint[3] = {1, 0.85f, 0.2f};
            if (c == 3) return ToByte(std::max(Ch(src, x, y, 3), t));
            return ToByte(Ch(src, x, y, c) * (1 - t) + tint[c] * t);
        });
        // Both bounds keep the comparison meaningful: some pixels must be tinted, and more than
        // half must be left alone.
        EXPECT_GT(tinted, 20);
        EXPECT_LT(tinted, 37 * 23 / 2);
        // Has to come last, since the blit finds the band by name and the expected values are read
        // from it.
        RenderTexture::ReleaseTemporary(band);
    }
    std::printf("lean passes against the definitions: at most %d level apart\n", worst);
}
