#pragma once
// The window of a level that can no longer be finished (play control opens it at a dead
// end): restart the level, or continue looking at it.

#include <string>

#include "platform/ui/GButton.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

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
