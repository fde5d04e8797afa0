// Settings over a level pauses the play: the game clock, the physics, the
// arrows and the animals stand still while the windows still animate, and the
// music goes on quietly. The music, sound and vibration switches are saved
// apart and obeyed; the privacy button opens the privacy text.

#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

class Pause : public ScriptTest {};

// Level 1's recorded shot; settings while the arrow flies, and again while
// the pair walks to each other.
TEST_F(Pause, NothingInTheLevelMovesWhileSettingsIsOpenAndPlayGoesOnAfter) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\ndrag 540 960 958 916 20\nwait 8\nstate\n"
        "tap-ui GameUI/n37\nwait 2\nstate\nwait 40\nstate\nwait 120\nstate\n"
        "tap-ui SetUI/AnimCom/n4\nwait 16\nstate\nwait 5\nstate\n"
        "tap-ui GameUI/n37\nwait 30\nstate\nwait 120\nstate\n"
        "tap-ui SetUI/AnimCom/n4\nwait 400\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 9u);
    const json &before = r.states[0], &opening = r.states[1], &open = r.states[2], &later = r.states[3];
    ASSERT_FALSE(before["paused"].get<bool>());
    ASSERT_EQ(before["arrows"].size(), 1u) << "the arrow is in the air";
    EXPECT_TRUE(open["paused"].get<bool>());
    // Two seconds with settings open: the game clock and the arrow stand still.
    EXPECT_EQ(open["time"], later["time"]);
    EXPECT_EQ(open["arrows"], later["arrows"]);
    EXPECT_EQ(open["animals"], later["animals"]);
    EXPECT_GT(later["frame"].get<int>(), open["frame"].get<int>());
    // The settings window still pops in meanwhile.
    const double wOpening = opening["ui"]["SetUI/AnimCom"][2].get<double>();
    const double wOpen = open["ui"]["SetUI/AnimCom"][2].get<double>();
    EXPECT_LT(wOpening, wOpen * 0.9);
    EXPECT_NEAR(wOpen, later["ui"]["SetUI/AnimCom"][2].get<double>(), 0.01);
    EXPECT_EQ(later["music"], "bgm_play");  // the music goes on
    // Closed, the pair walks to each other ...
    const json &walking = r.states[4], &stepped = r.states[5];
    EXPECT_FALSE(walking["paused"].get<bool>());
    for (const auto& a : walking["animals"]) EXPECT_EQ(a["state"], "Match") << a.dump();
    EXPECT_NE(walking["animals"], stepped["animals"]) << "the pair should be walking";
    // ... and stops still while settings is open again.
    const json &again = r.states[6], &stillLater = r.states[7];
    EXPECT_TRUE(again["paused"].get<bool>());
    EXPECT_EQ(again["animals"], stillLater["animals"]) << "an animal moved during the pause";
    EXPECT_EQ(again["level"]["pairs"], 0);
    EXPECT_EQ(stillLater["level"]["pairs"], 0);
    // Closed again, they meet and the level passes.
    const json& after = r.states[8];
    EXPECT_FALSE(after["paused"].get<bool>());
    EXPECT_TRUE(HasWindow(after, "WinUI"));
    EXPECT_EQ(after["saved"]["Level"], 2);
}

// While settings is open over the level a drag (beside the window or over it)
// neither aims nor shoots, and the clock stands still; closed, the same drag shoots.
TEST_F(Pause, DragsOverAPausedLevelNeitherAimNorShoot) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\ntap-ui GameUI/n37\nwait 30\nstate\n"
        "drag 540 1800 958 1700 20\nwait 5\ndrag 540 960 958 916 20\nwait 2\nstate\nwait 30\nstate\n"
        "tap-ui SetUI/AnimCom/n4\nwait 30\ndrag 540 960 958 916 20\nwait 8\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 4u);
    const json &open = r.states[0], &dragged = r.states[1], &later = r.states[2], &closed = r.states[3];
    ASSERT_TRUE(open["paused"].get<bool>());
    for (const json* s : {&dragged, &later}) {
        EXPECT_TRUE((*s)["paused"].get<bool>());
        EXPECT_EQ((*s)["level"]["arrows"], 0);
        EXPECT_EQ((*s)["arrows"].size(), 0u);
        EXPECT_EQ((*s)["dots"], 0) << "no aim while paused";
        EXPECT_EQ((*s)["time"], open["time"]);
    }
    EXPECT_FALSE(closed["paused"].get<bool>());
    EXPECT_EQ(closed["level"]["arrows"], 1);
    EXPECT_EQ(closed["arrows"].size(), 1u);
}

