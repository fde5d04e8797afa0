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
    o.refine = 0;
    o.replays = 0;
    o.beamWidth = 0;
    o.jobs = 2;
    o.otherSizes = false;
    o.progress = false;
    o.assetsDir = assets.path();
    const levelcheck::CheckReport r = levelcheck::RunCheck(o);
    ASSERT_EQ(r.levels.size(), 6u);
    const auto& l = r.levels;

    EXPECT_FALSE(l[0].ok());
    EXPECT_GE(l[0].passesWithoutNeeds, 1);  // the recorded solution itself, at least
    EXPECT_TRUE(Mentions(l[0].problems, "skipped a needed prop (Rope)"));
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
    o.pairs = o.triples = o.targeted = o.refine = o.replays = o.beamWidth = 0;
    o.jobs = 1;
    o.otherSizes = false;
    o.progress = false;
    o.assetsDir = assets.path();
    const levelcheck::CheckReport report = levelcheck::RunCheck(o);
    ASSERT_EQ(report.levels.size(), 1u);
    EXPECT_FALSE(report.levels[0].ok());
    EXPECT_GE(report.levels[0].passesWithoutNeeds, 1);
}

namespace {

/// A check with nothing but what a test turns on.
levelcheck::CheckOptions Bare(const fs::path& assets, std::vector<int> levels) {
    levelcheck::CheckOptions o;
    o.levels = std::move(levels);
    o.angles = 4;
    o.powers = 1;
    o.pairs = o.triples = o.targeted = o.refine = o.replays = o.beamWidth = 0;
    o.fullWindows = false;
    o.jobs = 2;
    o.otherSizes = false;
    o.progress = false;
    o.assetsDir = assets;
    return o;
}

std::vector<levelcheck::Drag> SolutionOf(const char* fixture) {
    std::ifstream in(fs::path(CUPID_TEST_FIXTURES) / "levels" / fixture);
    const json doc = json::parse(in);
    std::vector<levelcheck::Drag> shots;
    std::string error;
    EXPECT_TRUE(levelcheck::ParseSolution(doc["solution"].dump(), shots, error)) << error;
    return shots;
}

}  // namespace

// "needs" lists props a pass must all use, or sets of which a pass must use one whole.
TEST(LevelCheck, APassUsesEveryNeededPropOrEveryPropOfOneSet) {
    using Sets = std::vector<std::vector<std::string>>;
    struct Case {
        Sets needs;
        std::vector<std::string> touched;
        bool uses;
    };
    const std::vector<std::string> ropeAndFloor = {"Floor:Ground", "Rope:Rope"};
    for (const Case& c :
         {Case{{}, {}, true}, Case{{{"Rope"}}, ropeAndFloor, true}, Case{{{"Rope", "Box"}}, ropeAndFloor, false},
          Case{{{"Rope", "Floor"}}, ropeAndFloor, true}, Case{{{"Box"}, {"Rope", "Floor"}}, ropeAndFloor, true},
          Case{{{"Box"}, {"Rope", "Stone"}}, ropeAndFloor, false}, Case{{{"Rope"}}, {"Turn:Rope"}, false}})
        EXPECT_EQ(levelcheck::UsesNeeds(c.needs, c.touched), c.uses) << ::testing::PrintToString(c.needs);

    LevelAssets assets;
    // The direct shot only sticks in the floor.
    assets.Put(1, "direct.json", [](json& d) { d["needs"] = {"Floor", "Rope"}; });
    assets.Put(2, "direct.json", [](json& d) { d["needs"] = json::parse(R"([["Rope"], ["Floor"]])"); });
    // Kinds of one list and lists mixed are no "needs".
    assets.Put(3, "direct.json", [](json& d) { d["needs"] = json::parse(R"([["Rope"], "Floor"])"); });
    const levelcheck::CheckReport r = levelcheck::RunCheck(Bare(assets.path(), {1, 2, 3}));
    ASSERT_EQ(r.levels.size(), 3u);
    EXPECT_TRUE(Mentions(r.levels[0].problems, "skipped a needed prop (Floor and Rope)"));
    // Alternatives: the pass must use the rope, or the floor (this one meets
    // before the arrow reaches the floor, so it uses neither).
    EXPECT_EQ(r.levels[1].needSets.size(), 2u);
    EXPECT_TRUE(Mentions(r.levels[1].problems, "skipped a needed prop (Rope, or Floor)"));
    EXPECT_TRUE(Mentions(r.levels[2].problems, "mixes prop kinds and lists"));
}

