#pragma once
// The start screen: money, stage, settings; a tap anywhere on the background starts the level.

#include "platform/ui/GButton.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

class MainWnd : public UIBase {
public:
    engine::GButton* setBtn = nullptr;
    engine::GTextField* goldTxt = nullptr;
    engine::GTextField* stageTxt = nullptr;
    engine::GTextField* starsTxt = nullptr;  ///< stars earned in the stage, of the most
    engine::GButton* collectBtn = nullptr;

    void ShowUI();
    void SetBabyList();
    void OnClickSetBtn();
    void OnClickStartBtn();
    /// Opens the baby album.
    void OnClickCollectBtn();

protected:
    void OnInit() override;
    void OnShown() override;
    void OnHide() override;

private:
    void BindSome();
};
