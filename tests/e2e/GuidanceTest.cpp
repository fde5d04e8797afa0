// What tells a player where they are and what to do: the level number, the
// goal line at a level's start, and the one-time hints of new props, played
// through the automation interface. Pictures go to $CUPID_UI_SHOTS (default
// /tmp/ui-shots)/guidance/<size>/ for a look by eye.

#include <cstdlib>

#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool Overlaps(const Rect& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
};

Rect RectOf(const json& state, const std::string& path) {
    const json& r = state["ui"][path];
    return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

std::filesystem::path Shots(const std::string& size) {
    const char* env = std::getenv("CUPID_UI_SHOTS");
    auto dir = std::filesystem::path(env && *env ? env : "/tmp/ui-shots") / "guidance" / size;
    std::filesystem::create_directories(dir);
    return dir;
}

class Guidance : public ScriptTest {
protected:
    void SaveLevel(int level, const std::string& more = "") {
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" << level << more << "}}";
    }
};

struct SizeCase {
    int w, h;
};

class GuidanceSizes : public Guidance, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GuidanceSizes, TheLevelNumberAndTheGoalLineShowThenTheGoalFades) {
    const SizeCase s = GetParam();
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    SaveLevel(12);
    const auto shots = Shots(size);
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 40\nstate\nscreenshot " + (shots / "hud-goal.png").string() +
                           "\nwait 160\nstate\nscreenshot " + (shots / "hud.png").string() + "\n",
                       "--size " + size);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    const json& start = r.states[0];
    EXPECT_EQ(start["texts"]["GameUI/level"], "Level 12");
    EXPECT_EQ(start["texts"]["GameUI/goal/text"], "Make a couple");  // level 12 asks for one pair
    const Rect level = RectOf(start, "GameUI/level"), goal = RectOf(start, "GameUI/goal");
    for (const Rect& b : {level, goal}) {
        EXPECT_GE(b.x, 0) << size;
        EXPECT_LE(b.right(), s.w) << size;
        EXPECT_GE(b.y, 0) << size;
        EXPECT_LE(b.bottom(), s.h / 3.0) << size << ": stays in the top bar's band";
    }
    // Neither covers the buttons, the money or the heart bar.
    for (const char* other : {"GameUI/n37", "GameUI/n38", "GameUI/n6", "GameUI/n43", "GameUI/n41"}) {
        EXPECT_FALSE(level.Overlaps(RectOf(start, other))) << "level number over " << other << " at " << size;
        EXPECT_FALSE(goal.Overlaps(RectOf(start, other))) << "goal line over " << other << " at " << size;
    }
    EXPECT_FALSE(level.Overlaps(goal));
    // 2.7 s after the start the goal line is gone; the level number stays.
    const json& later = r.states[1];
    EXPECT_FALSE(later["ui"].contains("GameUI/goal"));
    EXPECT_EQ(later["texts"]["GameUI/level"], "Level 12");
}

INSTANTIATE_TEST_SUITE_P(Screens, GuidanceSizes,
                         ::testing::Values(SizeCase{1080, 1920}, SizeCase{720, 1280}, SizeCase{1080, 2400},
                                           SizeCase{1536, 2048}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

TEST_F(Guidance, TheGoalLineCountsTheCouplesTheLevelNeeds) {
    // Level 10 asks for two pairs.
    SaveLevel(10);
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 40\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states[0]["level"]["target"], 2);
    EXPECT_EQ(r.states[0]["texts"]["GameUI/goal/text"], "Make two couples");
}

// The first level of each prop kind, the hint it shows first, and the words; `seen` is
// what the save already knows when the level holds a kind met on an earlier level.
struct HintCase {
    int level;
    const char* kind;
    const char* words;
    const char* seen = "";
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.kind << " at level " << c.level; }
void PrintTo(const SizeCase& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class PropHint : public Guidance, public ::testing::WithParamInterface<HintCase> {};

TEST_P(PropHint, ShowsOnceNearItsPropAndNeverAfterARestart) {
    const HintCase c = GetParam();
    const std::string seen = *c.seen ? std::string(R"(,"PropHintsSeen":")") + c.seen + "\"" : std::string();
    SaveLevel(c.level, seen);
    const std::string shot = (Shots("1080x2400") / (std::string("hint-") + c.kind + ".png")).string();
    // Hint up; a restart of the level; then the game run again on the same save.
    PlayRun first = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 70\nstate\nscreenshot " + shot + "\ntap-ui GameUI/n38\nwait 70\nstate\n",
        "--size 1080x2400");
    ASSERT_EQ(first.status, 0) << first.err;
    const json& shown = first.states[0];
    ASSERT_TRUE(shown["ui"].contains("GameUI/hint")) << c.kind;
    EXPECT_EQ(shown["texts"]["GameUI/hint/text"], c.words);
    const Rect hint = RectOf(shown, "GameUI/hint");
    EXPECT_GE(hint.x, 0);
    EXPECT_LE(hint.right(), 1080);
    EXPECT_GE(hint.y, 0);
    EXPECT_LE(hint.bottom(), 2400);
    EXPECT_NE(shown["saved"]["PropHintsSeen"].get<std::string>().find(c.kind), std::string::npos);
    EXPECT_FALSE(first.states[1]["ui"].contains("GameUI/hint")) << "shown again after a restart";
    PlayRun again = Script("wait 40\ntap-ui MainUI/bg\nwait 70\nstate\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(again.states[0]["ui"].contains("GameUI/hint")) << "shown again in a new run";
    // The same hint on a tablet's shape, for a look.
    SaveLevel(c.level, seen);
    const std::string tablet = (Shots("1536x2048") / (std::string("hint-") + c.kind + ".png")).string();
    PlayRun wide = Script("wait 40\ntap-ui MainUI/bg\nwait 70\nstate\nscreenshot " + tablet + "\n", "--size 1536x2048");
    ASSERT_EQ(wide.status, 0) << wide.err;
    ASSERT_TRUE(wide.states[0]["ui"].contains("GameUI/hint"));
    const Rect w = RectOf(wide.states[0], "GameUI/hint");
    EXPECT_GE(w.x, 0);
    EXPECT_LE(w.right(), 1536);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PropHint,
                         ::testing::Values(HintCase{3, "mirror", "Arrows bounce off mirrors"},
                                           HintCase{4, "crate", "Knock crates out of the way"},
                                           HintCase{6, "rope", "Shoot a rope to cut it"},
                                           HintCase{7, "switch", "Shoot the switch to set it off"},
                                           HintCase{19, "hinge", "Shoot the plank to tip it over", "mirror"},
                                           HintCase{24, "springboard", "Springboards fling lovers up"}),
                         [](const ::testing::TestParamInfo<HintCase>& i) {
                             return std::string(i.param.kind) + "_level" + std::to_string(i.param.level);
                         });

TEST_F(Guidance, ALevelWithoutPropsShowsNoHint) {
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 70\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.states[0]["ui"].contains("GameUI/hint"));
    EXPECT_EQ(r.states[0]["saved"]["PropHintsSeen"], "");
}

TEST_F(Guidance, SeveralNewKindsFollowOneAnotherAndAKnownKindIsSkipped) {
    // Level 9 holds a rope, a seesaw and a crate; the crate's hint was seen before.
    SaveLevel(9, R"(,"PropHintsSeen":"crate")");
    const std::string seesaw = (Shots("1080x2400") / "hint-seesaw.png").string();
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 70\nstate\nwait 240\nstate\nscreenshot " + seesaw + "\nwait 240\nstate\n",
        "--size 1080x2400");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.states[0]["texts"]["GameUI/hint/text"], "Shoot a rope to cut it");
    EXPECT_EQ(r.states[1]["texts"]["GameUI/hint/text"], "Land on a seesaw to flip it");
    EXPECT_FALSE(r.states[2]["ui"].contains("GameUI/hint"));
    EXPECT_EQ(r.states[2]["saved"]["PropHintsSeen"], "crate,rope,seesaw");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The aim arc ends on what the arrow would hit first: on level 8 a flat aim