// A recorded shot that does nothing, a par the search beats, and a
// solution longer than par all fail; each shot's window is measured.
TEST(LevelCheck, TheBeamFindsAPassInFewerShotsThanParAndIdleShotsAreFound) {
    LevelAssets assets;
    assets.Put(1, "mirror_between.json", [](json& d) {
        d["par"] = 3;
        // A first shot straight down into the floor before the two that pass.
        d["solution"].insert(d["solution"].begin(),
                             json::parse(R"({"drag": [540, 960, 540, 1300], "frames": 10, "wait": 30})"));
    });
    levelcheck::CheckOptions o = Bare(assets.path(), {1});
    o.angles = 24;
    o.powers = 4;
    o.refine = 4;
    o.refineRounds = 1;
    o.beamWidth = 4;
    o.beamBranch = 64;
    o.fullWindows = true;
    const levelcheck::CheckReport r = levelcheck::RunCheck(o);
    ASSERT_EQ(r.levels.size(), 1u);
    const levelcheck::LevelReport& l = r.levels[0];
    EXPECT_EQ(l.single.passes, 0);  // no single shot of the coarse grid passes
    EXPECT_GT(l.beam.passes, 0);
    EXPECT_EQ(l.beam.fewest, 2);
    EXPECT_EQ(l.beamDepth, 2);  // it stops at the depth where something passed
    EXPECT_GT(l.effort.at("beam"), 64);
    EXPECT_TRUE(Mentions(l.problems, "\"par\" is 3 but 2 shot(s) pass")) << ::testing::PrintToString(l.problems);
    ASSERT_EQ(l.windows.size(), 3u);
    EXPECT_TRUE(l.windows[0].idle);
    EXPECT_FALSE(l.windows[1].idle);
    EXPECT_FALSE(l.windows[2].idle);
    EXPECT_TRUE(Mentions(l.problems, "recorded shot 1 is idle"));
    // Both lovers' shots have room: at least the half degree and ten pixels each way.
    for (int i : {1, 2}) {
        EXPECT_TRUE(l.windows[i].Wide()) << "shot " << i + 1 << ": -" << l.windows[i].angleMinus << "/+"
                                         << l.windows[i].anglePlus << " deg, -" << l.windows[i].powerMinus << "/+"
                                         << l.windows[i].powerPlus << " px";
        EXPECT_GE(l.windows[i].anglePlus, 1.0f);
    }
    const json report = json::parse(levelcheck::ReportJson(r));
    EXPECT_EQ(report["levels"][0]["solution"]["shotWindows"][0]["idle"], true);
    EXPECT_EQ(report["levels"][0]["beam"]["fewestShots"], 2);
    EXPECT_GT(report["levels"][0]["effort"]["total"], 100);
    // What done asks, point by point: the search's effort, par beaten, the idle
    // shot's window; the game gives its 3 stars (3 shots at par 3).
    const json& done = report["levels"][0]["done"];
    EXPECT_EQ(done["searchRuns"], report["levels"][0]["effort"]["total"]);
    EXPECT_EQ(done["parIsFewest"], false);
    EXPECT_EQ(done["everyShotWide"], false);
    EXPECT_EQ(done["threeStars"], true);
    EXPECT_EQ(done["all"], false);
    EXPECT_EQ(l.solutionStars, 3);

    // A solution that takes more shots than par earns fewer than 3 stars: the
    // game's own count, 2 for two shots at par 1.
    LevelAssets again;
    again.Put(1, "mirror_between.json", [](json& d) { d["par"] = 1; });
    const levelcheck::CheckReport longer = levelcheck::RunCheck(Bare(again.path(), {1}));
    EXPECT_EQ(longer.levels.at(0).solutionStars, 2);
    EXPECT_TRUE(Mentions(longer.levels.at(0).problems, "more than \"par\" 1: it earns 2 stars, not 3"));
    EXPECT_EQ(json::parse(levelcheck::ReportJson(longer))["levels"][0]["done"]["threeStars"], false);
}

