#pragma once
// The window that ends a passed level: next or retry, then an interstitial.

#include "platform/core/Handle.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GList.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

namespace engine {
class ParticleSystem;
}

class SucWnd : public UIBase {
public:
    engine::GButton* nextBtn = nullptr;
    engine::GButton* retryBtn = nullptr;
    engine::GList* babyList = nullptr;
    bool isClicked = false;
    engine::Handle<engine::ParticleSystem> FxJiesuan;

    void ShowUI();
    void OnClickNextBtn();
    void OnClickRetryBtn();
    void RenderListItem(int, engine::GObject&) {}

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    void BindSome();
    void Leave(bool next);
};
