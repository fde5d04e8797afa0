#pragma once
// The windows that end a level: success (next or retry, then an interstitial)
// and fail (restart or continue; nothing in play opens it).

#include "platform/core/Handle.h"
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

class FailWnd : public UIBase {
public:
    engine::GButton* restartBtn = nullptr;
    engine::GButton* goOnBtn = nullptr;
    engine::GTextField* moneyTxt = nullptr;

    void ShowUI();
    void OnClickRestartBtn();
    void OnClickGoOnBtn();
    void ShowNative(const std::string&) {}
    void RemoveNative() {}

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    void BindSome();
};
