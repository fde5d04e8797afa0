#include "platform/ui/GImage.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/core/SafeFile.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/detail/DrawHelpers.h"

namespace engine {

namespace {
constexpr int kMaxRasterSize = 4096;  // pixels; larger pictures are drawn stretched
}

using detail::Corners;
using detail::Fade;
using detail::Gray;

void GImage::DrawSelf(RenderModule& module, const UIDrawState& s) {
    if (src.empty()) return;
    Vec2 c[4];
    Corners(s, mWidth, mHeight, c);
    // Bounded before the cast: a huge or infinite size must not overflow it.
    int pw = ClampToInt(std::ceil(Vec2::Distance(c[0], c[1])), 0, kMaxRasterSize);
    int ph = ClampToInt(std::ceil(Vec2::Distance(c[0], c[3])), 0, kMaxRasterSize);
    // Round the raster size up so small scale tweens reuse the same texture.
    pw = std::max(8, (pw + 15) / 16 * 16);
    ph = std::max(8, (ph + 15) / 16 * 16);
    TextureRef t = module.LoadTexture(src, pw, ph);
    if (!t) return;
    Color col = Fade(grayed ? Gray(color) : color, s.alpha);
    module.DrawQuad(t.get(), c, col, {flipX ? 1.0f : 0.0f, 0}, {flipX ? 0.0f : 1.0f, 1});
}

}  // namespace engine
