#pragma once
// Internal to the UI toolkit: small colour and corner helpers for drawing.

#include "platform/ui/GObject.h"

namespace engine::detail {

inline Color Fade(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
inline Color Gray(Color c) {
    float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {l, l, l, c.a};
}
inline void Corners(const UIDrawState& s, float w, float h, Vec2 out[4]) {
    out[0] = s.Apply({0, 0});
    out[1] = s.Apply({w, 0});
    out[2] = s.Apply({w, h});
    out[3] = s.Apply({0, h});
}

}  // namespace engine::detail