// The same shots after the round arrow, or on the level after a pass of the
// one before, end exactly as from a fresh start.
TEST(LevelCheck, AReplayAndTheLevelAfterAPassEndAsAFreshStart) {
    LevelAssets assets;
    assets.Put(1, "direct.json");
    assets.Put(2, "mirror_between.json");
    testutil::TempDir save;
    // One lover hit: the level is left to be played again.
    levelcheck::RunSpec spec;
    spec.level = 2;
    spec.shots = {SolutionOf("mirror_between.json").front()};
    const levelcheck::RunResult fresh = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(fresh.booted) << fresh.error;
    EXPECT_EQ(fresh.hit.size(), 1u);
    spec.start = levelcheck::Start::Retry;
    const levelcheck::RunResult retried = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(retried.booted) << retried.error;
    EXPECT_EQ(retried.digest, fresh.digest);
    spec.start = levelcheck::Start::AfterPass;
    spec.previousShots = levelcheck::PreviousSolution(2, assets.path());
    ASSERT_FALSE(spec.previousShots.empty());
    const levelcheck::RunResult after = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(after.booted) << after.error;
    EXPECT_EQ(after.digest, fresh.digest);

    // The check plays each solution both ways, and search runs again.
    levelcheck::CheckOptions o = Bare(assets.path(), {2});
    o.angles = 12;
    o.replays = 4;
    const levelcheck::CheckReport r = levelcheck::RunCheck(o);
    const levelcheck::LevelReport& l = r.levels.at(0);
    EXPECT_EQ(l.solutionByStart.at("retry"), true);
    EXPECT_EQ(l.solutionByStart.at("afterPass"), true);
    EXPECT_GT(l.replayRuns, 0);
    EXPECT_EQ(l.replayMismatches, 0) << l.replayWhat;
}

// Lovers that walk into a pit: below the world, or standing in it for good.
// Either the game says the level cannot be finished, or the check fails it.
TEST(LevelCheck, LoversLostInAPitAreADeadEndTheGameMustAnnounce) {
    LevelAssets assets;
    assets.Put(1, "pit.json", [](json& d) {
        d["solution"] = json::parse(R"([{"drag": [300, 1300, 860, 1230], "frames": 24, "wait": 30}])");
    });
    testutil::TempDir save;
    levelcheck::RunSpec spec;
    spec.level = 1;
    std::string error;
    ASSERT_TRUE(
        levelcheck::ParseSolution(R"([{"drag": [300, 1300, 860, 1230], "frames": 24, "wait": 30}])", spec.shots, error))
        << error;
    const levelcheck::RunResult r = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(r.booted) << r.error;
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.hit.size(), 2u);
    EXPECT_EQ(r.inLove, 2);
    EXPECT_TRUE(!r.lost.empty() || r.stuck || r.announced) << r.digest;
    EXPECT_EQ(r.SilentDeadEnd(), !r.announced);
    EXPECT_LT(r.frames, 60 * 20);  // a stuck pair ends the run long before its limit

    levelcheck::CheckOptions o = Bare(assets.path(), {1});
    o.angles = 1;  // straight left, into the cupid's own side: nothing happens
    const levelcheck::CheckReport report = levelcheck::RunCheck(o);
    const levelcheck::LevelReport& l = report.levels.at(0);
    // The recorded "solution" fails; the world faults are those of search runs only.
    EXPECT_TRUE(Mentions(l.problems, "does not pass on 1080x1920"));
    levelcheck::CheckOptions withRuns = o;
    withRuns.angles = 72;
    withRuns.powers = 3;
    const levelcheck::LevelReport searched = levelcheck::RunCheck(withRuns).levels.at(0);
    if (searched.silentDeadEnd.runs > 0) {
        EXPECT_TRUE(Mentions(searched.problems, "dead end the game did not announce"));
        withRuns.warnOnly = {"world"};
        const levelcheck::LevelReport warned = levelcheck::RunCheck(withRuns).levels.at(0);
        EXPECT_FALSE(Mentions(warned.problems, "dead end the game did not announce"));
        EXPECT_TRUE(Mentions(warned.warnings, "dead end the game did not announce"));
    } else {
        EXPECT_FALSE(Mentions(searched.problems, "dead end"));
    }
}

