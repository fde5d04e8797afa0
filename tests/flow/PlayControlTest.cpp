// Play control's chain after a pair meets: hearts, babies, the pass check,
// and the faults mended on the way (one pass per entry, a missing baby
// template, timers of an abandoned level).

#include <gtest/gtest.h>

#include <fstream>

#include "TestEngine.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/Celebration.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/World.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/Sdk.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/GRoot.h"
#include "ui/FguiManager.h"
#include "ui/GameWnd.h"
#include "ui/SucWnd.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PlayControl : public testutil::EngineTest {
protected:
    void Start(const fs::path& assets = CUPID_ASSETS_DIR) {
        Restart([&](EngineConfig& c) { c.assetsDir = assets; });
        World& w = engine->GetWorld();
        w.CreateGameObject("GameLevel");
        w.CreateGameObject("Points");
        w.CreateGameObject("BabyShowPos")->transform().SetPosition({0, 3, 0});
        FguiManager::Instance().Init();
    }
    int Completed() {
        int n = 0;
        for (const auto& e : Sdk::Recorder().TakeAnalytics()) n += e.name == "Completed";
        return n;
    }
};

}  // namespace

TEST_F(PlayControl, APairMakesAHeartThenABabyThenThePass) {
    Start();
    GameControl& gc = GameControl::Instance();
    gc.LevelStart();  // level 1: White_m and White_w, target 1
    gc.AddMatchNum();
    gc.CreateBaby("1", "2", {0.5f, -3, 0});  // the first of the pair: counted only
    EXPECT_EQ(gc.pendingDelayCalls(), 0u);
    gc.AddMatchNum();
    gc.CreateBaby("2", "1", {1.5f, -3, 0});  // swapped ids: the row is found either way
    ASSERT_EQ(gc.pendingDelayCalls(), 1u);

    // The HUD's heart waits and flies; its arrival runs the baby step.
    using namespace Celebration;
    const double arrives = kHeartWait + kHeartFlight;
    Seconds(arrives - 0.1);
    EXPECT_EQ(engine->GetWorld().Find("GameLevel/White_b"), nullptr);
    Seconds(0.15);
    GameObject* baby = engine->GetWorld().Find("GameLevel/White_b");
    ASSERT_NE(baby, nullptr);
    EXPECT_EQ(LocalData::Instance().BabyList(), R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    Seconds(kBabyMove);
    EXPECT_NEAR(baby->transform().position().y, 3.0f, 1e-3f);  // moved to the show point
    // The pair completes the level: the card opens a moment after the baby is seen.
    Seconds(kLastBabyHold - 0.1);
    EXPECT_EQ(LocalData::Instance().Level(), 1);
    Seconds(0.1);
    EXPECT_EQ(LocalData::Instance().Level(), 2);
    EXPECT_TRUE(FguiManager::Instance().WndIsShowing("WinUI"));
    EXPECT_FALSE(FguiManager::Instance().WndIsShowing("GameUI"));
}

// In a two-pair level the second pair may meet while the first pair's baby is
// shown: the pass check then comes while the second heart still flies, and
// must wait for it, so the second baby is shown and recorded too.
TEST_F(PlayControl, TheSecondPairsBabyIsRecordedWhenThePassCheckComesWhileItsHeartFlies) {
    Start();
    LocalData::Instance().SetLevel(10);  // two pairs
    GameControl& gc = GameControl::Instance();
    gc.LevelStart();
    ASSERT_EQ(LevelManager::Instance().GetLevelTargetCount(), 2);
    auto meet = [&](const char* a, const char* b) {
        gc.AddMatchNum();
        gc.CreateBaby(a, b, {0.5f, -3, 0});
        gc.AddMatchNum();
        gc.CreateBaby(b, a, {1.5f, -3, 0});
    };
    using namespace Celebration;
    // Baby 13; its chain ends with a pass check this long after the kiss.
    const double chain = kHeartWait + kHeartFlight + kBabyMove + kBabyHold + kBabyShrink + kPassCheckDelay;
    meet("1", "2");
    Seconds(chain - 0.15);
    ASSERT_EQ(gc.pendingDelayCalls(), 0u);  // the check is on its way
    meet("3", "4");                         // baby 11; its heart lands after the check
    Seconds(0.3);
    EXPECT_FALSE(gc.levelPassed());
    EXPECT_TRUE(FguiManager::Instance().WndIsShowing("GameUI"));
    Seconds(kHeartWait + kHeartFlight);
    const std::string record = LocalData::Instance().BabyList();
    EXPECT_NE(record.find("\"13\""), std::string::npos) << record;
    EXPECT_NE(record.find("\"11\""), std::string::npos) << record;
    EXPECT_NE(engine->GetWorld().Find("GameLevel/Black_b"), nullptr);
    Seconds(3.5);
    EXPECT_TRUE(gc.levelPassed());
    EXPECT_EQ(LocalData::Instance().Level(), 11);
    EXPECT_TRUE(FguiManager::Instance().WndIsShowing("WinUI"));
}

TEST_F(PlayControl, ALevelIsPassedOncePerEntry) {
    Start();
    GameControl& gc = GameControl::Instance();
    gc.LevelStart();
    Completed();
    for (int i = 0; i < 2; ++i) gc.AddMatchNum();
    gc.DelayCall();  // two empty-queue calls: two pass checks
    Seconds(0.2);
    gc.DelayCall();
    Seconds(1.0);
    EXPECT_EQ(Completed(), 1);
    EXPECT_EQ(LocalData::Instance().Level(), 2);
    EXPECT_TRUE(gc.levelPassed());
    // The next entry can be passed again.
    gc.LevelStart();
    EXPECT_FALSE(gc.levelPassed());
}

TEST_F(PlayControl, AMissingBabyTemplateDoesNotHaltTheChain) {
    // The real assets, but without the white baby's template.
    testutil::TempDir assets;
    for (const auto& entry : fs::directory_iterator(CUPID_ASSETS_DIR))
        if (entry.path().filename() != "Prefab")
            fs::copy(entry.path(), assets.path() / entry.path().filename(), fs::copy_options::recursive);
    fs::create_directory(assets.path() / "Prefab");
    for (const auto& entry : fs::directory_iterator(fs::path(CUPID_ASSETS_DIR) / "Prefab"))
        if (entry.path().filename() != "White_b.json")
            fs::copy(entry.path(), assets.path() / "Prefab" / entry.path().filename(), fs::copy_options::recursive);
    Start(assets.path());
    GameControl& gc = GameControl::Instance();
    gc.LevelStart();
    for (int i = 0; i < 2; ++i) {
        gc.AddMatchNum();
        gc.CreateBaby("1", "2", {0, -3, 0});
    }
    Seconds(2.1);  // the heart arrives and runs the baby step
    EXPECT_TRUE(engine->Log().Contains("Prefab/White_b"));
    Seconds(0.1 + 0.5 + 0.1);
    EXPECT_EQ(LocalData::Instance().Level(), 2);  // passed all the same
}

TEST_F(PlayControl, ResettingTheLevelStopsItsTimersAndAnimations) {
    Start();
    GameControl& gc = GameControl::Instance();
    gc.LevelStart();
    for (int i = 0; i < 2; ++i) {
        gc.AddMatchNum();
        gc.CreateBaby("1", "2", {0, -3, 0});
    }
    Seconds(Celebration::kHeartWait + Celebration::kHeartFlight + 0.1);  // the heart arrived: the baby animates
    gc.DelayCall();                                                      // and an empty queue schedules a pass check
    gc.RetryStart();                                                     // the player retries at once
    // The new level gets a pair at once, but its own chain has not run yet:
    // a stale check or a stale baby animation must not pass it.
    for (int i = 0; i < 2; ++i) gc.AddMatchNum();
    Seconds(3.0);
    EXPECT_EQ(LocalData::Instance().Level(), 1);
    EXPECT_FALSE(gc.levelPassed());
}

TEST_F(PlayControl, AHeartStillFlyingWhenTheLevelIsRetriedNeverArrives) {
    Start();
    GameControl& gc = GameControl::Instance();
    gc.LevelStart();
    auto* hud = static_cast<GameWnd*>(FguiManager::Instance().GetWndByResName(FGUIWndName::GameUI));
    ASSERT_NE(hud, nullptr);
    for (int i = 0; i < 2; ++i) {
        gc.AddMatchNum();
        gc.CreateBaby("1", "2", {0, -3, 0});
    }
    Seconds(Celebration::kHeartWait + 0.1);  // the heart waits, then flies
    ASSERT_EQ(hud->heartsInFlight(), 1u);
    gc.RetryStart();
    EXPECT_EQ(hud->heartsInFlight(), 0u);
    Seconds(2.0);
    EXPECT_EQ(engine->GetWorld().Find("GameLevel/White_b"), nullptr);  // no baby from the old level's pair
    EXPECT_EQ(gc.pendingDelayCalls(), 0u);
}

TEST_F(PlayControl, StagesAndTheCollectionRecord) {
    Start();
    GameControl& gc = GameControl::Instance();
    struct Case {
        int level, stage;
    };
    for (auto c : {Case{1, 1}, Case{9, 1}, Case{10, 2}, Case{19, 2}, Case{20, 3}}) {
        LocalData::Instance().SetLevel(c.level);
        EXPECT_EQ(gc.GetStage(), c.stage) << c.level;
    }
    LocalData::Instance().SetBabyList(R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    LocalData::Instance().SetLevel(25);  // stage 3: two empty entries appear first
    EXPECT_FALSE(gc.CheckHasBabyId("13"));
    EXPECT_EQ(LocalData::Instance().BabyList(),
              R"({"stageBabyFiles":[{"babyId":["13"]},{"babyId":[]},{"babyId":[]}]})");
    gc.AddBabyId("13");
    EXPECT_TRUE(gc.CheckHasBabyId("13"));
    EXPECT_EQ(LocalData::Instance().BabyList(),
              R"({"stageBabyFiles":[{"babyId":["13"]},{"babyId":[]},{"babyId":["13"]}]})");
}

TEST_F(PlayControl, ADamagedSavedLevelIsPlayableAndRecordsBabies) {
    Start();
    GameControl& gc = GameControl::Instance();
    for (int saved : {0, -25, -1000000}) {
        LocalData::Instance().SetLevel(saved);
        LocalData::Instance().SetBabyList("");
        gc.LevelStart();  // no row for it: level 1 is played, with one log line
        EXPECT_EQ(LevelManager::Instance().curLevelId(), "1");
        EXPECT_FALSE(gc.CheckHasBabyId("13"));
        gc.AddBabyId("13");
        EXPECT_TRUE(gc.CheckHasBabyId("13"));
        EXPECT_EQ(LocalData::Instance().BabyList(), R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    }
}

TEST_F(PlayControl, ASavedLevelPastTheLastReachableOneIsBoundedAndKept) {
    // 100,000,001 once made one pass add ten million stage entries (2.8 GB).
    const std::string text = R"({"format":"cupid-settings/1","values":{"Level":100000001}})";
    std::ofstream(save.path() / "settings.json", std::ios::binary) << text;
    Start();
    GameControl& gc = GameControl::Instance();
    EXPECT_EQ(LocalData::Instance().Level(), LocalData::kMaxLevel);
    EXPECT_EQ(engine->Log().Count("settings: \"Level\" = 100000001 is past the last level, 99999; it reads as 99999"),
              1u);
    EXPECT_EQ(engine->Settings().backupPath(), save.path() / "settings.json.bad");
    gc.LevelStart();
    gc.AddBabyId("13");
    const AssetbundleResource record = LocalData::Instance().ReadBabyList();
    ASSERT_EQ(record.stageBabyFiles.size(), static_cast<std::size_t>(LocalData::kMaxLevel / 10 + 1));
    EXPECT_EQ(record.stageBabyFiles.back().babyId, std::vector<std::string>{"13"});
    // Passing the last level keeps it; the level numbers never leave the bound.
    LevelManager::Instance().LevelPass();
    EXPECT_EQ(LocalData::Instance().Level(), LocalData::kMaxLevel);
    LocalData::Instance().SetLevel(2147483647);
    EXPECT_EQ(LocalData::Instance().Level(), LocalData::kMaxLevel);
    std::ifstream in(save.path() / "settings.json.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(PlayControl, LevelNumbersWrapOntoTheTable) {
    Start();
    struct Case {
        int saved;
        const char* id;
    };
    for (auto c : {Case{1, "1"}, Case{25, "25"}, Case{26, "1"}, Case{50, "25"}, Case{75, "25"}, Case{76, "1"}}) {
        LocalData::Instance().SetLevel(c.saved);
        EXPECT_EQ(LevelManager::Instance().GetCurLevelId(), c.id) << c.saved;
    }
    // Before any entry the target is 0 and a retry plays row 1.
    EXPECT_EQ(LevelManager::Instance().GetLevelTargetCount(), 0);
    LevelManager::Instance().RetryLevel();
    EXPECT_EQ(LevelManager::Instance().curLevelId(), "1");
}

TEST_F(PlayControl, TheSuccessWindowShowsTheBabyTheLevelGaveOrTheNoBabyLine) {
    struct Case {
        const char* man;
        const char* woman;
        int babies;
        const char* icon;
        const char* caption;
    };
    const Case cases[] = {
        {"1", "2", 1, "Sprites/babies/White_b.svg", "A new baby joined your family!"},
        {"1", "2", 1, "Sprites/babies/White_b.svg", "A little one says hello again!"},  // already collected
        {"5", "6", 0, nullptr, "No baby this time…"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        LocalData::Instance().SetLevel(1);
        GameControl& gc = GameControl::Instance();
        gc.LevelStart();
        for (int i = 0; i < 2; ++i) {
            gc.AddMatchNum();
            gc.CreateBaby(c.man, c.woman, {0, -3, 0});
        }
        Seconds(6.0);
        auto* win = dynamic_cast<SucWnd*>(FguiManager::Instance().GetWndByResName("WinUI"));
        ASSERT_TRUE(win && FguiManager::Instance().WndIsShowing("WinUI"));
        ASSERT_NE(win->babyList, nullptr);
        ASSERT_EQ(win->babyList->numItems(), c.babies);
        GComponent* panel = win->babyList->parent();
        if (c.icon) {
            auto* icon = dynamic_cast<GImage*>(win->babyList->GetChildAt(0)->asCom()->GetChild("icon"));
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->src, c.icon);
            // Centred in the panel.
            EXPECT_NEAR(win->babyList->x() + win->babyList->GetChildAt(0)->width() / 2, panel->width() / 2, 1.0f);
        }
        EXPECT_EQ(panel->GetChild("n28")->visible(), c.babies == 0);  // the big heart stands in for no baby
        EXPECT_EQ(panel->GetChild("n34")->asTextField()->text(), c.caption);
        win->OnClickRetryBtn();
        Seconds(0.5);
    }
}

// On screen the next level's pictures are made while the success window or the
// menu shows, from a copy of the level that never wakes and is gone at once.
TEST_F(PlayControl, OnScreenTheComingLevelsPicturesAreMadeAheadFromACopyThatLeavesNothing) {
    Start();
    World& w = engine->GetWorld();
    GameObject* eye = w.CreateGameObject("Main Camera");
    eye->SetTag("MainCamera");
    Camera* camera = eye->AddComponent<Camera>();
    camera->orthographicSize = 9.6f;
    RenderModule& render = RenderModule::Of(*engine);
    PhysicsScene2D& physics = Physics2D::Install(*engine);
    LevelManager& levels = LevelManager::Instance();

    levels.PrefetchLevel();  // headless: every picture is made when drawn
    EXPECT_EQ(render.rasterisations(), 0);

    render.SetBackgroundRasterisation(true);
    const std::size_t components = w.componentCount(), roots = w.roots().size();
    const int bodies = physics.bodyCount();
    levels.PrefetchLevel();
    EXPECT_EQ(w.componentCount(), components);
    EXPECT_EQ(w.roots().size(), roots);
    EXPECT_EQ(physics.bodyCount(), bodies);
    EXPECT_EQ(w.Find("WarmAhead"), nullptr);
    render.FinishBackgroundRasters();
    const long long made = render.rasterisations();
    EXPECT_GE(made, 5);  // the background, the ground, the archer, the lovers

    // The level's first frame finds every picture ready at its size.
    GameControl::Instance().LevelStart();
    ASSERT_NE(w.Find("GameLevel/Level001/Cupid"), nullptr);
    render.DrawCamera(*camera);
    EXPECT_EQ(render.rasterisations(), made);
}

TEST_F(PlayControl, ASavedLevelBelowOnePlaysAndShowsLevelOne) {
    // The background level 1 shows, to compare with.
    Start();
    GameControl::Instance().CreateBg();
    GameObject* parent = engine->GetWorld().Find("GameLevel");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->transform().childCount(), 1);
    const std::string levelOneBg = parent->transform().GetChild(0)->gameObject().name();
    for (int saved : {0, -5}) {
        SCOPED_TRACE(saved);
        engine.reset();
        fs::remove_all(save.path());
        fs::create_directories(save.path());
        std::ofstream(save.path() / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" + std::to_string(saved) + "}}";
        Start();
        GameControl::Instance().CreateBg();  // the menu's background
        parent = engine->GetWorld().Find("GameLevel");
        ASSERT_EQ(parent->transform().childCount(), 1);
        EXPECT_EQ(parent->transform().GetChild(0)->gameObject().name(), levelOneBg);
        EXPECT_EQ(LevelManager::Instance().GetCurLevelId(), "1");
        EXPECT_EQ(engine->Log().Count("settings: \"Level\" = " + std::to_string(saved) +
                                      " is before the first level; it reads as 1"),
                  1u);
        // In play too: the level's own background and its content stand, with no line about a missing row.
        GameControl::Instance().LevelStart();
        EXPECT_EQ(LevelManager::Instance().GetCurLevel(), 1);
        EXPECT_FALSE(engine->Log().Contains("no level row"));
        EXPECT_GE(parent->transform().childCount(), 2);
    }
}