TEST_F(Pause, SettingsOverTheMenuAndHomeFromAPauseLeaveTheClockRunning) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/n0\nwait 30\nstate\ntap-ui SetUI/AnimCom/n4\nwait 30\n"
        "tap-ui MainUI/bg\nwait 60\ntap-ui GameUI/n37\nwait 30\nstate\ntap-ui SetUI/AnimCom/n3\nwait 30\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.states[0]["paused"].get<bool>()) << "no level to pause behind the menu";
    EXPECT_TRUE(r.states[1]["paused"].get<bool>());
    EXPECT_FALSE(r.states[2]["paused"].get<bool>()) << "home ends the pause";
    EXPECT_TRUE(HasWindow(r.states[2], "MainUI"));
    EXPECT_GT(r.states[2]["time"].get<double>(), r.states[1]["time"].get<double>());
}

TEST_F(Pause, MusicAndSoundHaveSwitchesOfTheirOwnSavedAndObeyedAfterARestart) {
    // Music off: saved -1, no music, but the effects still play.
    PlayRun music = Script(
        "wait 40\ntap-ui MainUI/n0\nwait 30\ntap-ui SetUI/AnimCom/music\nwait 2\nstate\n"
        "tap-ui SetUI/AnimCom/n4\nwait 30\ntap-ui MainUI/bg\nwait 60\n"
        "drag 540 960 700 900 10\nwait 4\nstate\n");
    ASSERT_EQ(music.status, 0) << music.err;
    EXPECT_EQ(music.states[0]["saved"]["ActiveBgm"], -1);
    EXPECT_EQ(music.states[0]["saved"]["ActiveSound"], -1) << "an unset effects switch follows the music's";
    // ... until the sound switch is set itself:
    PlayRun sound = Script(
        "wait 40\ntap-ui MainUI/n0\nwait 30\ntap-ui SetUI/AnimCom/n2\nwait 2\n"
        "state\ntap-ui SetUI/AnimCom/n4\nwait 30\n"
        "tap-ui MainUI/bg\nwait 60\ndrag 540 960 700 900 10\nwait 4\nstate\n");
    ASSERT_EQ(sound.status, 0) << sound.err;
    EXPECT_EQ(sound.states[0]["saved"]["ActiveSound"], 1);
    EXPECT_EQ(sound.states[0]["saved"]["ActiveBgm"], -1);
    EXPECT_TRUE(sound.states[1]["music"].is_null()) << "music stays off";
    auto sounds = All({sound.states[1]}, "sounds");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "shejian"), sounds.end()) << "effects are on";
    // Now the other way round, and a new run obeys both saved switches.
    PlayRun swap = Script(
        "wait 40\ntap-ui MainUI/n0\nwait 30\ntap-ui SetUI/AnimCom/music\nwait 2\n"
        "tap-ui SetUI/AnimCom/n2\nwait 2\nstate\n");
    ASSERT_EQ(swap.status, 0) << swap.err;
    EXPECT_EQ(swap.states[0]["saved"]["ActiveBgm"], 1);
    EXPECT_EQ(swap.states[0]["saved"]["ActiveSound"], -1);
    PlayRun next = Script("wait 40\ntap-ui MainUI/bg\nwait 60\ndrag 540 960 700 900 10\nwait 4\nstate\n");
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.states[0]["music"], "bgm_play");
    sounds = All(next.states, "sounds");
    for (const char* effect : {"Button", "lagong", "shejian"})
        EXPECT_EQ(std::find(sounds.begin(), sounds.end(), effect), sounds.end()) << effect;
}

TEST_F(Pause, TheVibrationSwitchIsSavedInVirabe) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/n0\nwait 30\nstate\ntap-ui SetUI/AnimCom/vibe\nwait 2\nstate\n"
        "tap-ui SetUI/AnimCom/n4\nwait 30\ntap-ui MainUI/n0\nwait 30\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.states[0]["saved"]["Virabe"], 0);
    EXPECT_EQ(r.states[1]["saved"]["Virabe"], 1);
    EXPECT_EQ(r.states[2]["saved"]["Virabe"], 1) << "kept when the window opens again";
    EXPECT_TRUE(r.states[0]["ui"].contains("SetUI/AnimCom/vibe"));
}

TEST_F(Pause, ThePrivacyButtonOpensThePrivacyTextAboveSettings) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/n0\nwait 30\ntap-ui SetUI/AnimCom/n19\nwait 30\nstate\n"
        "tap-ui PrivacyUI/AnimCom/close\nwait 30\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& open = r.states[0];
    ASSERT_TRUE(HasWindow(open, "PrivacyUI"));
    EXPECT_EQ(open["windows"].back(), "PrivacyUI");
    EXPECT_NE(open["texts"]["PrivacyUI/AnimCom/body"].get<std::string>().find("Nothing else leaves your phone."),
              std::string::npos);
    EXPECT_FALSE(HasWindow(r.states[1], "PrivacyUI"));
    EXPECT_TRUE(HasWindow(r.states[1], "SetUI"));
}

}  // namespace
}  // namespace e2e
