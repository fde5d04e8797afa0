#pragma once
// The full-screen overlay that windows without an entry animation arrive
// under: it plays its timeline "t0" once and closes itself. While it is on
// screen, further calls change nothing (the running play is not restarted).

#include "ui/UIBase.h"

namespace engine {
class Transition;
}

class TransitionWnd : public UIBase {
public:
    /// The window's name, in the tips package.
    static constexpr const char* kWndName = "TransitionUI";

    /// The content pane's timeline "t0": the overlay's animation (owned by the pane).
    engine::Transition* t0 = nullptr;

protected:
    /// No animation of its own; marks itself as the transition and binds "t0".
    void OnInit() override;
    /// Shows at once, plays "t0" and closes itself when it ends.
    void DoShowAnimation() override;

private:
    void BindSome();
};
