// The first interstitial comes after the level the ad settings name
// ("firstInterstitialLevel" in sdk.json); without it, after the first level,
// as it always did.

#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

class AdPacing : public ScriptTest {
protected:
    // Writes the save folder the game will start from, so it must be called before Script. An
    // empty `sdk` means no sdk.json at all, which is how the default pacing is tested. Each stream
    // is a temporary that closes at the end of its statement, so the files are complete by then.
    void Save(int level, const std::string& sdk) {
        const auto save = dir.path() / "save";
        std::filesystem::create_directories(save);
        std::ofstream(save / "settings.json") << R"({"format":"cupid-settings/1","values":{"Level":)" << level
                                              << R"(,"PropHintsSeen":"mirror,rope,switch,seesaw,crate,hinge"}})";
        if (!sdk.empty()) std::ofstream(save / "sdk.json") << sdk;
    }
    // Level `level`'s recorded solution, then Next on its card.
    static std::string SolveAndNext(int level) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.json", level);
        const json doc = json::parse(Slurp(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" / name));
        std::string s;
        for (const auto& shot : doc["solution"]) {
            const auto& d = shot["drag"];
            // One shot becomes "drag x1 y1 x2 y2 frames" followed by a wait. A recorded wait below
            // 60 is raised to 60, so 1 becomes 60 and 100 stays.
            s += "drag " + std::to_string(d[0].get<int>()) + " " + std::to_string(d[1].get<int>()) + " " +
                 std::to_string(d[2].get<int>()) + " " + std::to_string(d[3].get<int>()) + " " +
                 std::to_string(shot["frames"].get<int>()) + "\nwait " +
                 std::to_string(std::max(shot["wait"].get<int>(), 60)) + "\n";
        }
        // Ends in one state command, so every call adds exactly one entry to the run's states and
        // two calls in a row give states[0] and states[1].
        return s + "wait 400\ntap-ui WinUI/AnimCom/n2\nwait 30\nstate\n";
    }
    static int Interstitials(const json& state) {
        int n = 0;
        for (const auto& a : state["ads"]) n += a == "ShowInterstitialAd";
        return n;
    }
};

TEST_F(AdPacing, TheFirstInterstitialWaitsForTheNamedLevel) {
    Save(2, R"({"firstInterstitialLevel": 3})");
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\n" + SolveAndNext(2) + SolveAndNext(3));
    ASSERT_EQ(r.status, 0) << r.err;
    // Stops here if a state is missing, before the indexing below reads past the end.
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_EQ(r.states[0]["level"]["number"], 3);
    EXPECT_EQ(Interstitials(r.states[0]), 0) << "level 2 comes before the first interstitial";
    EXPECT_EQ(r.states[1]["saved"]["Level"], 4);
    EXPECT_EQ(Interstitials(r.states[1]), 1) << "level 3 is the first with one";
}

TEST_F(AdPacing, WithoutTheSettingTheFirstLevelAlreadyHasOne) {
    Save(1, "");
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\n" + SolveAndNext(1));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Interstitials(r.states[0]), 1);
}

}  // namespace
}  // namespace e2e