// Lovers walled apart get the fail window; a run told to may take its
// "continue", back to the level as it stands, and fire on, as a player may
// (the check plays on past the window to find windows that came too soon).
TEST(LevelCheck, ARunMayGoOnPastTheFailWindow) {
    LevelAssets assets;
    assets.Put(1, "walled.json");
    testutil::TempDir save;
    levelcheck::RunSpec spec;
    spec.level = 1;
    std::string error;
    ASSERT_TRUE(levelcheck::ParseSolution(R"([{"drag": [390, 960, 690, 960], "frames": 20, "wait": 100},
                                              {"drag": [483, 1125, 597, 795], "frames": 20, "wait": 1200},
                                              {"drag": [390, 960, 690, 960], "frames": 20, "wait": 30}])",
                                          spec.shots, error))
        << error;
    const levelcheck::RunResult stopped = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(stopped.booted) << stopped.error;
    EXPECT_TRUE(stopped.announced);
    EXPECT_EQ(stopped.shotsUsed, 2) << "the run ends at the window";
    EXPECT_EQ(stopped.continued, 0);
    spec.continueAfterFail = true;
    const levelcheck::RunResult onwards = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(onwards.booted) << onwards.error;
    EXPECT_EQ(onwards.continued, 1);
    EXPECT_EQ(onwards.shotsUsed, 3);
    EXPECT_FALSE(onwards.passed);
    EXPECT_GT(onwards.frames, stopped.frames);
}

// Centring moves a recorded shot that sits near the edge of what passes
// into the middle, and the solution still passes.
TEST(LevelCheck, CentringMovesARecordedShotIntoTheMiddleOfItsWindow) {
    LevelAssets assets;
    assets.Put(1, "direct.json", [](json& d) {
        // The flat shot through both lovers, tilted toward the edge of its window.
        d["solution"] =
            json::parse(levelcheck::SolutionJson({levelcheck::Nudged({300, 1300, 860, 1230, 24, 30}, 2.0f, 0.0f)}));
    });
    levelcheck::CheckOptions o = Bare(assets.path(), {1});
    std::vector<float> margin;
    const std::vector<levelcheck::Drag> centred = levelcheck::CentreSolution(1, o, 1, margin);
    ASSERT_EQ(centred.size(), 1u);
    ASSERT_EQ(margin.size(), 1u);
    EXPECT_GT(margin[0], 1.0f);
    EXPECT_EQ(centred[0].x2, std::round(centred[0].x2));  // whole pixels, as the templates keep them
    testutil::TempDir save;
    levelcheck::RunSpec spec;
    spec.level = 1;
    spec.shots = centred;
    const levelcheck::RunResult r = levelcheck::Run(spec, save.path(), assets.path());
    ASSERT_TRUE(r.booted) << r.error;
    EXPECT_TRUE(r.passed) << levelcheck::SolutionJson(centred);
    EXPECT_TRUE(levelcheck::CentreSolution(9, o, 1, margin).empty());  // its template is missing
}
