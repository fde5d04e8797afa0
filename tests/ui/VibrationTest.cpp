// The settings window's vibration switch, saved in Virabe, is obeyed by
// every pulse the game gives: the kiss and the success card.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "platform/core/World.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/Sdk.h"
#include "ui/FguiManager.h"
#include "ui/SettingWnd.h"

using namespace engine;

namespace {

class Vibration : public testutil::EngineTest {
protected:
    void SetUp() override {
        Restart();
        World& w = engine->GetWorld();
        w.CreateGameObject("GameLevel");
        w.CreateGameObject("Points");
        w.CreateGameObject("BabyShowPos")->transform().SetPosition({0, 3, 0});
        FguiManager::Instance().Init();
        haptics = &Sdk::Module().SetHaptics(std::make_unique<RecordingHaptics>());
    }
    /// Level 1 played to its card by its pair meeting; the patterns it played.
    std::vector<HapticPattern> PlayLevel() {
        haptics->played.clear();
        GameControl& gc = GameControl::Instance();
        gc.LevelStart();
        for (int i = 0; i < 2; ++i) {
            gc.AddMatchNum();
            gc.CreateBaby("1", "2", {0.5f, -3, 0});
        }
        Seconds(3.0);
        EXPECT_TRUE(FguiManager::Instance().WndIsShowing(FGUIWndName::WinUI));
        const std::vector<HapticPattern> played = haptics->played;
        FguiManager::Instance().CloseWnd(FGUIWndName::WinUI);  // the card goes, as its Next would
        Seconds(1.0);
        return played;
    }
    /// The settings window's vibration button, pressed once.
    void PressVibration() {
        auto* set = static_cast<SettingWnd*>(
            FguiManager::Instance().OpenWnd<SettingWnd>(FGUIPkgName::SetPkg, FGUIWndName::SetUI, WndLayer::Midle));
        ASSERT_NE(set, nullptr);
        Seconds(0.5);
        ASSERT_NE(set->vibeBtn, nullptr);
        set->OnClickVibeBtn();
        FguiManager::Instance().CloseWnd(FGUIWndName::SetUI);
        Seconds(0.5);
    }
    RecordingHaptics* haptics = nullptr;
};

}  // namespace

TEST_F(Vibration, OffMeansNoPulseAndOnAgainBringsThemBack) {
    const auto on = PlayLevel();
    EXPECT_NE(std::find(on.begin(), on.end(), HapticPattern::Kiss), on.end());
    EXPECT_NE(std::find(on.begin(), on.end(), HapticPattern::Success), on.end());

    PressVibration();
    EXPECT_EQ(LocalData::Instance().Virabe(), 1);
    EXPECT_TRUE(PlayLevel().empty());

    haptics->played.clear();
    PressVibration();
    EXPECT_EQ(LocalData::Instance().Virabe(), 0);
    EXPECT_EQ(haptics->played, std::vector<HapticPattern>{HapticPattern::Hit}) << "switched on, it says so";
    const auto again = PlayLevel();
    EXPECT_NE(std::find(again.begin(), again.end(), HapticPattern::Success), again.end());
}
