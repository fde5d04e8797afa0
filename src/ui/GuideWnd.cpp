#include "ui/GuideWnd.h"

#include <variant>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/tween/GTween.h"

namespace {

// The pause between two plays of a hint's animation, in seconds.
constexpr float kHintPause = 0.25f;

engine::GComponent* ChildCom(engine::GComponent* pane, const char* name) {
    engine::GObject* o = pane ? pane->GetChild(name) : nullptr;
    return o ? o->asCom() : nullptr;
}

}  // namespace

void GuideWnd::OnInit() {
    IsAnim = false;
    isOpcity = false;
    UIBase::OnInit();
    BindSome();
}

void GuideWnd::BindSome() {
    engine::GComponent* pane = contentPane();
    Guide1 = ChildCom(pane, "n1");
    Guide2 = ChildCom(pane, "n2");
    Guide3 = ChildCom(pane, "n3");
    GuideClick = ChildCom(pane, "n4");
}

void GuideWnd::OnShown() {
    UIBase::OnShown();
    ShowUI();
}

void GuideWnd::ShowUI() {
    engine::GComponent* hints[] = {Guide1.Get(), Guide2.Get(), Guide3.Get(), GuideClick.Get()};
    for (engine::GComponent* h : hints)
        if (h) h->SetVisible(false);

    const int* step = param.size() > 0 ? std::get_if<int>(&param[0]) : nullptr;
    const engine::Vec3* world = param.size() > 1 ? std::get_if<engine::Vec3>(&param[1]) : nullptr;
    if (!step) return;

    // The world point as the main camera shows it, in root units (screen
    // pixels come with the origin at the bottom-left; the root's is top-left).
    engine::Vec2 point;
    bool pinned = false;
    engine::Camera* camera = engine::Camera::main();
    engine::GRoot* root = engine::GRoot::inst();
    if (world && camera && root) {
        const engine::Vec3 screen = camera->WorldToScreenPoint(*world);
        point = root->GlobalToLocal(engine::Camera::ScreenToTopLeft(screen));
        pinned = true;
    }

    if (*step >= 1 && *step <= 3) {
        engine::GComponent* hint = hints[*step - 1];
        if (!hint) return;
        hint->SetVisible(true);
        if (pinned) hint->SetPosition(point.x, point.y);
        PlayHint(*hint);
    } else if (*step == 4 && hints[3]) {
        hints[3]->SetVisible(true);
        PlayHint(*hints[3]);
    }
}

void GuideWnd::PlayHint(engine::GComponent& hint) {
    engine::Transition* t0 = hint.GetTransition("t0");
    if (!t0) return;
    engine::Handle<engine::GComponent> h(&hint);
    // Loops while the hint is the one shown: a short pause, then again.
    t0->Play([this, h] {
        engine::GTween::DelayedCall(kHintPause).SetTarget(h.Get()).OnComplete([this, h] {
            engine::GComponent* again = h.Get();
            if (again && again->visible() && isShowing()) PlayHint(*again);
        });
    });
}
