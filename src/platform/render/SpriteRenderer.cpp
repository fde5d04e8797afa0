#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/SafeFile.h"
#include "platform/render/Camera.h"

namespace engine {

namespace {
// Rasterise sizes are rounded up to steps of 8 pixels so a sprite that
// scales a little does not fill the cache with near-copies.
int RoundSize(float px) {
    // 50.2 becomes 51 and then 56; 0 becomes 8, the smallest size returned.
    int v = ClampToInt(std::ceil(std::fabs(px)), 0, 4096);
    v = (v + 7) / 8 * 8;
    return v < 8 ? 8 : (v > 4096 ? 4096 : v);
}

// The four corners of a node's rectangle in screen pixels (top-left origin):
// the rectangle spans `size` world units around `pivot`.
void Corners(const Transform& t, const Camera& camera, Vec2 size, Vec2 pivot, Vec2 out[4]) {
    const Affine m = t.localToWorldMatrix();
    // Pivot 0.5 with size 2 spans -1 to 1; pivot 0 starts the rectangle at the node itself.
    const float x0 = -pivot.x * size.x, x1 = (1.0f - pivot.x) * size.x;
    const float y0 = -pivot.y * size.y, y1 = (1.0f - pivot.y) * size.y;
    out[0] = ToScreenTopLeft(camera, m.TransformPoint({x0, y1, 0}));  // top-left of the picture
    out[1] = ToScreenTopLeft(camera, m.TransformPoint({x1, y1, 0}));
    out[2] = ToScreenTopLeft(camera, m.TransformPoint({x1, y0, 0}));
    out[3] = ToScreenTopLeft(camera, m.TransformPoint({x0, y0, 0}));
}
}  // namespace

// Fills in a missing side from the picture's proportions. For a picture of 200 by 100, size {4, 0}
// gives {4, 2}, {0, 3} gives {6, 3} and {0, 0} gives {1, 0.5}. When the natural size is unknown,
// each missing side becomes 1.
Vec2 SpriteRenderer::EffectiveSize(RenderModule& module) const {
    Vec2 s = size;
    if (s.x > 0 && s.y > 0) return s;
    Vec2 natural = module.NaturalSize(sprite);
    if (natural.x <= 0 || natural.y <= 0) return {s.x > 0 ? s.x : 1.0f, s.y > 0 ? s.y : 1.0f};
    if (s.x > 0) return {s.x, s.x * natural.y / natural.x};
    if (s.y > 0) return {s.y * natural.x / natural.y, s.y};
    return {1.0f, natural.y / natural.x};
}

void SpriteRenderer::Draw(RenderModule& module, const Camera& camera) {
    if (sprite.empty() || color.a <= 0.0f) return;
    const Vec2 sz = EffectiveSize(module);
    Vec2 c[4];
    Corners(gameObject().transform(), camera, sz, pivot, c);
    // Measured along the sides, so a rotated sprite gives its own width and height, not those of
    // its bounding box.
    const float pw = Vec2::Distance(c[0], c[1]);
    const float ph = Vec2::Distance(c[0], c[3]);
    if (pw < 0.5f && ph < 0.5f) return;
    TextureRef tex = module.LoadTexture(sprite, RoundSize(pw), RoundSize(ph));
    if (!tex) return;
    // Flipping swaps texture coordinates and leaves the corners alone, so the sprite stays in
    // place around its pivot.
    Vec2 uvMin{flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f};
    Vec2 uvMax{flipX ? 0.0f : 1.0f, flipY ? 0.0f : 1.0f};
    module.DrawQuad(tex.get(), c, color, uvMin, uvMax);
}

void SpriteRenderer::Prefetch(RenderModule& module, const Camera& camera) const {
    // Faded out or not: a fade-in starts from nothing.
    if (sprite.empty()) return;
    Vec2 c[4];
    Corners(gameObject().transform(), camera, EffectiveSize(module), pivot, c);
    module.PrefetchTexture(sprite, RoundSize(Vec2::Distance(c[0], c[1])), RoundSize(Vec2::Distance(c[0], c[3])));
}

void MeshRenderer::Prefetch(RenderModule& module, const Camera& camera) const {
    const std::string& path = mMaterial.GetTexture(Material::kMainTex);
    if (path.empty()) return;
    Vec2 c[4];
    Corners(gameObject().transform(), camera, size, pivot, c);
    // Tiling of zero or less counts as 1, which also keeps the divisions below off zero. A side of
    // 300 pixels with tiling 3 asks for 100, rounded up to 104.
    const float tx = tiling.x > 0 ? tiling.x : 1.0f, ty = tiling.y > 0 ? tiling.y : 1.0f;
    module.PrefetchTexture(path, RoundSize(Vec2::Distance(c[0], c[1]) / tx),
                           RoundSize(Vec2::Distance(c[0], c[3]) / ty));
}

void MeshRenderer::Draw(RenderModule& module, const Camera& camera) {
    const std::string& path = mMaterial.GetTexture(Material::kMainTex);
    if (path.empty() || color.a <= 0.0f) return;
    const Transform& t = gameObject().transform();
    const Affine m = t.localToWorldMatrix();
    // Size of one texture repeat on screen, to rasterise at.
    Vec2 c[4];
    Corners(t, camera, size, pivot, c);
    const float tx = tiling.x > 0 ? tiling.x : 1.0f, ty = tiling.y > 0 ? tiling.y : 1.0f;
    TextureRef tex = module.LoadTexture(path, RoundSize(Vec2::Distance(c[0], c[1]) / tx),
                                        RoundSize(Vec2::Distance(c[0], c[3]) / ty));
    if (!tex) return;
    // SDL has no wrapping textures: split the quad where the texture wraps.
    // u runs 0..tx across the quad, shifted by the offset.
    const Vec2 off = mMaterial.MainTextureOffset();
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    // The cut lists keep their capacity from frame to frame.
    static thread_local std::vector<float> us, vs;
    // Cuts where the texture wraps, and where soft edges end (`edge` repeats in from each end).
    auto cuts = [](std::vector<float>& v, float start, float span, float edge) {
        // With start 0.25 and span 2 the texture wraps at 0.75 and 1.75, so the list is 0, 0.75,
        // 1.75, 2. The tolerances leave out cuts that fall on either end, which would make empty
        // slivers.
        v.clear();
        v.push_back(0.0f);
        float first = std::ceil(start) - start;
        for (float f = first; f < span - 1e-5f; f += 1.0f)
            if (f > 1e-5f) v.push_back(f);
        v.push_back(span);
        if (edge > 1e-5f) {
            // The edge is at most half the span, so f never passes the last cut and lower_bound
            // always finds an entry to compare. A cut already at f is not repeated: at exactly
            // half, both values are the same and only one goes in.
            for (float f : {edge, span - edge}) {
                auto at = std::lower_bound(v.begin(), v.end(), f);
                if (std::fabs(*at - f) > 1e-5f && (at == v.begin() || std::fabs(*(at - 1) - f) > 1e-5f))
                    v.insert(at, f);
            }
        }
    };
    const float u0 = off.x, v0 = off.y;
    // Fade is a share of the whole quad, turned here into repeats: 0.1 with tiling 4 gives 0.4.
    const float fx = std::clamp(fade.x, 0.0f, 0.5f) * tx, fy = std::clamp(fade.y, 0.0f, 0.5f) * ty;
    // How far in a point of the quad is, 0 on a soft edge to 1 past its fade.
    auto ramp = [](float t, float span, float edge) {
        return edge > 1e-5f ? std::clamp(std::min(t, span - t) / edge, 0.0f, 1.0f) : 1.0f;
    };
    module.SetOpaque(opaque && color.a >= 1.0f && fx <= 0.0f && fy <= 0.0f);
    cuts(us, u0, tx, fx);
    cuts(vs, v0, ty, fy);
    for (std::size_t i = 0; i + 1 < us.size(); ++i) {
        for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
            const float ua = us[i], ub = us[i + 1], va = vs[j], vb = vs[j + 1];
            // Texture coordinates inside one repeat (v grows upward in the world, downward in the picture).
            float tua = u0 + ua - std::floor(u0 + ua + 1e-5f);
            // Found from the start plus the length, not wrapped on its own: a piece ending at 1
            // would wrap to 0 and be drawn backwards.
            float tub = tua + (ub - ua);
            float tva = v0 + va - std::floor(v0 + va + 1e-5f);
            float tvb = tva + (vb - va);
            auto world = [&](float u, float v) {
                return m.TransformPoint({x0 + size.x * (u / tx), y0 + size.y * (v / ty), 0});
            };
            const Vec2 q[4] = {ToScreenTopLeft(camera, world(ua, vb)), ToScreenTopLeft(camera, world(ub, vb)),
                               ToScreenTopLeft(camera, world(ub, va)), ToScreenTopLeft(camera, world(ua, va))};
            if (fx <= 0.0f && fy <= 0.0f) {
                // A piece with v from 0 to 0.25 takes 0.75 to 1 of the picture, its bottom
                // quarter.
                module.DrawQuad(tex.get(), q, color, {tua, 1.0f - tvb}, {tub, 1.0f - tva});
                continue;
            }
            auto faded = [&](float u, float v) {
                Color c = color;
                // Alpha is set only at a piece's corners and blended between them, which is why
                // the fade ends need cuts of their own. Without those, a quad of one repeat would
                // have zero alpha at all four corners and be skipped below.
                c.a *= ramp(u, tx, fx) * ramp(v, ty, fy);
                return c;
            };
            const Color k[4] = {faded(ua, vb), faded(ub, vb), faded(ub, va), faded(ua, va)};
            if (k[0].a <= 0.0f && k[1].a <= 0.0f && k[2].a <= 0.0f && k[3].a <= 0.0f) continue;
            module.DrawQuad(tex.get(), q, k, {tua, 1.0f - tvb}, {tub, 1.0f - tva});
        }
    }
    // The flag stays set in the module after this call, so leaving it on would take blending from
    // whatever is drawn next.
    module.SetOpaque(false);
}

void RegisterRenderComponents(ComponentRegistry& reg) {
    reg.Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);
    reg.Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("size", &SpriteRenderer::size)
        .Field("pivot", &SpriteRenderer::pivot)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
    reg.Register<MeshRenderer>("MeshRenderer")
        .Custom("texture",
                [](MeshRenderer& r, const nlohmann::json& j, FieldContext& ctx) {
                    std::string path;
                    std::string err = detail::ReadAny(j, path, ctx);
                    if (err.empty()) r.material().SetTexture(Material::kMainTex, path);
                    return err;
                })
        .Custom("offset",
                [](MeshRenderer& r, const nlohmann::json& j, FieldContext& ctx) {
                    Vec2 v;
                    std::string err = detail::ReadAny(j, v, ctx);
                    if (err.empty()) r.material().SetMainTextureOffset(v);
                    return err;
                })
        .Field("size", &MeshRenderer::size)
        .Field("pivot", &MeshRenderer::pivot)
        .Field("tiling", &MeshRenderer::tiling)
        .Field("color", &MeshRenderer::color)
        .Field("opaque", &MeshRenderer::opaque)
        .Field("fade", &MeshRenderer::fade)
        .Field("sortingOrder", &MeshRenderer::sortingOrder);
}

}  // namespace engine
