#pragma once
// The tutorial window: shows one of four hints. Its opener hands over the
// step and a world point: [0] int, the step 1 to 4; [1] Vec3, a world
// position. Steps 1 to 3 pin their hint to that point of the game world (as
// the main camera sees it); step 4 shows the tap hint where the layout put
// it. It shows and leaves at once, without the transition window. Each
// showing reads the parameters anew; to change the step, close it first.

#include "ui/UIBase.h"

class GuideWnd : public UIBase {
public:
    /// The content pane's hints "n1", "n2", "n3" (pinned to the world point) and "n4" (the tap hint).
    engine::Handle<engine::GComponent> Guide1;
    engine::Handle<engine::GComponent> Guide2;
    engine::Handle<engine::GComponent> Guide3;
    engine::Handle<engine::GComponent> GuideClick;

    /// Hides every hint, then shows the one of the requested step.
    void ShowUI();

protected:
    void OnInit() override;
    void OnShown() override;

private:
    void BindSome();
    /// Plays a hint's animation "t0" over and over while the hint is shown.
    void PlayHint(engine::GComponent& hint);
};
