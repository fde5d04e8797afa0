// A level that can no longer be finished says so: a lover lost in a chasm, or
// two pairs on floors that never meet, bring the fail window within a few
// seconds, the footsteps stop, and the window's restart plays the level afresh
// while continue goes back to it. A pair held up by something still left to
// shoot that could reach it is no dead end; a prop far away from the pair, a
// cut rope's pieces falling out of the world or kicked about by the lovers'
// hops, hold nothing back.

#include <fstream>

#include "e2e/ScriptTest.h"

namespace {

using e2e::json;
using e2e::PlayRun;

constexpr int kPoll = 10;  // frames between state lines

class DeadEnd : public e2e::ScriptTest {
protected:
    /// The game's assets with a fixture level (tests/fixtures/levels/NAME.json) as level 1, for --assets.
    std::string WithLevel(const std::string& name) {
        const auto assets = dir.path() / ("assets-" + name);
        if (!std::filesystem::exists(assets)) {
            std::filesystem::copy(CUPID_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
            std::filesystem::copy_file(std::string(CUPID_TEST_FIXTURES) + "/levels/" + name + ".json",
                                       assets / "Level" / "001.json",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return "--assets '" + assets.string() + "'";
    }
    /// The walled-apart lovers as level 1.
    std::string WalledApart() { return WithLevel("walled"); }
    void SaveLevel(int level) {
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" << level << "}}";
    }
    /// The level started, the drags played, then a state line every kPoll frames for `frames`.
    static std::string Play(const std::string& drags, int frames) {
        std::string s = "wait 40\ntap-ui MainUI/bg\nwait 130\n" + drags;
        for (int i = 0; i < frames / kPoll; ++i) s += "state\nwait " + std::to_string(kPoll) + "\n";
        return s;
    }
    static int FirstWith(const std::vector<json>& states, const std::function<bool(const json&)>& pred) {
        for (std::size_t i = 0; i < states.size(); ++i)
            if (pred(states[i])) return static_cast<int>(i);
        return -1;
    }
    static bool AnyLost(const json& s) {
        for (const auto& a : s["animals"])
            if (a.value("lost", false)) return true;
        return false;
    }
};

// Level 19: the man and the lady hit, the drawbridge left standing: he walks into the chasm.
const char* const kIntoTheChasm =
    "drag 392 934 688 986 20\nwait 100\n"   // flat, into the man only
    "drag 480 1124 600 796 20\nwait 1\n";   // a lob over the drawbridge onto the lady
// A level of two lovers either side of a wall too tall to jump: flat into him, a lob onto her.
const char* const kWalledApart =
    "drag 390 960 690 960 20\nwait 100\n"
    "drag 483 1125 597 795 20\nwait 1\n";

TEST_F(DeadEnd, ALoverLostInAChasmBringsTheFailWindowAndTheFootstepsStop) {
    SaveLevel(19);
    const PlayRun r = Script(Play(kIntoTheChasm, 900));
    ASSERT_EQ(r.status, 0) << r.err;
    const int lost = FirstWith(r.states, AnyLost);
    ASSERT_GE(lost, 0) << "nobody fell";
    const int failed = FirstWith(r.states, [](const json& s) { return HasWindow(s, "FailUI"); });
    ASSERT_GE(failed, lost) << "no fail window";
    EXPECT_LE((failed - lost) * kPoll, 180) << "announced within 3 s of the fall";
    EXPECT_TRUE(Logged(r.states, "GameControl: level 19 cannot be finished (lost)"));
    EXPECT_TRUE(Logged(r.states, "fell out of the level"));
    // From a second after the announcement, nobody walks: no footsteps, nobody goes
    // anywhere (the lovesick still rock on the spot).
    const int settled = failed + 60 / kPoll;
    ASSERT_LT(settled + 1, static_cast<int>(r.states.size()));
    for (std::size_t i = settled; i < r.states.size(); ++i) {
        for (const auto& snd : r.states[i]["sounds"]) EXPECT_NE(snd, "run") << "state " << i;
        const json& now = r.states[i]["animals"];
        const json& then = r.states[settled]["animals"];
        ASSERT_EQ(now.size(), then.size());
        for (std::size_t k = 0; k < now.size(); ++k)
            EXPECT_NEAR(now[k]["x"].get<double>(), then[k]["x"].get<double>(), 0.05) << now[k]["name"] << " state " << i;
    }
    // The announcement comes once.
    int sad = 0;
    for (const auto& s : r.states)
        for (const auto& snd : s["sounds"]) sad += snd == "lose1" ? 1 : 0;
    EXPECT_EQ(sad, 1);
}

TEST_F(DeadEnd, LoversWhoCanNeverReachEachOtherBringTheFailWindow) {
    SaveLevel(1);
    const PlayRun r = Script(Play(kWalledApart, 720), WalledApart());
    ASSERT_EQ(r.status, 0) << r.err;
    const int hit = FirstWith(r.states, [](const json& s) { return s["animals"][1]["state"] == "Match"; });
    ASSERT_GE(hit, 0) << "both hit";
    const int failed = FirstWith(r.states, [](const json& s) { return HasWindow(s, "FailUI"); });
    ASSERT_GE(failed, 0) << "no fail window";
    // Once they stand at the wall, five seconds without coming nearer while nothing else
    // moves, and it is said: no sooner, and within about 3 s of walking there.
    EXPECT_GE((failed - hit) * kPoll, 300);
    EXPECT_LE((failed - hit) * kPoll, 480);
    EXPECT_TRUE(Logged(r.states, "GameControl: level 1 cannot be finished (stuck)"));
    EXPECT_EQ(r.states[failed]["level"]["pairs"], 0);
}

TEST_F(DeadEnd, RestartPlaysTheLevelAfreshAndContinueGoesBackToIt) {
    SaveLevel(1);
    std::string s = Play(kWalledApart, 720);
    s += "tap-ui FailUI/AnimCom/n4\nwait 60\nstate\n";  // continue
    s += "wait 600\nstate\n";                           // no second window without a new shot
    s += "drag 390 960 690 960 20\nwait 480\nstate\n";  // a new shot: looked at again
    PlayRun r = Script(s, WalledApart());
    ASSERT_EQ(r.status, 0) << r.err;
    const json& back = r.states[r.states.size() - 3];
    EXPECT_FALSE(HasWindow(back, "FailUI"));
    EXPECT_TRUE(HasWindow(back, "GameUI"));
    int matched = 0;
    for (const auto& a : back["animals"]) matched += a["state"] == "Match" ? 1 : 0;
    EXPECT_EQ(matched, 2) << "the level stands as it was";
    EXPECT_FALSE(HasWindow(r.states[r.states.size() - 2], "FailUI"));
    EXPECT_TRUE(HasWindow(r.states.back(), "FailUI")) << "still no way through, said again";

    SaveLevel(19);
    r = Script(Play(kIntoTheChasm, 600) + "tap-ui FailUI/AnimCom/n7\nwait 130\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& fresh = r.states.back();
    EXPECT_FALSE(HasWindow(fresh, "FailUI"));
    EXPECT_TRUE(HasWindow(fresh, "GameUI"));
    EXPECT_EQ(fresh["level"]["number"], 19);
    EXPECT_EQ(fresh["level"]["arrows"], 0);
    EXPECT_TRUE(fresh["arrows"].empty());
    EXPECT_FALSE(AnyLost(fresh));
    for (const auto& a : fresh["animals"]) EXPECT_EQ(a["state"], "Normal");
}

// Lovers walled apart, and each time something left that the watch must weigh:
// a crate on an uncut rope far off to the left (it can reach neither), or the
// two-couple level 15 after its rope is cut, where the orc on the balcony and
// the dog on the meadow are in love with each other (floors that never meet),
// the rope's pieces fall out of the world and the dog hops on the loose ones.
struct StuckCase {
    const char* name;
    const char* fixture;  // a level of tests/fixtures/levels as level 1, or null
    int level;
    const char* drags;
};

class StuckWithSomethingLeft : public DeadEnd, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckWithSomethingLeft, BringsTheFailWindow) {
    const StuckCase& c = GetParam();
    SaveLevel(c.level);
    const PlayRun r = Script(Play(c.drags, 900), c.fixture ? WithLevel(c.fixture) : "");
    ASSERT_EQ(r.status, 0) << r.err;
    // The last of the pair hit, then five seconds without coming nearer once they stand still.
    int hit = -1;
    for (std::size_t i = 0; i < r.states.size() && hit < 0; ++i) {
        int inLove = 0;
        for (const auto& a : r.states[i]["animals"]) inLove += a["state"] == "Match" ? 1 : 0;
        if (inLove >= 2) hit = static_cast<int>(i);
    }
    ASSERT_GE(hit, 0) << "a pair in love";
    const int failed = FirstWith(r.states, [](const json& s) { return HasWindow(s, "FailUI"); });
    ASSERT_GE(failed, 0) << "no fail window";
    EXPECT_GE((failed - hit) * kPoll, 300);
    EXPECT_LE((failed - hit) * kPoll, 720);
    EXPECT_TRUE(Logged(r.states, "cannot be finished (stuck)"));
    EXPECT_EQ(r.states[failed]["level"]["pairs"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StuckWithSomethingLeft,
    ::testing::Values(StuckCase{"AFarRope", "walled_far_rope", 1, kWalledApart},
                      StuckCase{"ACutRopesPieces", nullptr, 15,
                                "drag 511 1126 569 794 10\nwait 180\n"  // the rope: the crate falls
                                "drag 525 1085 555 835 10\nwait 30\n"   // the orc on the balcony
                                "drag 359 1084 721 836 10\nwait 1\n"}),  // the dog on the meadow
    [](const ::testing::TestParamInfo<StuckCase>& i) { return std::string(i.param.name); });

// Lovers walled apart; far off to the left a stone hangs over a seesaw that
// launches her. The stone is nowhere near them, but the seesaw it fires
// reaches her: no window however long they wait, and cutting the stone down
// flings her over the wall to him.
TEST_F(DeadEnd, AStoneThatLaunchesALoverFromAfarIsNoDeadEnd) {
    SaveLevel(1);
    const PlayRun r = Script(Play("drag 392 986 688 934 10\nwait 100\n"   // him
                                  "drag 466 1119 614 801 10\nwait 1\n",  // her
                                  720) +
                                 "drag 492 1231 588 689 10\nwait 300\nstate\n",  // the stone's rope
                             WithLevel("walled_catapult"));
    ASSERT_EQ(r.status, 0) << r.err;
    int inLove = 0;
    for (const auto& a : r.states[r.states.size() - 2]["animals"]) inLove += a["state"] == "Match" ? 1 : 0;
    EXPECT_EQ(inLove, 2) << "both hit, and stuck at the wall";
    for (const auto& s : r.states) EXPECT_FALSE(HasWindow(s, "FailUI"));
    EXPECT_EQ(r.states.back()["level"]["pairs"], 1) << "the seesaw flings her over";
}

// Level 9: both lovers hit, the crate between them; the stone's rope is still uncut.
TEST_F(DeadEnd, APairHeldUpByWhatIsLeftToShootIsNoDeadEnd) {
    SaveLevel(9);
    const PlayRun r = Script(Play("drag 540 960 940 946 20\nwait 60\ndrag 540 960 637 623 20\nwait 1\n", 720) +
                             "drag 437 1171 643 749 20\nwait 600\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& s : r.states) EXPECT_FALSE(HasWindow(s, "FailUI"));
    EXPECT_EQ(r.states.back()["level"]["pairs"], 1) << "and the stone still frees them";
}

}  // namespace
