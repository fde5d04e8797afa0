/*
 * Adds a pressed state to a component. Touch begin and end set it, and it shows either through the
 * "button" controller's pages or, without that controller, by drawing the button smaller.
 */
#include "platform/ui/GButton.h"

#include "platform/ui/GTextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

GButton::GButton() {
    onTouchBegin.Add([this](UIEvent&) { SetPressed(true); });
    onTouchEnd.Add([this](UIEvent&) { SetPressed(false); });
}

std::string GButton::title() const {
    if (auto* t = GetChild("title"))
        if (auto* tf = const_cast<GObject*>(t)->asTextField()) return tf->text();
    return {};
}

// Does nothing when there is no child "title" or it is not a text field.
void GButton::SetTitle(std::string t) {
    if (auto* c = GetChild("title"))
        if (auto* tf = c->asTextField()) tf->SetText(std::move(t));
}

void GButton::SetPressed(bool p) {
    mPressed = p;
    if (Controller* c = GetController("button")) c->SetSelectedPage(p ? "down" : "up");
}

// Skips GComponent's opaque test, so the button's own area takes touches even when opaque is
// false.
bool GButton::HitTestLocal(Vec2 local) const { return GObject::HitTestLocal(local); }

void GButton::DrawSelf(RenderModule& module, const UIDrawState& state) {
    if (mPressed && !GetController("button") && pressedScale != 1.0f) {
        // Shrink around the centre while pressed.
        UIDrawState s = state;
        const float cx = mWidth * 0.5f, cy = mHeight * 0.5f;
        Vec2 centre = state.Apply({cx, cy});
        s.a *= pressedScale;
        s.b *= pressedScale;
        s.c *= pressedScale;
        s.d *= pressedScale;
        // Scaling also moves the centre, so the difference is added back to the translation. With
        // an identity state, a 100 by 50 button at 0.92 has its centre go from (50, 25) to (46,
        // 23), and the shift is (4, 2).
        Vec2 moved = s.Apply({cx, cy});
        s.tx += centre.x - moved.x;
        s.ty += centre.y - moved.y;
        GComponent::DrawSelf(module, s);
        return;
    }
    GComponent::DrawSelf(module, state);
}

}  // namespace engine
