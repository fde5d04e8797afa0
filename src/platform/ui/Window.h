#pragma once
// A toolkit window: what sits on the UI root, with its five steps.

#include <memory>
#include <vector>

#include "platform/ui/GComponent.h"

namespace engine {

class GRoot;

/// A toolkit window: a content pane, a name, a parameter array and a
/// sorting order, with five overridable steps.
class Window : public GComponent {
public:
    Window();
    ~Window() override;

    GComponent* contentPane() const { return mContentPane.get(); }
    /// Makes `pane` the window's content (its only child).
    void SetContentPane(std::shared_ptr<GComponent> pane);
    std::vector<UIValue> param;
    int sortingOrder = 0;
    /// A full-screen window covers the whole root: the root resizes it and its
    /// pane (whose children follow by their relations) each time it is put on
    /// screen and whenever the screen changes, and keeps its `safe` children
    /// clear of the screen's safe-area insets.
    bool fullScreen = false;
    /// Sizes a full-screen window to the root now (nothing for other windows).
    void FitScreen();
    /// While set, touches that land on this window are swallowed: its own
    /// objects get nothing and neither do the windows below (an animation in
    /// progress, for example).
    bool lockTouches = false;
    bool isShowing() const { return mShowing; }

    /// Puts the window on the root (creation step the first time, then the show-animation step).
    void Show();
    /// Runs the hide-animation step when the window is on the root.
    void Hide();
    /// Leaves the root at once (the hidden step runs).
    void HideImmediately();
    /// Leaves the screen at once and can no longer be used.
    void Dispose();

protected:
    // The five steps. Defaults: nothing; nothing; nothing; run OnShown at once;
    // HideImmediately at once.
    /// Once, the first time the window is put on screen.
    virtual void OnInit() {}
    /// Each time the show-animation step has finished.
    virtual void OnShown() {}
    /// Each time the window has left the screen.
    virtual void OnHide() {}
    virtual void DoShowAnimation() { OnShown(); }
    virtual void DoHideAnimation() { HideImmediately(); }

private:
    friend class GRoot;
    std::shared_ptr<GComponent> mContentPane;
    bool mInited = false;
    bool mShowing = false;
    bool mDisposed = false;
};

}  // namespace engine
