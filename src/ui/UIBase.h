#pragma once
// The base of every game window: how a window enters and leaves the screen.
//
// An animated window (IsAnim) fades its background "bg" in and pops
// (AnimType 1: scale 0 → 1, BackOut) or fades (AnimType 2) its panel
// "AnimCom" over mSpeed seconds; it leaves by the reverse (pop: mSpeed s,
// BackIn; fade: 2 × mSpeed s). A window without animation shows and leaves at
// once and, with isOpcity, calls up the full-screen transition window each
// time it is put on screen. A hide asked for while a hide animation runs is
// ignored, and touches on a window are swallowed while it animates in or out.
//
// Derived windows choose with the flags in their creation step (before
// calling UIBase::OnInit, unless the window says otherwise) and call the
// UIBase version of every step they override.

#include "platform/core/Handle.h"
#include "platform/ui/GRoot.h"

class PlayHud;

class UIBase : public engine::Window {
public:
    UIBase();
    ~UIBase() override;
    /// The window as the level's HUD, when it is that window; null otherwise.
    virtual PlayHud* asPlayHud() { return nullptr; }

    /// The content pane's child "bg": the dimmed background that fades (looked up only when animated).
    engine::Handle<engine::GObject> bgGtaph;
    /// The content pane's child "AnimCom": the panel that pops or fades (looked up only when animated).
    engine::Handle<engine::GComponent> AnimCom;
    /// Plays the show and hide animations.
    bool IsAnim = true;
    /// 1: pop; 2: fade.
    int AnimType = 1;
    /// Without animation: opens the transition window each time this window is put on screen.
    bool isOpcity = true;
    /// False while a hide animation runs; a hide asked for meanwhile is ignored.
    bool isCanClick = true;
    /// Set by the transition window on itself; nothing reads it.
    bool isTrans = false;

protected:
    /// Base duration of the animations, in seconds.
    float mSpeed = 0.3f;

    /// Creation step: binds "bg" and "AnimCom" when animated.
    void OnInit() override;
    /// Shown step: the window can be hidden again.
    void OnShown() override;
    /// Hidden step: animations still running on the window are cut short.
    void OnHide() override;
    /// Animated: the entry animation, then the shown step; otherwise the
    /// transition window (with isOpcity) and the shown step at once.
    void DoShowAnimation() override;
    /// Animated: the exit animation unless one runs already; otherwise leaves at once.
    void DoHideAnimation() override;

private:
    void ShowAnim();
    void HideAnim();
    /// Stops the tweens on the background and the panel.
    void StopAnims();
};
