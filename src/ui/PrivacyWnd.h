#pragma once
// The privacy text, opened by the settings window's privacy button: what the
// game keeps on the device and what leaves it. It pops in over the settings
// window and closes with its button.

#include "platform/ui/GButton.h"
#include "ui/UIBase.h"

class PrivacyWnd : public UIBase {
public:
    engine::GButton* closeBtn = nullptr;

    /// Opens the privacy window above every other window.
    static void Open();
    void OnClickCloseBtn();

protected:
    void OnInit() override;
};
