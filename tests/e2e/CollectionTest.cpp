// The whole collection through the automation interface: the album counts
// the babies found in any stage and the ones still missing; after the 25th
// level a card says all of them are done, shows the family and plays on
// from level 1. Pictures go to $CUPID_UI_SHOTS (default /tmp/ui-shots)/collection/<size>/.

#include <cstdlib>

#include "app/Autoplay.h"
#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

// Each screen size gets a folder of its own, so runs at different sizes don't overwrite each
// other's pictures. An environment variable that is set but empty counts as unset.
std::filesystem::path CollectionShots(const std::string& size) {
    const char* env = std::getenv("CUPID_UI_SHOTS");
    auto dir = std::filesystem::path(env && *env ? env : "/tmp/ui-shots") / "collection" / size;
    std::filesystem::create_directories(dir);
    return dir;
}

// Level `level`'s recorded solution as script lines, its drags (recorded on the 1080 x 1920
// reference screen) placed on a screen of `size` as autoplay places them.
std::string Solve(int level, int tail, const std::string& size = "1080x1920") {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.json", level);
    const json doc = json::parse(Slurp(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" / name));
    int w = 1080, h = 1920;
    // The reference size set above stays in place if the text doesn't parse.
    std::sscanf(size.c_str(), "%dx%d", &w, &h);
    // The smaller of the two ratios decides the scale: 1080x2400 gives min(1, 1.25) = 1, and
    // 1536x2048 gives min(1.42, 1.07) = 1.07.
    const float ui = std::min(static_cast<float>(w) / 1080.0f, static_cast<float>(h) / 1920.0f);
    std::string s;
    const auto& shots = doc["solution"];
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const auto& d = shots[i]["drag"];
        const app::ScreenDrag on = app::ReferenceDragToScreen(d[0].get<float>(), d[1].get<float>(), d[2].get<float>(),
                                                    d[3].get<float>(), w, h, ui);
        // The script gets whole pixels. Rounding keeps the finger nearest to the computed place,
        // where a plain cast would turn 539.6 into 539.
        const auto px = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
        // The wait after the last shot is `tail` and not the recorded one, so the caller decides
        // how long the level has to finish and show its card.
        s += "drag " + px(on.fromX) + " " + px(on.fromY) + " " + px(on.toX) + " " + px(on.toY) + " " +
             std::to_string(shots[i]["frames"].get<int>()) + "\nwait " +
             std::to_string(i + 1 == shots.size() ? tail : shots[i]["wait"].get<int>()) + "\n";
    }
    return s;
}

// Eight babies found: four in stage 1, five in stage 3 (one of them twice).
constexpr const char* kHalfFull = R"({\"stageBabyFiles\":[{\"babyId\":[\"13\",\"14\",\"11\",\"12\"]},{\"babyId\":[]},)"
                                  R"({\"babyId\":[\"13\",\"16\",\"19\",\"22\",\"23\"]}]})";

class Collection : public ScriptTest {
protected:
    // The collection is JSON stored as text inside JSON, so its quotes carry backslashes in
    // kHalfFull and become plain quotes when the settings are parsed. Written without them,
    // settings.json would not parse.
    void Save(int level) {
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" << level << R"(,"BabyList":")" << kHalfFull
            << R"(","PropHintsSeen":"mirror,rope,switch,seesaw,crate,hinge"}})";
    }
};

// Collection supplies the save and the script runner, WithParamInterface the screen size from
// GetParam. Every TEST_P of this suite runs once per size.
class CollectionSizes : public Collection, public ::testing::WithParamInterface<const char*> {};

TEST_P(CollectionSizes, TheAlbumShowsAllSeventeenWithHowManyAreLeft) {
    Save(25);
    const std::string size = GetParam();
    PlayRun r = Script("wait 40\ntap-ui MainUI/n7\nwait 40\nstate\nscreenshot " +
                           (CollectionShots(size) / "album-half.png").string() + "\n",
                       std::string("--size ") + size);
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.states[0];
    EXPECT_EQ(s["texts"]["CollectUI/AnimCom/n5"], "All stages");
    // The nine recorded ids include 13 twice, so eight different babies are found and 17 - 8 = 9
    // are left.
    EXPECT_EQ(s["texts"]["CollectUI/AnimCom/n7"], "8 of 17 babies  ·  9 still to find");
    // The per-stage record is read, never rewritten.
    EXPECT_NE(s["saved"]["BabyList"].get<std::string>().find(R"({"babyId":[]})"), std::string::npos);
}

