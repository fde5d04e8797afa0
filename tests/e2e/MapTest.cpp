// The level map from the menu: the 25 levels of a page with their best
// stars; any level reached can be played again, the saved progress stays the
// furthest level reached, and Next after a replay goes on to the level after
// it. Pictures go to $CUPID_UI_SHOTS (default /tmp/ui-shots)/map/<size>/.

#include <cstdlib>

#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

// Turns a level's recorded solution into script text that the tests splice between opening the
// level and reading the state after it. Each shot becomes two lines: drag [540, 960, 958, 916]
// with frames 20 and wait 60 gives "drag 540 960 958 916 20" and "wait 60". The document is const,
// so a lookup adds no default for a missing key: the file must hold "solution", and each shot its
// "drag", "frames" and "wait".
std::string SolveScript(int level) {
    char name[16];
    // Level files are zero-padded to three digits, so level 3 reads 003.json.
    std::snprintf(name, sizeof name, "%03d.json", level);
    const json doc = json::parse(Slurp(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" / name));
    std::string s;
    for (const auto& shot : doc["solution"]) {
        const auto& d = shot["drag"];
        s += "drag " + std::to_string(d[0].get<int>()) + " " + std::to_string(d[1].get<int>()) + " " +
             std::to_string(d[2].get<int>()) + " " + std::to_string(d[3].get<int>()) + " " +
             std::to_string(shot["frames"].get<int>()) + "\nwait " + std::to_string(shot["wait"].get<int>()) + "\n";
    }
    // The extra 400 frames let the level finish, so that the callers' next state line finds WinUI
    // open.
    return s + "wait 400\n";
}

class Map : public ScriptTest {
protected:
    // Writes the settings the next Script run starts from, so it must come before that run. The
    // text in more lands inside the "values" object after the last entry and must therefore begin
    // with a comma. The stream is a temporary, closed at the end of the statement, so the file is
    // complete before the program starts.
    void Save(int level, const std::string& more = "") {
        // An ofstream creates no folders, so the save folder has to exist first.
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" << level
            << R"(,"PropHintsSeen":"mirror,rope,switch,seesaw,crate,hinge")" << more << "}}";
    }
};

class MapSizes : public Map, public ::testing::WithParamInterface<const char*> {};

TEST_P(MapSizes, ShowsTheLevelsWithTheirBestStarsAndTheCellsFitTheScreen) {
    Save(6, R"(,"Stars1":3,"Stars2":2,"Stars3":1,"Stars4":3,"Stars5":2)");
    const std::string size = GetParam();
    // An empty CUPID_UI_SHOTS counts as unset. The size is part of the path, so the two screens
    // don't overwrite each other's map.png.
    const auto shots = [&] {
        const char* env = std::getenv("CUPID_UI_SHOTS");
        auto d = std::filesystem::path(env && *env ? env : "/tmp/ui-shots") / "map" / size;
        std::filesystem::create_directories(d);
        return d;
    }();
    PlayRun r = Script("wait 40\ntap-ui MainUI/map\nwait 40\nstate\nscreenshot " + (shots / "map.png").string() + "\n",
                       std::string("--size ") + size);
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.states[0];
    ASSERT_TRUE(HasWindow(s, "MapUI"));
    EXPECT_EQ(s["texts"]["MapUI/AnimCom/page"], "1 – 25");
    const auto& grid = s["ui"]["MapUI/AnimCom/grid"];
    const auto& panel = s["ui"]["MapUI/AnimCom"];
    // "1080x2400" splits at the x into w = 1080 and h = 2400. The rectangles below are x, y,
    // width, height, so index 0 plus index 2 is a right edge and 1 plus 3 a bottom edge.
    const double w = std::stod(size.substr(0, size.find('x'))), h = std::stod(size.substr(size.find('x') + 1));
    EXPECT_GE(panel[0].get<double>(), 0);
    EXPECT_LE(panel[0].get<double>() + panel[2].get<double>(), w);
    EXPECT_GE(panel[1].get<double>(), 0);
    EXPECT_LE(panel[1].get<double>() + panel[3].get<double>(), h);
    EXPECT_GE(grid[0].get<double>(), panel[0].get<double>());
    EXPECT_LE(grid[1].get<double>() + grid[3].get<double>(), panel[1].get<double>() + panel[3].get<double>());
    // The keys of "ui" are whole paths, not nested objects, and a button that isn't shown has no
    // key.
    EXPECT_FALSE(s["ui"].contains("MapUI/AnimCom/prev")) << "the first page has none before it";
    EXPECT_FALSE(s["ui"].contains("MapUI/AnimCom/next")) << "no page reached after it";
}

INSTANTIATE_TEST_SUITE_P(Screens, MapSizes, ::testing::Values("1080x2400", "1536x2048"));

TEST_F(Map, ReplayingLevelThreeKeepsTheSavedLevelAndNextGoesOnToFour) {
    Save(5);
    // The five states are taken after the tap on locked cell 9, in level 3, after its solution,
    // after Next with the advertisement closed, and after going home and pressing play.
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/map\nwait 40\ntap-ui MapUI/AnimCom/grid/c9\nwait 5\nstate\n"
        "tap-ui MapUI/AnimCom/grid/c3\nwait 60\nstate\n" +
        SolveScript(3) +
        "state\ntap-ui WinUI/AnimCom/n2\nwait 150\ntap-ui AdUI/closeBtn\nwait 30\nstate\n"
        "tap-ui GameUI/n37\nwait 30\ntap-ui SetUI/AnimCom/n3\nwait 30\ntap-ui MainUI/bg\nwait 60\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The checks below index up to states[4], so a short run must stop here.
    ASSERT_EQ(r.states.size(), 5u);
    // A locked level does nothing.
    EXPECT_TRUE(HasWindow(r.states[0], "MapUI"));
    EXPECT_FALSE(HasWindow(r.states[0], "GameUI"));
    // Level 3 plays, the saved level stays 5.
    const json& replay = r.states[1];
    EXPECT_FALSE(HasWindow(replay, "MapUI"));
    EXPECT_FALSE(HasWindow(replay, "MainUI"));
    EXPECT_EQ(replay["level"]["number"], 3);
    EXPECT_EQ(replay["level"]["id"], "3");
    EXPECT_EQ(replay["texts"]["GameUI/level"], "Level 3");
    const json& passed = r.states[2];
    ASSERT_TRUE(HasWindow(passed, "WinUI"));
    EXPECT_EQ(passed["saved"]["Level"], 5) << "a replay never moves the saved level";
    // The arrow count isn't what this test is about, so one star or more will do.
    EXPECT_GE(passed["saved"]["Stars"]["3"].get<int>(), 1) << "its stars are kept";
    // Next goes on to level 4, still below the furthest reached.
    EXPECT_EQ(r.states[3]["level"]["number"], 4);
    EXPECT_EQ(r.states[3]["saved"]["Level"], 5);
    // Home and play: the furthest level again.
    EXPECT_EQ(r.states[4]["level"]["number"], 5);
    // Play from the menu starts the saved level, not one picked on the map, so chosen is 0.
    EXPECT_EQ(r.states[4]["level"]["chosen"], 0);
}

TEST_F(Map, TheCardsMapButtonReturnsToTheMapWithoutAnAdvertisement) {
    Save(5);
    PlayRun r = Script("wait 40\ntap-ui MainUI/map\nwait 40\ntap-ui MapUI/AnimCom/grid/c1\nwait 60\n" + SolveScript(1) +
                       "state\ntap-ui WinUI/AnimCom/map\nwait 40\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(HasWindow(r.states[0], "WinUI"));
    const json& back = r.states[1];
    EXPECT_TRUE(HasWindow(back, "MainUI"));
    // JSON arrays compare element by element, so this also fixes the order of the windows and
    // rules out extra ones.
    EXPECT_EQ(back["windows"], json::parse(R"(["TouchUI","MainUI","MapUI","TipsUI"])"));
    EXPECT_FALSE(HasWindow(back, "WinUI"));
    // Only the state after the map button is passed, so advertisements listed in the earlier state
    // don't count.
    EXPECT_TRUE(All({back}, "ads").empty());
    EXPECT_EQ(back["saved"]["Level"], 5);
}

TEST_F(Map, LaterLevelsHaveAPageOfTheirOwn) {
    // With 25 levels to a page, level 31 falls on the second, 26 to 50, which is where the map
    // opens.
    Save(31);
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/map\nwait 40\nstate\ntap-ui MapUI/AnimCom/prev\nwait 5\nstate\n"
        "tap-ui MapUI/AnimCom/grid/c25\nwait 60\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.states[0]["texts"]["MapUI/AnimCom/page"], "26 – 50");
    EXPECT_EQ(r.states[1]["texts"]["MapUI/AnimCom/page"], "1 – 25");
    // Cell 25 is the last of the first page, so this catches a cell number that is off by one or
    // still counted from the second page.
    EXPECT_EQ(r.states[2]["level"]["number"], 25);
    EXPECT_EQ(r.states[2]["saved"]["Level"], 31);
}

}  // namespace
}  // namespace e2e
