/*
 * Runs the settings window: shows the saved music, sound, vibration and arrow choices and passes
 * each tap on to the code that stores or applies it. Creation binds the controls once; each
 * showing reads the switches afresh and stops the clock if GameUI is on screen. The engine's time
 * scale is itself the pause flag, so no member has to remember it and both hide steps can ask to
 * resume. The music, sound and vibration handlers change their value first, then redraw through
 * ShowUI.
 */
#include "ui/SettingWnd.h"

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "platform/core/Time.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/SettingsStore.h"
#include "ui/FguiManager.h"
#include "ui/PrivacyWnd.h"

using namespace engine;

void SettingWnd::OnInit() {
    UIBase::OnInit();
    // BindSome reads AnimCom, which the base step has just looked up, so it has to come second.
    BindSome();
}

void SettingWnd::CloseIfOpen() {
    FguiManager& windows = FguiManager::Instance();
    if (windows.WndIsShowing(FGUIWndName::SetUI)) windows.CloseWnd(FGUIWndName::SetUI);
}

void SettingWnd::BindSome() {
    animcom = AnimCom.Get();
    if (!animcom) return;
    auto button = [this](const char* name) {
        GObject* o = animcom->GetChild(name);
        // A child missing from the panel gives null, which the bindings below and ShowUI check
        // for.
        return o ? o->asButton() : nullptr;
    };
    closeBtn = button("n4");
    voiceBtn = button("n2");
    privacyBtn = button("n19");
    leftBtn = button("n15");
    rightBtn = button("n10");
    homeBtn = button("n3");
    musicBtn = button("music");
    vibeBtn = button("vibe");
    if (GObject* o = animcom->GetChild("n17"); o && o->asCom()) arrowCtr = o->asCom()->GetController("c1");
    if (closeBtn) closeBtn->onClick.Add([this](UIEvent&) { OnClickCloseBtn(); });
    if (homeBtn) homeBtn->onClick.Add([this](UIEvent&) { OnClickHomeBtn(); });
    if (voiceBtn) voiceBtn->onClick.Add([this](UIEvent&) { OnClickVoiceBtn(); });
    if (musicBtn) musicBtn->onClick.Add([this](UIEvent&) { OnClickMusicBtn(); });
    if (vibeBtn) vibeBtn->onClick.Add([this](UIEvent&) { OnClickVibeBtn(); });
    if (privacyBtn) privacyBtn->onClick.Add([this](UIEvent&) { OnClickPrivacyBtn(); });
    if (leftBtn) leftBtn->onClick.Add([this](UIEvent&) { OnClickDirctionBtn(); });
    if (rightBtn) rightBtn->onClick.Add([this](UIEvent&) { OnClickDirctionBtn(); });
}

void SettingWnd::DoShowAnimation() {
    // With nothing saved, the default 1 shows the music as on.
    mMusic = PlayerPrefs::GetInt("ActiveBgm", 1);
    mVoice = LocalData::Instance().ActiveSound();
    ShowUI();
    // Over a level the play stops while the player looks at the settings.
    if (FguiManager::Instance().WndIsShowing(FGUIWndName::GameUI)) PausePlay(true);
    // The entry tweens ignore the time scale, so the window still animates in with the clock
    // stopped.
    UIBase::DoShowAnimation();
}

void SettingWnd::DoHideAnimation() {
    // The play goes on as soon as the player closes the window.
    PausePlay(false);
    UIBase::DoHideAnimation();
}

void SettingWnd::OnHide() {
    // Covers a hide that did not pass through DoHideAnimation; after one that did, the clock
    // already runs and PausePlay returns early.
    PausePlay(false);
    UIBase::OnHide();
}

void SettingWnd::PausePlay(bool paused) {
    if (paused == PlayPaused()) return;
    // Resuming sets the scale to 1 and does not restore an earlier one.
    Time::SetTimeScale(paused ? 0.0f : 1.0f);
    MusicManager::Instance().SetPaused(paused);
}

bool SettingWnd::PlayPaused() { return Time::timeScale() == 0.0f; }

void SettingWnd::ShowUI() {
    auto show = [](GButton* button, bool on) {
        if (button)
            if (Controller* c1 = button->GetController("c1")) c1->SetSelectedIndex(on ? 0 : 1);
    };
    show(voiceBtn, mVoice == 1);
    show(musicBtn, mMusic == 1);
    // Vibration is stored the other way round: 0 is on, while sound and music use 1 for on.
    show(vibeBtn, LocalData::Instance().Virabe() == 0);
    if (arrowCtr) arrowCtr->SetSelectedIndex(LocalData::Instance().ArrowState());
}

void SettingWnd::OnClickCloseBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::SetUI);
}

void SettingWnd::OnClickHomeBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    GameControl::Instance().ResetData();
    FguiManager::Instance().OpenStartScreen();
}

void SettingWnd::OnClickDirctionBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    LocalData& data = LocalData::Instance();
    // Left and right share this handler, so a tap on either flips the choice: 0 becomes 1,
    // anything else becomes 0.
    data.SetArrowState(data.ArrowState() == 0 ? 1 : 0);
    if (arrowCtr) arrowCtr->SetSelectedIndex(data.ArrowState());
}

void SettingWnd::OnClickVoiceBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    // 1 becomes -1 and any other value becomes 1.
    mVoice = mVoice == 1 ? -1 : 1;
    MusicManager::Instance().SaveSoundSwitch(mVoice == 1);
    ShowUI();
}

void SettingWnd::OnClickMusicBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    mMusic = mMusic == 1 ? -1 : 1;
    MusicManager::Instance().ActiveBGM(mMusic == 1);
    ShowUI();
}

void SettingWnd::OnClickVibeBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    LocalData& data = LocalData::Instance();
    data.SetVirabe(data.Virabe() == 0 ? 1 : 0);
    // Switched on, it gives a little pulse to show it works.
    if (data.Virabe() == 0) Sdk::Haptics().Play(HapticPattern::Hit);
    ShowUI();
}

void SettingWnd::OnClickPrivacyBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    PrivacyWnd::Open();
}
