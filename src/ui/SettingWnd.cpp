#include "ui/SettingWnd.h"

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "platform/store/SettingsStore.h"
#include "playfield/TouchWnd.h"
#include "ui/FguiManager.h"
#include "ui/MainWnd.h"
#include "ui/TipsWnd.h"

using namespace engine;

void SettingWnd::OnInit() {
    UIBase::OnInit();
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
        return o ? o->asButton() : nullptr;
    };
    closeBtn = button("n4");
    voiceBtn = button("n2");
    privacyBtn = button("n19");
    leftBtn = button("n15");
    rightBtn = button("n10");
    homeBtn = button("n3");
    if (GObject* o = animcom->GetChild("n17"); o && o->asCom()) arrowCtr = o->asCom()->GetController("c1");
    if (closeBtn) closeBtn->onClick.Add([this](UIEvent&) { OnClickCloseBtn(); });
    if (homeBtn) homeBtn->onClick.Add([this](UIEvent&) { OnClickHomeBtn(); });
    if (voiceBtn) voiceBtn->onClick.Add([this](UIEvent&) { OnClickVoiceBtn(); });
    if (privacyBtn) privacyBtn->onClick.Add([this](UIEvent&) { OnClickPrivacyBtn(); });
    if (leftBtn) leftBtn->onClick.Add([this](UIEvent&) { OnClickDirctionBtn(); });
    if (rightBtn) rightBtn->onClick.Add([this](UIEvent&) { OnClickDirctionBtn(); });
}

void SettingWnd::DoShowAnimation() {
    mVoice = PlayerPrefs::GetInt("ActiveBgm", 1);
    ShowUI();
    UIBase::DoShowAnimation();
}

void SettingWnd::ShowUI() {
    if (voiceBtn)
        if (Controller* c1 = voiceBtn->GetController("c1")) c1->SetSelectedIndex(mVoice == 1 ? 0 : 1);
    if (arrowCtr) arrowCtr->SetSelectedIndex(LocalData::Instance().ArrowState());
}

void SettingWnd::OnClickCloseBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::SetUI);
}

void SettingWnd::OnClickHomeBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    GameControl::Instance().ResetData();
    FguiManager& ui = FguiManager::Instance();
    ui.CloseAllWindows();
    ui.OpenWnd<TouchWnd>(FGUIPkgName::TouchPkg, FGUIWndName::TouchUI, WndLayer::Midle);
    ui.OpenWnd<MainWnd>(FGUIPkgName::MainPkg, FGUIWndName::MainUI, WndLayer::Midle);
    ui.OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip);
}

void SettingWnd::OnClickDirctionBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    LocalData& data = LocalData::Instance();
    data.SetArrowState(data.ArrowState() == 0 ? 1 : 0);
    if (arrowCtr) arrowCtr->SetSelectedIndex(data.ArrowState());
}

void SettingWnd::OnClickVoiceBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    mVoice = mVoice == 1 ? -1 : 1;
    MusicManager::Instance().ActiveBGM(mVoice == 1);
    MusicManager::Instance().mActiveSound = mVoice == 1;
    ShowUI();
}

void SettingWnd::OnClickPrivacyBtn() { MusicManager::Instance().PlaySound(Audio::Button); }
