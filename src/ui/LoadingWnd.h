#pragma once
// The loading window: counts its progress bar from 0 to 100 % in one second
// after it is shown, then disposes itself. Registered (and disposed) under
// the window name "LoadingUI"; opening it again builds it anew.

#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

class LoadingWnd : public UIBase {
public:
    /// The name the window disposes itself by; openers register it under it.
    static constexpr const char* kWndName = "LoadingUI";
    /// Length of the count, in seconds.
    static constexpr float kCountSeconds = 1.0f;

    /// The content pane's progress bar "n3", value 0 to 100.
    engine::Handle<engine::GProgressBar> Prog;
    /// The content pane's text "n2": the progress as a whole percentage.
    engine::Handle<engine::GTextField> Txt;

    /// Runs the count (0 → 100 with the default ease) and disposes the window at its end.
    void ShowUI();
    /// Shows `percent` on the bar (its heart "thumb" rides the fill's end) and as "<whole percent>%".
    void SetProgress(float percent);

protected:
    /// Binds "bg" and "AnimCom" as an animated window would, then drops the animation.
    void OnInit() override;
    void OnShown() override;

private:
    void BindSome();
};
