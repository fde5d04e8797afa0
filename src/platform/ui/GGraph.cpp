/*
 * Paints a rectangle, rounded rectangle or ellipse through the render module and tests touches
 * against it. With a line, the full shape is filled in the line colour first and the inset fill is
 * painted over it, so the line lies inside the object's size. The drawing state supplies the
 * transform and alpha, while the hit test works in untransformed local units.
 */
#include "platform/ui/GGraph.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/detail/DrawHelpers.h"

namespace engine {

using detail::Corners;
using detail::Fade;
using detail::Gray;

void GGraph::DrawSelf(RenderModule& module, const UIDrawState& s) {
    Color fill = Fade(grayed ? Gray(color) : color, s.alpha);
    if (fill.a <= 0.0f && lineSize <= 0) return;
    const bool axisAligned = std::fabs(s.b) < 1e-6f && std::fabs(s.c) < 1e-6f;
    if (shape == GraphShape::Ellipse) {
        Vec2 c = s.Apply({mWidth * 0.5f, mHeight * 0.5f});
        float rx = std::fabs(s.a) * mWidth * 0.5f, ry = std::fabs(s.d) * mHeight * 0.5f;
        if (!axisAligned) {
            // hypot gives the scale along an axis whatever the rotation: with a = 0.6, b = 0.8 and
            // width 100, rx is 50, where |a| alone would give 30.
            rx = std::hypot(s.a, s.b) * mWidth * 0.5f;
            ry = std::hypot(s.c, s.d) * mHeight * 0.5f;
        }
        if (lineSize > 0) {
            float l = lineSize * std::hypot(s.a, s.b);
            module.FillEllipse(c.x, c.y, rx, ry, Fade(lineColor, s.alpha), 48);
            module.FillEllipse(c.x, c.y, std::max(0.0f, rx - l), std::max(0.0f, ry - l), fill, 48);
        } else {
            module.FillEllipse(c.x, c.y, rx, ry, fill, 48);
        }
        return;
    }
    // A rotated rounded rectangle falls through to the plain quad below, with square corners.
    if (shape == GraphShape::RoundRect && axisAligned) {
        Vec2 a = s.Apply({0, 0}), b = s.Apply({mWidth, mHeight});
        float x = std::min(a.x, b.x), y = std::min(a.y, b.y), w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
        float r = cornerRadius * std::fabs(s.a);
        if (lineSize > 0) {
            float l = lineSize * std::fabs(s.a);
            module.FillRoundedRect(x, y, w, h, r, Fade(lineColor, s.alpha));
            module.FillRoundedRect(x + l, y + l, w - 2 * l, h - 2 * l, std::max(0.0f, r - l), fill);
        } else {
            module.FillRoundedRect(x, y, w, h, r, fill);
        }
        return;
    }
    Vec2 c[4];
    if (lineSize > 0) {
        Corners(s, mWidth, mHeight, c);
        module.FillConvex(c, 4, Fade(lineColor, s.alpha));
        UIDrawState inner = s;
        // Only the origin moves, to the transformed inset point; the axes stay. With width 100 and
        // lineSize 4 the fill runs from 4 to 96.
        inner.tx = s.Apply({lineSize, lineSize}).x;
        inner.ty = s.Apply({lineSize, lineSize}).y;
        Corners(inner, mWidth - 2 * lineSize, mHeight - 2 * lineSize, c);
    } else {
        Corners(s, mWidth, mHeight, c);
    }
    module.FillConvex(c, 4, fill);
}

bool GGraph::HitTestLocal(Vec2 p) const {
    if (!GObject::HitTestLocal(p)) return false;
    if (shape != GraphShape::Ellipse) return true;
    // The base test has already rejected an empty size, so neither division is by zero. In a 200 ×
    // 100 ellipse, (20, 10) gives -0.8 and -0.8, and 1.28 is a miss.
    float dx = (p.x - mWidth * 0.5f) / (mWidth * 0.5f), dy = (p.y - mHeight * 0.5f) / (mHeight * 0.5f);
    return dx * dx + dy * dy <= 1.0f;
}

}  // namespace engine
