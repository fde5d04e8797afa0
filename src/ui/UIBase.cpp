#include "ui/UIBase.h"

#include <functional>
#include <utility>

#include "data/Constants.h"
#include "platform/ui/tween/GTween.h"
#include "ui/FguiManager.h"
#include "ui/TransitionWnd.h"

using engine::EaseType;
using engine::GTween;
using engine::GTweener;

namespace {

// The toolkit's fade: the object's alpha from where it stands to `to`, with
// the tween engine's default ease. The tween belongs to the object and, like
// every window animation, runs on while the play is paused.
void FadeTo(engine::GObject& obj, float to, float duration, std::function<void()> done = {}) {
    engine::GObject* target = &obj;
    GTweener& t =
        GTween::To(obj.alpha(), to, duration).SetTarget(target).SetIgnoreTimeScale().OnUpdate([target](GTweener& tw) {
            target->SetAlpha(tw.floatValue());
        });
    if (done) t.OnComplete(std::move(done));
}

}  // namespace

UIBase::UIBase() = default;
UIBase::~UIBase() = default;

void UIBase::OnInit() {
    Window::OnInit();
    if (!IsAnim) return;
    engine::GComponent* pane = contentPane();
    if (!pane) return;
    bgGtaph = pane->GetChild("bg");
    engine::GObject* panel = pane->GetChild("AnimCom");
    AnimCom = panel ? panel->asCom() : nullptr;
}

void UIBase::OnShown() {
    Window::OnShown();
    isCanClick = true;
    lockTouches = false;
}

void UIBase::OnHide() {
    Window::OnHide();
    isCanClick = true;
    lockTouches = false;
    // Off the screen, a fade or pop still under way has nothing left to show;
    // cutting it here also keeps a late completion from stepping the window.
    StopAnims();
}

void UIBase::DoShowAnimation() {
    if (IsAnim) {
        ShowAnim();
        return;
    }
    if (isOpcity)
        FguiManager::Instance().OpenWnd<TransitionWnd>(FGUIPkgName::TipsPkg, TransitionWnd::kWndName, WndLayer::Tip);
    Window::DoShowAnimation();
}

void UIBase::DoHideAnimation() {
    if (!IsAnim) {
        Window::DoHideAnimation();
        return;
    }
    if (!isCanClick) return;  // already leaving
    isCanClick = false;
    HideAnim();
}

void UIBase::ShowAnim() {
    StopAnims();
    // A tap on a panel still popping in would press buttons the player has not seen yet.
    lockTouches = true;
    if (engine::GObject* bg = bgGtaph.Get()) {
        bg->SetAlpha(0.0f);
        FadeTo(*bg, 1.0f, mSpeed);
    }
    engine::GComponent* panel = AnimCom.Get();
    if (!panel) {
        // Nothing to animate: the window is shown as it is.
        Window::DoShowAnimation();
        return;
    }
    if (AnimType == 2) {
        panel->SetAlpha(0.0f);
        FadeTo(*panel, 1.0f, mSpeed, [this] { Window::DoShowAnimation(); });
        return;
    }
    panel->SetPivot(0.5f, 0.5f);
    panel->SetScale(0.0f, 0.0f);
    GTween::To(0.0f, 1.0f, mSpeed)
        .SetEase(EaseType::BackOut)
        .SetTarget(panel)
        .SetIgnoreTimeScale()
        .OnUpdate([panel](GTweener& t) { panel->SetScale(t.floatValue(), t.floatValue()); })
        .OnComplete([this] { Window::DoShowAnimation(); });
}

void UIBase::HideAnim() {
    StopAnims();
    lockTouches = true;
    if (engine::GObject* bg = bgGtaph.Get()) {
        bg->SetAlpha(1.0f);
        FadeTo(*bg, 0.0f, mSpeed * 2.0f);
    }
    engine::GComponent* panel = AnimCom.Get();
    if (!panel) {
        Window::DoHideAnimation();
        return;
    }
    if (AnimType == 2) {
        panel->SetAlpha(1.0f);
        FadeTo(*panel, 0.0f, mSpeed * 2.0f, [this] { Window::DoHideAnimation(); });
        return;
    }
    panel->SetPivot(0.5f, 0.5f);
    panel->SetScale(1.0f, 1.0f);
    GTween::To(1.0f, 0.0f, mSpeed)
        .SetEase(EaseType::BackIn)
        .SetTarget(panel)
        .SetIgnoreTimeScale()
        .OnUpdate([panel](GTweener& t) { panel->SetScale(t.floatValue(), t.floatValue()); })
        .OnComplete([this] { Window::DoHideAnimation(); });
}

void UIBase::StopAnims() {
    if (engine::GObject* bg = bgGtaph.Get()) GTween::Kill(bg);
    if (engine::GComponent* panel = AnimCom.Get()) GTween::Kill(panel);
}
