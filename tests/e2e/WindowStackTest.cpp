// The window stack through the automation interface: a settings window never
// outlives the level it was opened in, windows ignore taps while they arrive,
// and a quick second tap never lands on what the first one uncovered.

#include <algorithm>

#include "ScriptTest.h"

namespace {

using e2e::json;
using e2e::PlayRun;

class WindowStack : public e2e::ScriptTest {
protected:
    /// "tap X Y" at the centre of a rectangle of the `ui` map.
    static std::string TapAt(const json& state, const char* path) {
        const json& r = state["ui"][path];
        const int x = static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2);
        const int y = static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2);
        return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
};

const char* kStartLevel = "wait 40\ntap-ui MainUI/bg\nwait 60\n";
// Level 1's recorded solution (one shot through both lovers).
const char* kSolveFirstLevel = "drag 540 960 958 916 20\n";

}  // namespace

// Settings opened from the HUD while the pair walks to the kiss: the play
// waits while it is open; closed, the kiss and the card come, and Next leads
// to a level that takes aiming drags again.
TEST_F(WindowStack, TheResultWindowClosesTheSettingsWindow) {
    // The menu opens the settings window first, so it keeps the HUD's layer.
    PlayRun r =
        Script(std::string("wait 40\ntap-ui MainUI/n0\nwait 30\ntap-ui SetUI/AnimCom/n4\nwait 30\n") +
               "tap-ui MainUI/bg\nwait 60\n" + kSolveFirstLevel + "wait 5\ntap-ui GameUI/n37\nwait 30\nstate\n" +
               "wait 600\nstate\ntap-ui SetUI/AnimCom/n4\nwait 600\nstate\ntap-ui WinUI/AnimCom/n2\nwait 150\n" +
               // the interstitial that follows, closed as a player would
               "tap-ui AdUI/closeBtn\nwait 60\nstate\n" +
               "down 300 1300\nwait 3\nmove 600 1000\nwait 3\nstate\nup\nwait 2\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 6u);
    EXPECT_TRUE(HasWindow(r.states[0], "SetUI"));  // open over the HUD while the pair walks
    EXPECT_TRUE(HasWindow(r.states[1], "SetUI"));  // ten seconds on: the play still waits
    EXPECT_FALSE(HasWindow(r.states[1], "WinUI"));
    EXPECT_EQ(r.states[1]["level"]["pairs"], 0);
    EXPECT_TRUE(HasWindow(r.states[2], "WinUI"));
    EXPECT_FALSE(HasWindow(r.states[2], "SetUI"));
    EXPECT_EQ(r.states[3]["level"]["number"], 2);
    EXPECT_EQ(r.states[3]["windows"], json::parse(R"(["TouchUI","GameUI","TipsUI"])"));
    EXPECT_GT(r.states[4]["dots"].get<int>(), 0);  // the drag aims
    EXPECT_EQ(r.states[5]["arrows"].size(), 1u);
}

TEST_F(WindowStack, ASettingsWindowIgnoresTapsWhileItPopsIn) {
    PlayRun probe = Script("wait 40\ntap-ui MainUI/n0\nwait 30\nstate\n");
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string close = TapAt(probe.states[0], "SetUI/AnimCom/n4");
    PlayRun r = Script("wait 40\ntap-ui MainUI/n0\nwait 4\n" + close + "wait 30\nstate\n" + close + "wait 30\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasWindow(r.states[0], "SetUI"));  // the early tap did nothing
    EXPECT_FALSE(HasWindow(r.states[1], "SetUI"));
}

// A double tap on Home goes home once: the second tap lands on the menu
// while it arrives under the transition and does not start the level.
TEST_F(WindowStack, ADoubleTapOnHomeStaysOnTheMenu) {
    PlayRun probe = Script(std::string(kStartLevel) + "tap-ui GameUI/n37\nwait 30\nstate\n");
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string home = TapAt(probe.states[0], "SetUI/AnimCom/n3");
    PlayRun r = Script(std::string(kStartLevel) + "tap-ui GameUI/n37\nwait 30\nstate\n" + home + "wait 6\n" + home +
                       "wait 90\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_EQ(r.states[1]["windows"], json::parse(R"(["TouchUI","MainUI","TipsUI"])"));
    const auto sounds = All({r.states[1]}, "sounds");  // one press, no start
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Button"), 1);
    EXPECT_EQ(r.states[1]["music"], "bgm_menu");
}

// A double tap on "Tap to play" starts the level once and shoots nothing.
TEST_F(WindowStack, ADoubleTapOnTapToPlayShootsNothing) {
    PlayRun probe = Script("wait 40\nstate\n");
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string play = TapAt(probe.states[0], "MainUI/n4");
    PlayRun r = Script("wait 40\nstate\n" + play + "wait 6\n" + play + "wait 60\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    const json& s = r.states[1];
    EXPECT_TRUE(HasWindow(s, "GameUI"));
    // One press and no bow drawn nor arrow shot ("lagong", "shejian").
    const auto sounds = All({s}, "sounds");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Button"), 1);
    for (const char* shot : {"lagong", "shejian"}) EXPECT_EQ(std::count(sounds.begin(), sounds.end(), shot), 0);
    EXPECT_TRUE(s["arrows"].empty());
}
