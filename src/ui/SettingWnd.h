#pragma once
// The settings pop-up: music, sound and vibration switches, aiming direction,
// home, privacy, close. Open over a level it pauses the play: the game clock,
// physics and animals stand still while the windows still animate, and the
// music goes on quietly.

#include "platform/ui/GButton.h"
#include "ui/UIBase.h"

class SettingWnd : public UIBase {
public:
    engine::GComponent* animcom = nullptr;
    engine::GButton* closeBtn = nullptr;
    engine::GButton* homeBtn = nullptr;
    engine::GButton* voiceBtn = nullptr;  ///< the sound effects' switch
    engine::GButton* musicBtn = nullptr;
    engine::GButton* vibeBtn = nullptr;
    engine::GButton* privacyBtn = nullptr;
    engine::GButton* leftBtn = nullptr;
    engine::GButton* rightBtn = nullptr;
    engine::Controller* arrowCtr = nullptr;
    int mVoice = 1;  ///< the sound effects' switch as saved: 1 on, -1 off
    int mMusic = 1;  ///< the music switch "ActiveBgm": 1 on, -1 off

    void ShowUI();
    void OnClickCloseBtn();
    void OnClickHomeBtn();
    void OnClickDirctionBtn();
    void OnClickVoiceBtn();
    void OnClickMusicBtn();
    void OnClickVibeBtn();
    void OnClickPrivacyBtn();

    /// Closes the settings window if it is on screen: a level that starts or
    /// a result window that opens takes the screen, and a settings window
    /// left open under them would stay dimmed and swallow every drag.
    static void CloseIfOpen();

    /// Whether the play is paused now (the settings window is open over a level).
    static bool PlayPaused();

protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
    void OnHide() override;

private:
    void BindSome();
    /// Stops (or restarts) the game clock and quiets the music.
    static void PausePlay(bool paused);
};
