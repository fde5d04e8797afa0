#include "ui/SucWnd.h"

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/Sdk.h"
#include "services/AppLovinSDK.h"
#include "ui/FguiManager.h"
#include "ui/SettingWnd.h"

using namespace engine;

void SucWnd::OnInit() {
    AnimType = 2;
    UIBase::OnInit();
    BindSome();
}

void SucWnd::BindSome() {
    GComponent* panel = AnimCom.Get();
    if (!panel) return;
    if (GObject* o = panel->GetChild("n2")) nextBtn = o->asButton();
    if (GObject* o = panel->GetChild("n7")) retryBtn = o->asButton();
    if (GObject* o = panel->GetChild("n6")) babyList = o->asList();
    if (nextBtn) nextBtn->onClick.Add([this](UIEvent&) { OnClickNextBtn(); });
    if (retryBtn) retryBtn->onClick.Add([this](UIEvent&) { OnClickRetryBtn(); });
    if (babyList) babyList->itemRenderer = [this](int i, GObject& item) { RenderListItem(i, item); };
}

void SucWnd::DoShowAnimation() {
    UIBase::DoShowAnimation();
    ShowUI();
}

void SucWnd::ShowUI() {
    if (FguiManager::Instance().WndIsShowing(FGUIWndName::GuideUI))
        FguiManager::Instance().CloseWnd(FGUIWndName::GuideUI);
    SettingWnd::CloseIfOpen();
    if (LocalData::Instance().Virabe() == 0) Sdk::Haptics().Play(HapticPattern::Success);
    isClicked = false;
    if (babyList) babyList->SetNumItems(0);
    if (!FxJiesuan)
        if (Engine* e = Engine::Current())
            if (GameObject* fx = e->GetWorld().Find("FxCanvas/jiesuan")) FxJiesuan = fx->GetComponent<ParticleSystem>();
    if (ParticleSystem* fx = FxJiesuan.Get()) fx->Play();
    MusicManager::Instance().PlaySound(Audio::Success);
}

void SucWnd::Leave(bool next) {
    if (isClicked) return;
    isClicked = true;
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::WinUI);
    if (next)
        GameControl::Instance().LevelStart();
    else
        GameControl::Instance().RetryStart();
    AppLovinSDK::Instance().ShowInterstitialAd();
}

void SucWnd::OnClickNextBtn() { Leave(true); }
void SucWnd::OnClickRetryBtn() { Leave(false); }
