#pragma once
// The settings pop-up: sound switch, aiming direction, home, privacy, close.

#include "platform/ui/GButton.h"
#include "ui/UIBase.h"

class SettingWnd : public UIBase {
public:
    engine::GComponent* animcom = nullptr;
    engine::GButton* closeBtn = nullptr;
    engine::GButton* homeBtn = nullptr;
    engine::GButton* voiceBtn = nullptr;
    engine::GButton* privacyBtn = nullptr;
    engine::GButton* leftBtn = nullptr;
    engine::GButton* rightBtn = nullptr;
    engine::Controller* arrowCtr = nullptr;
    int mVoice = 1;

    void ShowUI();
    void OnClickCloseBtn();
    void OnClickHomeBtn();
    void OnClickDirctionBtn();
    void OnClickVoiceBtn();
    void OnClickPrivacyBtn();

    /// Closes the settings window if it is on screen: a level that starts or
    /// a result window that opens takes the screen, and a settings window
    /// left open under them would stay dimmed and swallow every drag.
    static void CloseIfOpen();

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    void BindSome();
};
