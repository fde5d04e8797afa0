// The level checker: shots as drags, what a run records, and the verdicts on
// levels that leave out their needed props or carry broken tool members.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Check.h"
#include "LevelRun.h"
#include "TestEngine.h"
#include "app/Autoplay.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

/// The game's assets with a Level folder of our own.
class LevelAssets {
public:
    LevelAssets() {
        for (const auto& e : fs::directory_iterator(CUPID_ASSETS_DIR))
            if (e.path().filename() != "Level")
                fs::copy(e.path(), mDir.path() / e.path().filename(), fs::copy_options::recursive);
        fs::create_directories(mDir.path() / "Level");
    }
    /// Writes Level/<NNN>.json from a fixture level, with `change` applied.
    void Put(int number, const char* fixture, const std::function<void(json&)>& change = {}) {
        std::ifstream in(fs::path(CUPID_TEST_FIXTURES) / "levels" / fixture);
        json doc = json::parse(in);
        if (change) change(doc);
        char name[16];
        std::snprintf(name, sizeof name, "%03d.json", number);
        std::ofstream(mDir.path() / "Level" / name) << doc.dump(1);
    }
    const fs::path& path() const { return mDir.path(); }

private:
    testutil::TempDir mDir;
};

bool Mentions(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const auto& l : lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(LevelCheck, ShotsBecomeCentredDragsOfTheSolutionFormat) {
    struct Case {
        float angle, power;
    };
    for (const Case c : {Case{0, 300}, Case{90, 80}, Case{-135, 550}, Case{179, 412}, Case{33.3f, 271}}) {
        const levelcheck::Drag d = levelcheck::DragFor(c.angle, c.power, 10, 45);
        EXPECT_NEAR(levelcheck::AngleOf(d), c.angle, 0.3f) << c.angle;
        EXPECT_NEAR(levelcheck::PowerOf(d), c.power, 1.5f) << c.angle;  // whole pixels at both ends
        EXPECT_NEAR((d.x1 + d.x2) / 2.0, 540.0, 1.0);                   // centred on the reference screen
        EXPECT_NEAR((d.y1 + d.y2) / 2.0, 960.0, 1.0);
        EXPECT_EQ(d.frames, 10);
        EXPECT_EQ(d.wait, 45);
    }
    // Up is up: the solution format's y runs downward.
    const levelcheck::Drag up = levelcheck::DragFor(90, 200, 10, 0);
    EXPECT_LT(up.y2, up.y1);
    EXPECT_EQ(levelcheck::SolutionJson({up}), R"([{"drag":[540,1060,540,860],"frames":10,"wait":0}])");
}

TEST(LevelCheck, RecordedDragsKeepTheirPowerOnEveryScreen) {
    struct Case {
        int w, h;
        float scale;
    };
    for (const Case c :
         {Case{1080, 1920, 1}, Case{720, 1280, 720 / 1080.0f}, Case{1080, 2400, 1}, Case{1536, 2048, 2048 / 1920.0f}}) {
        const app::ScreenDrag d = app::ReferenceDragToScreen(300, 1300, 660, 1000, c.w, c.h, c.scale);
        // Where the press lands keeps its place on the screen...
        EXPECT_NEAR(d.fromX, 300.0f * c.w / 1080, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(d.fromY, 1300.0f * c.h / 1920, 1e-3f);  // origin top-left, as the script's
        // ...and the drag, divided by the UI scale as aiming measures it, is the recorded one.
        EXPECT_NEAR((d.toX - d.fromX) / c.scale, 360.0f, 1e-3f);
        EXPECT_NEAR((d.toY - d.fromY) / c.scale, -300.0f, 1e-3f);
    }
}

TEST(LevelCheck, ARunRecordsThePropsTouchedAndTheAnimalsHit) {
    LevelAssets assets;
    assets.Put(1, "rope.json");
    testutil::TempDir save;
    levelcheck::RunSpec cut;
    cut.level = 1;
    cut.shots = {levelcheck::DragFor(40, 500, 10, 30)};
    const levelcheck::RunResult r = levelcheck::Run(cut, save.path(), assets.path());
    ASSERT_TRUE(r.booted) << r.error;
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.target, 1);
    EXPECT_FLOAT_EQ(r.minDis, 80);
    EXPECT_FLOAT_EQ(r.maxDis, 550);
    EXPECT_TRUE(Mentions(r.touched, "Rope:Rope")) << levelcheck::SolutionJson(cut.shots);

    // The recorded solution passes, and the run stops at the pass.
    std::ifstream in(fs::path(CUPID_TEST_FIXTURES) / "levels" / "rope.json");
    const json doc = json::parse(in);
    levelcheck::RunSpec solved;
    solved.level = 1;
    for (const auto& s : doc["solution"])
        solved.shots.push_back({s["drag"][0], s["drag"][1], s["drag"][2], s["drag"][3], s["frames"], s["wait"]});
    const levelcheck::RunResult p = levelcheck::Run(solved, save.path(), assets.path());
    ASSERT_TRUE(p.booted) << p.error;
    EXPECT_TRUE(p.passed);
    EXPECT_EQ(p.pairs, 1);
    EXPECT_EQ(p.hit.size(), 2u);  // both lovers
    EXPECT_LE(p.shotsUsed, 3);
}

TEST(LevelCheck, LevelsThatPassWithoutTheirNeedsOrCarryBrokenMembersFail) {
    LevelAssets assets;
    // 1: two lovers in line, passed by one direct shot, but it claims to need a rope.
    assets.Put(1, "direct.json", [](json& d) { d["needs"] = {"Rope"}; });
    // 2: the same level, honest: it needs nothing.
    assets.Put(2, "direct.json");
    // 3: a prop kind that does not exist, and a par that is no number of shots.
    assets.Put(3, "direct.json", [](json& d) {
        d["needs"] = {"Wheel"};
        d["par"] = "two";
    });
    // 4: no solution.  5: a solution that misses.  6: no template at all.
    assets.Put(4, "direct.json", [](json& d) { d.erase("solution"); });
    assets.Put(5, "direct.json", [](json& d) { d["solution"][0]["drag"] = {300, 1300, 300, 900}; });

    levelcheck::CheckOptions o;
    o.levels = {1, 2, 3, 4, 5, 6};
    o.angles = 12;
    o.powers = 2;
    o.pairs = 6;
    o.triples = 0;
    o.targeted = 4;
    o.jobs = 2;
    o.otherSizes = false;
    o.progress = false;
    o.assetsDir = assets.path();
    const levelcheck::CheckReport r = levelcheck::RunCheck(o);
    ASSERT_EQ(r.levels.size(), 6u);
    const auto& l = r.levels;

    EXPECT_FALSE(l[0].ok());
    EXPECT_GE(l[0].passesWithoutNeeds, 1);  // the recorded solution itself, at least
    EXPECT_TRUE(Mentions(l[0].problems, "touched none of the needed Rope"));
    EXPECT_FALSE(l[0].withoutNeedsExample.empty());

    EXPECT_TRUE(l[1].ok()) << (l[1].problems.empty() ? "" : l[1].problems[0]);
    EXPECT_EQ(l[1].solutionBySize.at("1080x1920"), true);
    EXPECT_EQ(l[1].fewest, 1);
    EXPECT_EQ(l[1].solutionBabies, std::vector<std::string>{"13"});  // White_m and White_w's baby
    EXPECT_EQ(l[1].single.runs, 24);
    EXPECT_EQ(l[1].two.runs, 6);

    EXPECT_TRUE(Mentions(l[2].problems, "Wheel"));
    EXPECT_TRUE(Mentions(l[2].problems, "\"par\""));
    EXPECT_TRUE(Mentions(l[3].problems, "no recorded \"solution\""));
    EXPECT_TRUE(Mentions(l[4].problems, "does not pass on 1080x1920"));
    EXPECT_TRUE(Mentions(l[5].problems, "no level template"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.babiesGiven, std::vector<std::string>{"13"});
    EXPECT_EQ(r.babiesMissing.size(), 16u);  // of the 17 babies the pairing table makes

    // The report carries the verdicts and the chart draws them.
    const json report = json::parse(levelcheck::ReportJson(r));
    EXPECT_EQ(report["levels"][0]["ok"], false);
    EXPECT_EQ(report["levels"][1]["fewestShots"], 1);
    testutil::TempDir out;
    std::string error;
    ASSERT_TRUE(levelcheck::WriteChart(r, out.path() / "chart.png", error)) << error;
    EXPECT_GT(fs::file_size(out.path() / "chart.png"), 1000u);
}

TEST(LevelCheck, TheChartIsDrawnAgainFromAWrittenReport) {
    levelcheck::CheckReport r;
    for (int n = 1; n <= 25; ++n) {
        levelcheck::LevelReport l;
        l.number = n;
        l.background = n >= 14 ? "bg2" : "bg3";
        l.single = {864, 864 / (n * 4), 1};
        l.two = {2000, 2000 / (n * n), 2};
        l.three = {2000, 0, 0};
        l.fewest = n % 3 + 1;
        if (n == 8) l.problems.push_back("fails");
        r.levels.push_back(l);
    }
    levelcheck::CheckReport read;
    std::string error;
    ASSERT_TRUE(levelcheck::ReadReport(levelcheck::ReportJson(r), read, error)) << error;
    ASSERT_EQ(read.levels.size(), 25u);
    EXPECT_EQ(read.levels[7].ok(), false);
    EXPECT_EQ(read.levels[13].background, "bg2");
    EXPECT_EQ(read.levels[2].two.passes, 2000 / 9);
    EXPECT_EQ(read.levels[4].fewest, 3);
    testutil::TempDir out;
    ASSERT_TRUE(levelcheck::WriteChart(read, out.path() / "chart.png", error)) << error;
    EXPECT_FALSE(levelcheck::ReadReport("{\"levels\": 3}", read, error));
    EXPECT_FALSE(levelcheck::ReadReport("not json", read, error));
}

// A walking animal turning at a mirror is the level's doing: it shows as
// "Turn" and never counts as the player using the mirror.
TEST(LevelCheck, AnAnimalTurningAtAMirrorIsNoUseOfIt) {
    LevelAssets assets;
    assets.Put(1, "mirror_between.json", [](json& d) { d["needs"] = {"Reflector"}; });
    testutil::TempDir save;
    std::ifstream in(fs::path(CUPID_TEST_FIXTURES) / "levels" / "mirror_between.json");
    const json doc = json::parse(in);
    levelcheck::RunSpec solved;
    solved.level = 1;
    for (const auto& s : doc["solution"])
        solved.shots.push_back({s["drag"][0], s["drag"][1], s["drag"][2], s["drag"][3], s["frames"], s["wait"]});
    const levelcheck::RunResult r = levelcheck::Run(solved, save.path(), assets.path());
    ASSERT_TRUE(r.booted) << r.error;
    ASSERT_TRUE(r.passed);
    EXPECT_TRUE(Mentions(r.touched, "Turn:Mirror"));
    EXPECT_FALSE(Mentions(r.touched, "Reflector:"));

    levelcheck::CheckOptions o;
    o.levels = {1};
    o.angles = 4;
    o.powers = 1;
    o.pairs = o.triples = o.targeted = 0;
    o.jobs = 1;
    o.otherSizes = false;
    o.progress = false;
    o.assetsDir = assets.path();
    const levelcheck::CheckReport report = levelcheck::RunCheck(o);
    ASSERT_EQ(report.levels.size(), 1u);
    EXPECT_FALSE(report.levels[0].ok());
    EXPECT_GE(report.levels[0].passesWithoutNeeds, 1);
}
