#include "ui/FailWnd.h"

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

void FailWnd::OnInit() {
    // Set before the base initialisation, so the value is already in place when that runs.
    AnimType = 2;
    UIBase::OnInit();
    BindSome();
}

void FailWnd::BindSome() {
    GComponent* panel = AnimCom.Get();
    if (!panel) return;
    if (GObject* o = panel->GetChild("n7")) restartBtn = o->asButton();
    if (GObject* o = panel->GetChild("n4")) goOnBtn = o->asButton();
    // The money text sits one level deeper, inside n0, so both steps are checked and a missing one
    // leaves moneyTxt null.
    if (GObject* n0 = panel->GetChild("n0"); n0 && n0->asCom())
        if (GObject* n3 = n0->asCom()->GetChild("n3")) moneyTxt = n3->asTextField();
    if (restartBtn) restartBtn->onClick.Add([this](UIEvent&) { OnClickRestartBtn(); });
    if (goOnBtn) goOnBtn->onClick.Add([this](UIEvent&) { OnClickGoOnBtn(); });
}

void FailWnd::DoShowAnimation() {
    UIBase::DoShowAnimation();
    ShowUI();
}

void FailWnd::ShowUI() {
    MusicManager::Instance().PlaySound("lose1");
    if (FguiManager::Instance().WndIsShowing(FGUIWndName::GuideUI))
        FguiManager::Instance().CloseWnd(FGUIWndName::GuideUI);
    SettingWnd::CloseIfOpen();
    // Zero is the setting that lets the vibration play; other values skip it.
    if (LocalData::Instance().Virabe() == 0) Sdk::Haptics().Play(HapticPattern::Failure);
    if (moneyTxt) moneyTxt->SetText(std::to_string(LocalData::Instance().Money()));
}

// Restart plays the level again from the start, as the round arrow does: entering it again
// over what is on the screen would stand a second copy of the level on the first.
void FailWnd::OnClickRestartBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd("FailUI");
    LevelManager::Instance().ResetLevelData();
    GameControl::Instance().RetryStart();
}

// Continue goes back to the level as it stands: the player may still see a way (the next
// arrow shot has the dead end looked at again).
void FailWnd::OnClickGoOnBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd("FailUI");
}
