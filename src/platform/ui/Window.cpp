/*
 * Connects a window to the current GRoot, which is asked to put it on screen and take it off. Hide
 * goes through the overridable animation step, while HideImmediately asks the root directly.
 * Dispose is final: afterwards Show, Hide and FitScreen do nothing.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/GRoot.h"

namespace engine {

Window::Window() = default;
Window::~Window() = default;

void Window::SetContentPane(std::shared_ptr<GComponent> pane) {
    if (mContentPane) RemoveChild(mContentPane.get());
    mContentPane = std::move(pane);
    if (mContentPane) {
        AddChild(mContentPane);
        SetSize(mContentPane->width(), mContentPane->height());
    }
}

void Window::FitScreen() {
    GRoot* r = GRoot::inst();
    if (!fullScreen || !r || mDisposed) return;
    SetSize(r->width(), r->height());
    if (!mContentPane) return;
    mContentPane->SetSize(r->width(), r->height());
    const Insets safe = r->safeArea();
    // Comes after the pane's resize, so the insets are applied against the new size.
    for (const auto& child : mContentPane->children()) child->ApplySafeArea(safe);
}

void Window::Show() {
    if (mDisposed) return;
    if (GRoot* r = GRoot::inst()) r->ShowWindow(*this);
}

void Window::Hide() {
    if (mDisposed || !mShowing) return;
    // An overriding animation must itself end in HideImmediately, or the window stays on the root.
    DoHideAnimation();
}

void Window::HideImmediately() {
    if (GRoot* r = GRoot::inst()) r->HideWindowImmediately(*this);
}

void Window::Dispose() {
    if (mDisposed) return;
    if (mShowing) {
        if (GRoot* r = GRoot::inst()) {
            // Leaves at once, without its hidden step: a disposed window is gone.
            auto& w = const_cast<std::vector<Window*>&>(r->windows());
            w.erase(std::remove(w.begin(), w.end(), this), w.end());
        }
        mShowing = false;
    }
    mDisposed = true;
    RemoveChildren();
    mContentPane.reset();
}

}  // namespace engine
