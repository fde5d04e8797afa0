#pragma once
// A button: a component with a click handler and a pressed look.

#include <string>

#include "platform/ui/GComponent.h"

namespace engine {

/// A button: a component with a click handler and a pressed look (its
/// "button" controller switches to the "down" page while pressed, and it
/// shrinks a little when it has no such controller).
class GButton : public GComponent {
public:
    GButton();
    GButton* asButton() override { return this; }
    /// The title text (the child "title" when it exists).
    std::string title() const;
    void SetTitle(std::string t);
    bool pressed() const { return mPressed; }
    void SetPressed(bool p);
    float pressedScale = 0.92f;
    bool HitTestLocal(Vec2 local) const override;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;

private:
    bool mPressed = false;
};

}  // namespace engine
