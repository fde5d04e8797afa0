// The reward after the last kiss comes quickly: the success card within
// 2.5 s of the kiss, within 4 s of the last release on level 1, at once on a
// tap during the celebration; its buttons answer within 0.15 s of showing,
// and a double tap still starts one level. Timed from the state lines of
// real plays of the levels' recorded solutions.

#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A level's recorded solution as script lines, with a state line after every
// frame of the waits (and one right after each release).
std::string SolutionScript(int level, int extraFrames, const std::string& everyTen = "") {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.json", level);
    const json doc = json::parse(Slurp(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" / name));
    std::string s = "wait 40\ntap-ui MainUI/bg\nwait 60\n";
    const auto& shots = doc["solution"];
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const auto& d = shots[i]["drag"];
        s += "drag " + std::to_string(d[0].get<int>()) + " " + std::to_string(d[1].get<int>()) + " " +
             std::to_string(d[2].get<int>()) + " " + std::to_string(d[3].get<int>()) + " " +
             std::to_string(shots[i]["frames"].get<int>()) + "\nstate\n";
        const int wait = i + 1 == shots.size() ? extraFrames : shots[i]["wait"].get<int>();
        for (int f = 0; f < wait; ++f) {
            s += "wait 1\nstate\n";
            if (!everyTen.empty() && i + 1 == shots.size() && f % 10 == 9) s += everyTen + "\nstate\n";
        }
    }
    return s;
}

struct Moments {
    double lastRelease = -1, lastKiss = -1, card = -1;
    int cardFrame = -1;
};

Moments Measure(const std::vector<json>& states) {
    Moments m;
    for (const json& s : states) {
        const double t = s["time"].get<double>();
        bool card = false;
        for (const auto& w : s["windows"]) card = card || w == "WinUI";
        if (card) {
            if (m.card < 0) {
                m.card = t;
                m.cardFrame = s["frame"].get<int>();
            }
            continue;
        }
        for (const auto& snd : s["sounds"]) {
            if (snd == "shejian") m.lastRelease = t;
            if (snd == "kiss") m.lastKiss = t;
        }
    }
    return m;
}

class Reward : public ScriptTest {};

TEST_F(Reward, OnLevelOneTheCardComesWithinFourSecondsOfTheReleaseAndTwoAndAHalfOfTheKiss) {
    PlayRun r = Script(SolutionScript(1, 400));
    ASSERT_EQ(r.status, 0) << r.err;
    const Moments m = Measure(r.states);
    ASSERT_GT(m.lastRelease, 0);
    ASSERT_GT(m.lastKiss, m.lastRelease);
    ASSERT_GT(m.card, m.lastKiss) << "no success card";
    EXPECT_LE(m.card - m.lastRelease, 4.0 + kFrame);
    EXPECT_LE(m.card - m.lastKiss, 2.5 + kFrame);
    RecordProperty("release_to_card_s", std::to_string(m.card - m.lastRelease));
    RecordProperty("kiss_to_card_s", std::to_string(m.card - m.lastKiss));
}

// Levels whose last pair meets while an earlier pair's baby is still shown,
// or whose pairs need several shots.
class RewardLevels : public Reward, public ::testing::WithParamInterface<int> {};

TEST_P(RewardLevels, TheLastKissIsAtMostTwoAndAHalfSecondsFromTheCard) {
    std::filesystem::create_directories(dir.path() / "save");
    std::ofstream(dir.path() / "save" / "settings.json")
        << R"({"format":"cupid-settings/1","values":{"Level":)" << GetParam() << "}}";
    PlayRun r = Script(SolutionScript(GetParam(), 1200));
    ASSERT_EQ(r.status, 0) << r.err;
    const Moments m = Measure(r.states);
    ASSERT_GT(m.card, m.lastKiss) << "no success card";
    ASSERT_GT(m.lastKiss, 0);
    EXPECT_LE(m.card - m.lastKiss, 2.5 + kFrame);
}

INSTANTIATE_TEST_SUITE_P(Levels, RewardLevels, ::testing::Values(7, 10, 15));

TEST_F(Reward, ATapDuringTheCelebrationJumpsToTheCardAndKeepsTheBaby) {
    // A tap every ten frames after the last shot: those before the kiss aim
    // nothing (too short to fire); the first after it opens the card.
    PlayRun r = Script(SolutionScript(1, 400, "tap 540 600"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Moments m = Measure(r.states);
    ASSERT_GT(m.lastKiss, 0);
    ASSERT_GT(m.card, m.lastKiss);
    EXPECT_LE(m.card - m.lastKiss, 12 * kFrame) << "the tap after the kiss did not skip";
    const json& last = r.states.back();
    EXPECT_EQ(last["saved"]["Level"], 2);
    EXPECT_NE(last["saved"]["BabyList"].get<std::string>().find("\"13\""), std::string::npos)
        << "the skipped celebration's baby must still join the collection";
    EXPECT_EQ(last["level"]["arrows"], 1) << "the taps fired arrows";
}

TEST_F(Reward, TheCardsButtonsAnswerWithinAFewFramesOfShowingAndADoubleTapStartsOneLevel) {
    // First learn when the card opens; then tap Next nine frames (0.15 s)
    // after it, and Retry on the frame after that.
    PlayRun probe = Script(SolutionScript(1, 400));
    ASSERT_EQ(probe.status, 0) << probe.err;
    const Moments m = Measure(probe.states);
    ASSERT_GT(m.cardFrame, 0);
    std::filesystem::remove_all(dir.path() / "save");  // each play from a first start
    std::string s = "wait 40\ntap-ui MainUI/bg\nwait 60\ndrag 540 960 958 916 20\nstate\n";
    const int released = probe.states[0]["frame"].get<int>();
    s += "wait " + std::to_string(m.cardFrame - released + 8) + "\nstate\n";
    s += "tap-ui WinUI/AnimCom/n2\nstate\n";
    s += "wait 60\nstate\n";
    PlayRun r = Script(s);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    ASSERT_TRUE(HasWindow(r.states[1], "WinUI"));
    EXPECT_FALSE(HasWindow(r.states.back(), "WinUI")) << "Next did not answer 0.15 s after the card showed";
    EXPECT_EQ(r.states.back()["level"]["number"], 2);
    // Next, then Retry on the following frame: one level starts, one interstitial.
    s = "wait 40\ntap-ui MainUI/bg\nwait 60\ndrag 540 960 958 916 20\nstate\n";
    s += "wait " + std::to_string(m.cardFrame - released + 8) + "\n";
    s += "tap-ui WinUI/AnimCom/n2\ntap-ui WinUI/AnimCom/n7\nwait 60\nstate\n";
    std::filesystem::remove_all(dir.path() / "save");
    PlayRun twice = Script(s);
    ASSERT_EQ(twice.status, 0) << twice.err;
    const auto ads = All(twice.states, "ads");
    EXPECT_EQ(std::count(ads.begin(), ads.end(), "ShowInterstitialAd"), 1);
    EXPECT_EQ(twice.states.back()["level"]["number"], 2);
    const auto entered = All(twice.states, "analytics");
    EXPECT_EQ(std::count_if(entered.begin(), entered.end(),
                            [](const std::string& e) { return e == R"({"LevelId":"2","name":"Enter"})"; }),
              1)
        << "level 2 entered once: " << ::testing::PrintToString(entered);
}

}  // namespace
}  // namespace e2e
