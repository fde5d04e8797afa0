#pragma once
// The in-game HUD: money, an optional frames-per-second readout, the heart
// bar with one slot per pair the level needs, the new-baby tip, and the retry
// and settings buttons. Each kiss flies a heart from the scene into the next
// slot; its arrival lets play control run its next delayed step.

#include <string>
#include <vector>

#include "flow/EventParam.h"
#include "flow/PlayHud.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GList.h"
#include "platform/ui/GTextField.h"
#include "ui/PropHints.h"
#include "ui/UIBase.h"

class GameWnd : public UIBase, public PlayHud {
public:
    /// Opens the HUD on the middle layer (play control reaches it through PlayHud::Open).
    static PlayHud* OpenForLevel();
    PlayHud* asPlayHud() override { return this; }
    bool HeartBarOnScreen(float& x, float& y) const override;

    engine::GTextField* goldTxt = nullptr;
    engine::GTextField* fpsTxt = nullptr;
    engine::GButton* setBtn = nullptr;
    engine::GButton* retryBtn = nullptr;
    engine::GList* heartList = nullptr;
    engine::GObject* heartBg = nullptr;
    engine::Controller* levelTarg = nullptr;
    engine::GComponent* tipCom = nullptr;
    int createHeartTimes = 0;
    /// "Level 12": the level number, under the heart bar.
    engine::GTextField* levelTxt = nullptr;
    /// The goal line that shows for a moment at the level's start ("Make a couple").
    engine::GComponent* goalCom = nullptr;
    engine::GTextField* goalTxt = nullptr;
    /// The one-time hint of a prop: a few words and an arrow pointing at it.
    engine::GComponent* hintCom = nullptr;
    engine::GTextField* hintTxt = nullptr;
    engine::GObject* hintArrow = nullptr;
    /// The hint button: the next shot of the recorded solution as a ghost arc, for coins.
    engine::GButton* hintBtn = nullptr;
    engine::GTextField* hintPriceTxt = nullptr;

    void ResetData();
    void RefreshMoney();
    void RefreshFPS(const EventParam& param);
    void RenderListItem(int index, engine::GObject& item);
    void CreateHeart(const EventParam& param);
    void ShowNewBabyTip(const EventParam& param);
    void OnClickRetryBtn();
    void OnClickSetBtn();
    void OnClickHintBtn();
    /// The hint button's price tag: "Free" or the price.
    void RefreshHintPrice();
    /// The ghost arc goes once the arrow it showed has been shot.
    void Advance(float dt) override;

    /// The prop kind whose hint shows now ("" when none).
    const std::string& hintShowing() const { return mHintKind; }

    /// Hearts in flight (tests and the state line).
    std::size_t heartsInFlight() const;
    void StopFlights() override;

protected:
    void OnInit() override;
    void OnShown() override;
    void OnHide() override;

private:
    void BindSome();
    /// The level number, and the goal line fading in and out.
    void ShowLevelAndGoal();
    /// Queues the hints of the prop kinds this level shows first and starts the first.
    void StartPropHints();
    void NextPropHint();
    /// Puts the hint over (or under) its prop, wherever the camera shows it now.
    void PlaceHint();
    void StopHints();

    std::vector<PropSighting> mHintQueue;
    std::string mHintKind;
    engine::Vec3 mHintWorld;
    float mHintBob = 0;  // UI units the arrow has moved toward the prop
    std::vector<engine::Handle<engine::GObject>> mFlights;
};