// meets the boy standing right of the cupid, a lob over him the far ground.
TEST_F(Guidance, TheArcEndsOnWhatTheArrowWouldHitFirst) {
    SaveLevel(8, R"(,"PropHintsSeen":"rope")");
    const auto shots = Shots("1080x2400");
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\ndown 540 960\nwait 2\nmove 800 800\nwait 6\nstate\n"
        "screenshot " +
            (shots / "arc-bright.png").string() +
            "\nmove 660 700\nwait 6\nstate\nmove 590 720\nwait 6\nstate\nscreenshot " +
            (shots / "arc-dark.png").string() + "\nup\nwait 2\nstate\n",
        "--size 1080x2400");
    ASSERT_EQ(r.status, 0) << r.err;
    json boy;
    for (const auto& a : r.states[0]["animals"])
        if (a["name"] == "Blue") boy = a;
    ASSERT_FALSE(boy.is_null()) << r.states[0]["animals"].dump();
    const json& flat = r.states[0];
    ASSERT_FALSE(flat["arcEnd"].is_null());
    EXPECT_LT(flat["dots"].get<int>(), 10);
    EXPECT_NEAR(flat["arcEnd"][0].get<double>(), boy["x"].get<double>(), 0.7) << "the arc stops at the boy";
    // The lob clears him and ends on the ground past the chasm (its top is the boy's feet level).
    const json& lob = r.states[1];
    EXPECT_GT(lob["arcEnd"][0].get<double>(), boy["x"].get<double>() + 2.0);
    EXPECT_LT(lob["dots"].get<int>(), 50);
    // A weak lob falls into the chasm and runs its whole time.
    EXPECT_EQ(r.states[2]["dots"], 50);
    EXPECT_EQ(r.states[3]["dots"], 0);
    EXPECT_TRUE(r.states[3]["arcEnd"].is_null());
    // The arc on a tablet's shape, for a look: level 8's bright sky, and
    // level 25's night (the darkest background).
    const auto wide = Shots("1536x2048");
    PlayRun tablet = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\ndown 768 1024\nwait 2\nmove 1000 880\nwait 6\n"
        "state\nscreenshot " +
            (wide / "arc-bright.png").string() + "\nup\n",
        "--size 1536x2048");
    ASSERT_EQ(tablet.status, 0) << tablet.err;
    EXPECT_GT(tablet.states[0]["dots"].get<int>(), 3);
    for (const char* size : {"1536x2048", "1080x2400"}) {
        SaveLevel(25, R"(,"PropHintsSeen":"mirror,rope,switch,seesaw,crate,hinge")");
        const std::string sz = size;
        const int cx = sz == "1536x2048" ? 768 : 540, cy = sz == "1536x2048" ? 1024 : 1200;
        PlayRun night =
            Script("wait 40\ntap-ui MainUI/bg\nwait 60\ndown " + std::to_string(cx) + " " + std::to_string(cy) +
                       "\nwait 2\nmove " + std::to_string(cx + 150) + " " + std::to_string(cy - 450) +
                       "\nwait 6\nstate\nscreenshot " + (Shots(sz) / "arc-night.png").string() + "\nup\n",
                   "--size " + sz);
        ASSERT_EQ(night.status, 0) << night.err;
        EXPECT_GT(night.states[0]["dots"].get<int>(), 10) << size;
    }
}

}  // namespace
}  // namespace e2e
