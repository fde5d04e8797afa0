/*
 * Drives a progress bar and a percentage text from a single tween. OnInit finds the two widgets,
 * OnShown starts the count, SetProgress draws each value, and the end of the tween disposes the
 * window.
 */
#include "ui/LoadingWnd.h"

#include <cmath>
#include <string>

#include "platform/ui/GComponent.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/tween/GTween.h"
#include "ui/FguiManager.h"

void LoadingWnd::OnInit() {
    UIBase::OnInit();
    IsAnim = false;
    BindSome();
}

void LoadingWnd::BindSome() {
    engine::GComponent* pane = contentPane();
    if (!pane) return;
    engine::GObject* bar = pane->GetChild("n3");
    engine::GObject* text = pane->GetChild("n2");
    Prog = bar ? bar->asProgress() : nullptr;
    Txt = text ? text->asTextField() : nullptr;
}

void LoadingWnd::OnShown() {
    UIBase::OnShown();
    ShowUI();
}

void LoadingWnd::ShowUI() {
    engine::GTween::To(0.0f, 100.0f, kCountSeconds)
        .SetTarget(this)
        .OnUpdate([this](engine::GTweener& t) { SetProgress(t.floatValue()); })
        .OnComplete([] { FguiManager::Instance().DisposeWnd(kWndName); });
}

void LoadingWnd::SetProgress(float percent) {
    if (engine::GProgressBar* bar = Prog.Get()) {
        bar->SetValue(percent);
        // The heart riding the bar sits on the fill's leading edge.
        engine::GObject* fill = bar->GetChild(bar->barName);
        engine::GObject* thumb = bar->GetChild("thumb");
        // Centres the thumb on the fill's right edge: a fill at x 10 and 200 wide puts a thumb 40
        // wide at x 190.
        if (fill && thumb) thumb->SetPosition(fill->x() + fill->width() - thumb->width() * 0.5f, thumb->y());
    }
    // Rounded down, so 99.9 still reads 99% and 100% appears only once the count gets there.
    if (engine::GTextField* text = Txt.Get())
        text->SetText(std::to_string(static_cast<int>(std::floor(percent))) + "%");
}