// Covers the TEST_P further down as well: GoogleTest combines tests and values when it registers
// them, whatever their order here.
INSTANTIATE_TEST_SUITE_P(Screens, CollectionSizes, ::testing::Values("1080x2400", "1536x2048"));

TEST_P(CollectionSizes, AfterLevelTwentyFiveACardSaysAllAreDoneThenPlayGoesOnFromLevelOne) {
    Save(25);
    const std::string size = GetParam();
    const auto shots = CollectionShots(size);
    // Solve has to get the same size as --size, or its drags would land where the reference screen
    // has them. The four state commands are taken on the win card, on the finish card, with the
    // album open and after playing on.
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\n" + Solve(25, 400, size) + "state\n" +
                           "tap-ui WinUI/AnimCom/n2\nwait 40\nstate\nscreenshot " + (shots / "finish.png").string() +
                           "\ntap-ui FinishUI/AnimCom/album\nwait 40\nstate\nscreenshot " +
                           (shots / "finish-album.png").string() +
                           "\ntap-ui CollectUI/AnimCom/n2\nwait 40\ntap-ui FinishUI/AnimCom/go\nwait 60\nstate\n",
                       std::string("--size ") + size);
    ASSERT_EQ(r.status, 0) << r.err << r.out.substr(0, 2000);
    ASSERT_EQ(r.states.size(), 4u);
    ASSERT_TRUE(HasWindow(r.states[0], "WinUI")) << "level 25 was not passed";
    // Progress keeps counting past the 25 levels. The saved 26 later plays as level id 1 while the
    // player still sees number 26.
    EXPECT_EQ(r.states[0]["saved"]["Level"], 26);
    const json& card = r.states[1];
    ASSERT_TRUE(HasWindow(card, "FinishUI"));
    EXPECT_FALSE(HasWindow(card, "GameUI")) << "no level starts under the card";
    EXPECT_EQ(card["texts"]["FinishUI/AnimCom/body"], "All 25 levels are done!\nThe love goes on from level 1.");
    const std::string count = card["texts"]["FinishUI/AnimCom/count"];
    // Only the ending is compared, which leaves the number of babies open.
    EXPECT_NE(count.find(" of 17 babies found"), std::string::npos) << count;
    EXPECT_TRUE(All({card}, "ads").empty()) << "the interstitial waits for Play on";
    // The album over the card.
    EXPECT_EQ(r.states[2]["windows"].back(), "CollectUI");
    // Play on: level 26 is the first level again, with its interstitial.
    const json& next = r.states[3];
    EXPECT_FALSE(HasWindow(next, "FinishUI"));
    EXPECT_TRUE(HasWindow(next, "GameUI"));
    EXPECT_EQ(next["level"]["id"], "1");
    EXPECT_EQ(next["level"]["number"], 26);
    EXPECT_EQ(next["texts"]["GameUI/level"], "Level 26");
    const auto ads = All({next}, "ads");
    EXPECT_EQ(std::count(ads.begin(), ads.end(), "ShowInterstitialAd"), 1);
}

TEST_F(Collection, OtherLevelsGoStraightOnAndRetryOnTheLastGetsNoCard) {
    Save(24);
    // The advertisement that follows level 24 has to be closed before level 25 can be solved.
    // Level 25 then ends with the button n7, the retry, where the test above taps n2 to go on.
    PlayRun r =
        Script("wait 40\ntap-ui MainUI/bg\nwait 60\n" + Solve(24, 400) + "tap-ui WinUI/AnimCom/n2\nwait 150\n" +
               "state\ntap-ui AdUI/closeBtn\nwait 60\n" + Solve(25, 400) + "tap-ui WinUI/AnimCom/n7\nwait 40\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(HasWindow(r.states[0], "FinishUI"));
    EXPECT_EQ(r.states[0]["level"]["number"], 25);
    EXPECT_FALSE(HasWindow(r.states[1], "FinishUI"));
    EXPECT_EQ(r.states[1]["level"]["number"], 25) << "retry plays the 25th again";
}

}  // namespace
}  // namespace e2e
