/*
 * Opens the privacy text on the Guide layer and closes it by its window name, with a click sound,
 * from its one button.
 */
#include "ui/PrivacyWnd.h"

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "ui/FguiManager.h"

using namespace engine;

void PrivacyWnd::Open() {
    FguiManager::Instance().OpenWnd<PrivacyWnd>(FGUIPkgName::SetPkg, FGUIWndName::PrivacyUI, WndLayer::Guide);
}

void PrivacyWnd::OnInit() {
    UIBase::OnInit();
    if (GComponent* panel = AnimCom.Get())
        if (GObject* o = panel->GetChild("close")) closeBtn = o->asButton();
    // closeBtn stays null when the panel or the button is absent, and no handler is attached then.
    if (closeBtn) closeBtn->onClick.Add([this](UIEvent&) { OnClickCloseBtn(); });
}

void PrivacyWnd::OnClickCloseBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::PrivacyUI);
}
