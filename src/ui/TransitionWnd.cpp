#include "ui/TransitionWnd.h"

#include "platform/ui/GComponent.h"
#include "ui/FguiManager.h"

void TransitionWnd::OnInit() {
    IsAnim = false;
    isTrans = true;
    UIBase::OnInit();
    BindSome();
}

void TransitionWnd::BindSome() {
    engine::GComponent* pane = contentPane();
    t0 = pane ? pane->GetTransition("t0") : nullptr;
}

void TransitionWnd::DoShowAnimation() {
    // With isOpcity this calls the transition up again: it is on screen
    // already, so nothing changes and the shown step runs at once.
    UIBase::DoShowAnimation();
    if (!t0) {
        FguiManager::Instance().CloseWnd(kWndName);
        return;
    }
    t0->Play([] { FguiManager::Instance().CloseWnd(kWndName); });
}
