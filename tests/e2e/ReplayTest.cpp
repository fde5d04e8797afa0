// A replay is a first play: the same drags after the round arrow, or on the
// level after a pass, end exactly as they do when the level is the first thing
// a fresh game plays.

#include <fstream>

#include "e2e/ScriptTest.h"

namespace {

using e2e::json;
using e2e::PlayRun;

// What a level's play decides: the level's counts, every animal, the archer and the arrows.
json PlayOf(const json& state) {
    return json{{"level", state["level"]}, {"animals", state["animals"]}, {"cupid", state["cupid"]},
                {"arrows", state["arrows"]}};
}

// Drags of a level's recorded solution, as script lines.
std::string SolutionOf(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.json", level);
    std::ifstream in(std::string(CUPID_SOURCE_DIR) + "/assets/Level/" + name);
    const json j = json::parse(in);
    std::string s;
    for (const auto& shot : j["solution"]) {
        const auto& d = shot["drag"];
        s += "drag " + std::to_string(d[0].get<int>()) + " " + std::to_string(d[1].get<int>()) + " " +
             std::to_string(d[2].get<int>()) + " " + std::to_string(d[3].get<int>()) + " " +
             std::to_string(shot["frames"].get<int>()) + "\nwait " + std::to_string(shot["wait"].get<int>()) + "\n";
    }
    return s;
}

struct ReplayCase {
    int level;
    const char* shots;  // a few shots that do something and do not pass the level
};

class Replay : public e2e::ScriptTest, public ::testing::WithParamInterface<ReplayCase> {
protected:
    void SaveLevel(int level) {
        std::filesystem::remove_all(dir.path() / "save");
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" << level << "}}";
    }
};

TEST_P(Replay, ARetryAndTheLevelAfterAPassPlayAsAFreshGame) {
    const ReplayCase& c = GetParam();
    const std::string play = std::string(c.shots) + "wait 240\nstate\n";
    const std::string start = "wait 40\ntap-ui MainUI/bg\nwait 130\n";

    SaveLevel(c.level);
    const PlayRun fresh = Script(start + play);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    ASSERT_EQ(fresh.states.size(), 1u);
    const json& first = fresh.states[0];
    ASSERT_EQ(first["level"]["number"], c.level);
    ASSERT_EQ(first["level"]["pairs"], 0) << "the shots must leave the level to be played again";

    // Played, then the round arrow, then the same drags: twice, so that the second
    // retry meets a world two attempts old.
    SaveLevel(c.level);
    const PlayRun retried = Script(start + play + "tap-ui GameUI/n38\nwait 130\n" + play +
                                   "tap-ui GameUI/n38\nwait 130\n" + play);
    ASSERT_EQ(retried.status, 0) << retried.err;
    ASSERT_EQ(retried.states.size(), 3u);
    EXPECT_EQ(PlayOf(retried.states[1]), PlayOf(first)) << "after a retry";
    EXPECT_EQ(PlayOf(retried.states[2]), PlayOf(first)) << "after a second retry";

    // The level before, passed by its solution; then next, and the interstitial closed once
    // it can be. The waits put the shots as many frames after the level's start as above.
    SaveLevel(c.level - 1);
    const PlayRun passed =
        Script(start + SolutionOf(c.level - 1) + "wait 600\ntap-ui WinUI/AnimCom/n2\nwait 124\ntap-ui AdUI/closeBtn\nwait 4\n" + play);
    ASSERT_EQ(passed.status, 0) << passed.err;
    ASSERT_EQ(passed.states.size(), 1u);
    EXPECT_EQ(PlayOf(passed.states[0]), PlayOf(first)) << "after passing level " << c.level - 1;
}

// Levels with a crate, a trapdoor, ropes, a seesaw and a two-pair floor plan.
INSTANTIATE_TEST_SUITE_P(Levels, Replay,
                         ::testing::Values(ReplayCase{4, "drag 540 960 1079 932 20\nwait 200\n"
                                                         "drag 540 960 900 800 20\nwait 100\n"},
                                           ReplayCase{7, "drag 540 960 931 875 20\nwait 60\n"
                                                         "drag 540 960 611 485 20\nwait 150\n"},
                                           ReplayCase{9, "drag 540 960 700 600 20\nwait 150\n"
                                                         "drag 540 960 900 700 20\nwait 150\n"},
                                           ReplayCase{15, "drag 540 960 665 687 20\nwait 150\n"
                                                          "drag 540 960 615 775 20\nwait 100\n"},
                                           ReplayCase{22, "drag 540 960 696 433 20\nwait 120\n"
                                                          "drag 540 960 940 660 20\nwait 120\n"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
