// End-to-end play through the automation interface: the real `cupid`
// program, headless, driven by scripts; each test with a fresh save folder.

#include "ScriptTest.h"

namespace {

using e2e::json;
using e2e::PlayRun;

class Play : public e2e::ScriptTest {};

// Level 1's recorded solution: one flat shot through both lovers.
const char* kSolveLevel1 = "drag 540 960 958 916 20\nwait 60\n";

}  // namespace

TEST_F(Play, StartUpOpensTheThreeWindowsAndCreatesTheCollection) {
    PlayRun r = Script("wait 60\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    const json& s = r.states[0];
    EXPECT_EQ(s["windows"], json::parse(R"(["TouchUI","MainUI","TipsUI"])"));
    EXPECT_EQ(s["saved"]["BabyList"], R"({"stageBabyFiles":[{"babyId":[]}]})");
    int created = 0;
    for (const auto& l : s["log"]) created += l == R"(json字符串：{"stageBabyFiles":[{"babyId":[]}]})";
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(s["cupid"].is_null());  // the menu's cupid does not aim
    EXPECT_EQ(s["ads"], json::parse(R"(["InitSDK"])"));
}

TEST_F(Play, Level1IsPassedByItsSolutionAndNextStartsLevel2) {
    PlayRun r = Script(std::string("wait 40\ntap-ui MainUI/bg\nwait 60\nstate\n") + kSolveLevel1 +
                       "wait 600\nstate\nwait 40\ntap-ui WinUI/AnimCom/n2\nwait 60\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    const json& playing = r.states[0];
    EXPECT_TRUE(HasWindow(playing, "GameUI"));
    EXPECT_FALSE(HasWindow(playing, "MainUI"));
    EXPECT_EQ(playing["level"]["target"], 1);
    EXPECT_EQ(playing["animals"].size(), 2u);
    ASSERT_TRUE(playing["cupid"].is_object());

    const json& passed = r.states[1];
    EXPECT_TRUE(HasWindow(passed, "WinUI"));
    EXPECT_FALSE(HasWindow(passed, "GameUI"));
    EXPECT_EQ(passed["saved"]["Level"], 2);
    EXPECT_EQ(passed["level"]["pairs"], 1);
    EXPECT_EQ(passed["saved"]["BabyList"], R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    for (const auto& a : passed["animals"]) EXPECT_EQ(a["state"], "MatchEnd");
    const auto sounds = All(r.states, "sounds");
    for (const char* s : {"lagong", "shejian", "kiss", "baby", "success"})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), s), sounds.end()) << s;
    // The run's first analytics event is dropped; the completion arrives.
    bool completed = false;
    for (const auto& s : r.states)
        for (const auto& e : s["analytics"]) completed = completed || (e["name"] == "Completed" && e["LevelId"] == "1");
    EXPECT_TRUE(completed);

    const json& next = r.states[2];
    EXPECT_TRUE(HasWindow(next, "GameUI"));
    EXPECT_EQ(next["level"]["number"], 2);
    EXPECT_EQ(next["level"]["id"], "2");
    bool entered = false;
    for (const auto& e : next["analytics"]) entered = entered || (e["name"] == "Enter" && e["LevelId"] == "2");
    EXPECT_TRUE(entered);
    const auto ads = All({next}, "ads");
    EXPECT_NE(std::find(ads.begin(), ads.end(), "ShowInterstitialAd"), ads.end());
}

TEST_F(Play, ShortDragsFireNothingAndLongDragsAreCapped) {
    // A drag shorter than the cupid's minimum fires no arrow; the bow is
    // drawn (its creak plays) and its release twangs like every release.
    PlayRun shortDrag = Script("wait 40\ntap-ui MainUI/bg\nwait 60\ndrag 300 1300 330 1300 6\nwait 2\nstate\n");
    ASSERT_EQ(shortDrag.status, 0) << shortDrag.err;
    EXPECT_TRUE(shortDrag.states[0]["arrows"].empty());
    const auto sounds = All(shortDrag.states, "sounds");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "lagong"), sounds.end());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "shejian"), 1);

    // Past the maximum, a longer drag flies exactly like the capped one.
    auto flight = [&](double length) {
        // Up and to the right at a fixed slope (3:1), `length` pixels long.
        const double dx = length * 0.9486833, dy = length * 0.3162278;
        PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\ndrag 100 600 " + std::to_string(100 + dx) + " " +
                           std::to_string(600 - dy) + " 10\nwait 6\nstate\n");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.states.at(0)["arrows"].at(0);
    };
    const json capped = flight(900), longer = flight(1300);
    EXPECT_NEAR(capped["x"].get<double>(), longer["x"].get<double>(), 0.05);
    EXPECT_NEAR(capped["y"].get<double>(), longer["y"].get<double>(), 0.05);
}

TEST_F(Play, AimingShowsDotsAndTurnsTheArcher) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\ndown 300 1300\nwait 3\nmove 600 1000\nwait 3\nstate\n"
        "move 100 1300\nwait 3\nstate\nup\nwait 2\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_GT(r.states[0]["dots"].get<int>(), 5);
    EXPECT_NEAR(r.states[0]["cupid"]["angle"].get<double>(), 45.0, 0.01);
    EXPECT_EQ(r.states[0]["cupid"]["mirrored"], false);
    EXPECT_NEAR(r.states[1]["cupid"]["angle"].get<double>(), 180.0, 0.01);
    EXPECT_EQ(r.states[1]["cupid"]["mirrored"], true);  // never upside down
    EXPECT_EQ(r.states[2]["dots"], 0);                  // lifting the finger clears the preview
}

// The preview's dots are kept between presses: after a cancelled press, a
// retry of the level and the settings window opened and closed, the same
// aim shows the same dots again, and every release clears them.
TEST_F(Play, TheDotsComeBackTheSameAfterARetryAndAWindow) {
    const std::string aim = "down 300 1300\nwait 3\nmove 600 1000\nwait 3\nstate\n";
    const std::string cancel = "move 300 1300\nwait 1\nup\nwait 2\nstate\n";
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\n" + aim + cancel + "tap-ui GameUI/n38\nwait 30\n" + aim +
                       cancel + "tap-ui GameUI/n37\nwait 30\ntap-ui SetUI/AnimCom/n4\nwait 30\n" + aim + cancel);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 6u);
    const int dots = r.states[0]["dots"].get<int>();
    EXPECT_GT(dots, 5);
    for (std::size_t i = 0; i < r.states.size(); i += 2) {
        EXPECT_EQ(r.states[i]["dots"], dots) << "press " << i / 2;
        EXPECT_EQ(r.states[i + 1]["dots"], 0) << "press " << i / 2;
        EXPECT_TRUE(r.states[i + 1]["arrows"].empty());  // cancelled presses shoot nothing
    }
}

TEST_F(Play, RetrySettingsAndHome) {
    PlayRun r = Script(std::string("wait 40\ntap-ui MainUI/bg\nwait 60\n") + kSolveLevel1 +
                       "wait 20\ntap-ui GameUI/n38\nwait 30\nstate\n"
                       "tap-ui GameUI/n37\nwait 30\ntap-ui SetUI/AnimCom/music\nwait 2\nstate\n"
                       "tap-ui SetUI/AnimCom/music\nwait 2\ntap-ui SetUI/AnimCom/n15\nwait 2\nstate\n"
                       "tap-ui SetUI/AnimCom/n3\nwait 2\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 4u);
    // Retry rebuilt the level: nobody is in love any more.
    for (const auto& a : r.states[0]["animals"]) EXPECT_EQ(a["state"], "Normal");
    EXPECT_EQ(r.states[0]["level"]["pairs"], 0);
    EXPECT_TRUE(r.states[0]["arrows"].empty());
    // Music off is saved as -1, on again as 1; the aiming switch flips.
    EXPECT_EQ(r.states[1]["saved"]["ActiveBgm"], -1);
    EXPECT_EQ(r.states[2]["saved"]["ActiveBgm"], 1);
    EXPECT_EQ(r.states[2]["saved"]["ArrowState"], 1);
    // Home: the start windows again, at once (no window animates out).
    EXPECT_EQ(r.states[3]["windows"], json::parse(R"(["TouchUI","MainUI","TransitionUI","TipsUI"])"));
    EXPECT_TRUE(r.states[3]["animals"].empty() || r.states[3]["cupid"].is_null());
    // The music follows: the levels' track through the retry, silence while
    // the music is off, the track again when it is on, the menu's at home.
    EXPECT_EQ(r.states[0]["music"], "bgm_play");
    EXPECT_TRUE(r.states[1]["music"].is_null());
    EXPECT_EQ(r.states[2]["music"], "bgm_play");
    EXPECT_EQ(r.states[3]["music"], "bgm_menu");
}

TEST_F(Play, TheMenuHasItsMusicAndTheSwitchSavedOffKeepsItSilent) {
    PlayRun on = Script("wait 40\nstate\n");
    ASSERT_EQ(on.status, 0) << on.err;
    EXPECT_EQ(on.states[0]["music"], "bgm_menu");
    const auto sounds = All(on.states, "sounds");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "bgm_menu"), sounds.end());
    // A player who switched the sound off hears nothing at the next start.
    std::filesystem::create_directories(dir.path() / "save");
    std::ofstream(dir.path() / "save" / "settings.json")
        << R"({"format":"cupid-settings/1","values":{"ActiveBgm":-1}})";
    PlayRun off = Script("wait 40\ntap-ui MainUI/bg\nwait 60\nstate\n");
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_TRUE(off.states[0]["music"].is_null());
    EXPECT_TRUE(off.states[0]["sounds"].empty());
}

TEST_F(Play, PullBackAimingFliesOppositeToTheDrag) {
    // With ArrowState 1 a drag to the left shoots to the right.
    PlayRun r =
        Script(std::string("wait 40\ntap-ui MainUI/bg\nwait 60\ntap-ui GameUI/n37\nwait 30\n"
                           "tap-ui SetUI/AnimCom/n15\nwait 2\ntap-ui SetUI/AnimCom/n4\nwait 30\n"
                           "drag 958 916 540 960 20\nwait 30\nstate\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.states[0]["saved"]["ArrowState"], 1);
    for (const auto& a : r.states[0]["animals"]) EXPECT_EQ(a["state"], "Match");
}

TEST_F(Play, MissingLevelsLogOneLineAndLeaveAPlayableScreen) {
    // A copy of the assets with level 7 taken out: one clear line, the HUD still works.
    const auto assets = dir.path() / "assets";
    std::filesystem::copy(CUPID_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove(assets / "Level" / "007.json");
    std::filesystem::create_directories(dir.path() / "save");
    std::ofstream(dir.path() / "save" / "settings.json") << R"({"format":"cupid-settings/1","values":{"Level":7}})";
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\nstate\ntap-ui GameUI/n38\nwait 30\nstate\n"
        "tap-ui GameUI/n37\nwait 30\ntap-ui SetUI/AnimCom/n3\nwait 5\nstate\n",
        "--assets '" + assets.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Logged(r.states, "Level/007"));
    EXPECT_TRUE(HasWindow(r.states[0], "GameUI"));
    EXPECT_TRUE(HasWindow(r.states[1], "GameUI"));
    EXPECT_TRUE(HasWindow(r.states[2], "MainUI"));
}

TEST_F(Play, HostCallsReachTheSceneEntry) {
    PlayRun r = Script("wait 10\nhost-call RewardSucCallBack\nhost-call RewardDefCallBack\nwait 2\nstate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The analytics bridge's entry point is reached too (it does nothing), in the menu and in play.
    r = Script(
        "wait 10\nhost-call AndroidCallBack\nwait 30\ntap-ui MainUI/bg\nwait 60\nhost-call AndroidCallBack\nstate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_TRUE(HasWindow(r.states[0], "GameUI"));
    r = Script("wait 10\nhost-call androidCallBack\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.err.find("no host entry point \"androidCallBack\" (RewardSucCallBack, RewardDefCallBack, AndroidCallBack)"),
        std::string::npos)
        << r.err;
}

// Every authored level passes by its recorded solution on phones and tablets
// of other sizes too: autoplay scales the recorded drags as aiming measures them.
TEST(Autoplay, PassesEveryAuthoredLevelOnEveryScreenSize) {
    int authored = 0;
    while (
        std::filesystem::exists(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" /
                                (std::string(authored + 1 < 10 ? "00" : "0") + std::to_string(authored + 1) + ".json")))
        ++authored;
    ASSERT_GT(authored, 0);
    for (const char* size : {"1080x1920", "720x1280", "1080x2400", "1536x2048"}) {
        testutil::TempDir dir;
        const auto out = dir.path() / "out.txt";
        std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(CUPID_BINARY) +
                          "' --headless --size " + size + " --autoplay " + std::to_string(authored) + " --save-dir '" +
                          (dir.path() / "save").string() + "' >'" + out.string() + "' 2>&1";
        int raw = std::system(cmd.c_str());
        const std::string text = e2e::Slurp(out);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << size << "\n" << text;
        for (int level = 1; level <= authored; ++level)
            EXPECT_NE(text.find("autoplay: level " + std::to_string(level) + " passed"), std::string::npos)
                << size << ", level " << level << "\n"
                << text;
    }
}

// The solutions are recorded with the push gesture; with the pull-back gesture
// saved, autoplay plays the same shots (the drags the other way).
TEST(Autoplay, PassesEveryAuthoredLevelWithThePullBackGestureSaved) {
    int authored = 0;
    while (
        std::filesystem::exists(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" /
                                (std::string(authored + 1 < 10 ? "00" : "0") + std::to_string(authored + 1) + ".json")))
        ++authored;
    ASSERT_GT(authored, 0);
    for (const char* size : {"1080x1920", "720x1280"}) {
        testutil::TempDir dir;
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"ArrowState":1}})";
        const auto out = dir.path() / "out.txt";
        std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(CUPID_BINARY) +
                          "' --headless --size " + size + " --autoplay " + std::to_string(authored) + " --save-dir '" +
                          (dir.path() / "save").string() + "' >'" + out.string() + "' 2>&1";
        int raw = std::system(cmd.c_str());
        const std::string text = e2e::Slurp(out);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << size << "\n" << text;
        for (int level = 1; level <= authored; ++level)
            EXPECT_NE(text.find("autoplay: level " + std::to_string(level) + " passed"), std::string::npos)
                << size << ", level " << level << "\n"
                << text;
        EXPECT_NE(e2e::Slurp(dir.path() / "save" / "settings.json").find("\"ArrowState\":1"), std::string::npos);
    }
}

// A fast flick whose first motion arrives in the same frame as the finger-down
// is measured from where the finger went down: it flies like the same drag
// made over two frames.
TEST_F(Play, AFlickIsMeasuredFromWhereTheFingerWentDown) {
    const std::string start = "wait 40\ntap-ui MainUI/bg\nwait 60\n";
    PlayRun slow = Script(start + "down 300 1300\nwait 1\nmove 864 1300\nwait 1\nup\nwait 6\nstate\n");
    PlayRun flick = Script(start + "down 300 1300\nmove 864 1300\nwait 2\nup\nwait 6\nstate\n");
    ASSERT_EQ(slow.status, 0) << slow.err;
    ASSERT_EQ(flick.status, 0) << flick.err;
    ASSERT_EQ(slow.states.at(0)["arrows"].size(), 1u);
    ASSERT_EQ(flick.states.at(0)["arrows"].size(), 1u);
    const json& a = slow.states[0]["arrows"][0];
    const json& b = flick.states[0]["arrows"][0];
    EXPECT_NEAR(a["x"].get<double>(), b["x"].get<double>(), 1e-3);
    EXPECT_NEAR(a["y"].get<double>(), b["y"].get<double>(), 1e-3);
}

// A finger held down while the level passes: the press ends with the pass, the
// dots go, and lifting the finger over the success window shoots nothing.
TEST_F(Play, APressHeldThroughThePassDoesNotShootOverTheSuccessWindow) {
    PlayRun r = Script(std::string("wait 40\ntap-ui MainUI/bg\nwait 60\n") + kSolveLevel1 +
                       "down 540 1700\nwait 2\nmove 700 1500\nwait 500\nstate\nup\nwait 10\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    const json& held = r.states[0];
    const json& released = r.states[1];
    ASSERT_TRUE(HasWindow(held, "WinUI"));
    EXPECT_EQ(held["dots"], 0);
    EXPECT_EQ(released["arrows"].size(), held["arrows"].size());
    const auto sounds = All({released}, "sounds");
    EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "shejian"), sounds.end());
}

TEST_F(Play, StarsCountTheArrowsAgainstParAndTheBestIsKept) {
    // The game's own assets, with level 1 given a par of one arrow.
    const auto assets = dir.path() / "assets";
    const std::filesystem::path real = CUPID_ASSETS_DIR;
    std::filesystem::create_directories(assets / "Level");
    for (const auto& e : std::filesystem::directory_iterator(real))
        if (e.path().filename() != "Level")
            std::filesystem::copy(e.path(), assets / e.path().filename(), std::filesystem::copy_options::recursive);
    for (const auto& e : std::filesystem::directory_iterator(real / "Level"))
        if (e.path().filename() != "001.json")
            std::filesystem::copy(e.path(), assets / "Level" / e.path().filename(),
                                  std::filesystem::copy_options::recursive);
    json level1 = json::parse(e2e::Slurp(real / "Level" / "001.json"));
    level1["par"] = 1;
    std::ofstream(assets / "Level" / "001.json") << level1.dump();
    std::string solve;
    for (const auto& s : level1["solution"]) {
        const auto& d = s["drag"];
        solve += "drag " + d[0].dump() + " " + d[1].dump() + " " + d[2].dump() + " " + d[3].dump() + " " +
                 std::to_string(s.value("frames", 20)) + "\nwait " + std::to_string(s.value("wait", 0)) + "\n";
    }
    const std::string miss = "drag 540 960 540 1300 20\nwait 40\n";  // straight down into the cupid's own ledge
    const std::string toTheWin = "wait 420\nstate\n";
    const std::string replay = "tap-ui WinUI/AnimCom/n7\nwait 150\ntap-ui AdUI/closeBtn\nwait 40\n";
    const std::string extra = "--assets '" + assets.string() + "'";

    // Two misses and the solving shot: three arrows, par one: two stars.
    // Then the solving shot alone: three stars, a new best. Then four
    // misses first: one star, and the best stays three.
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 40\n" + miss + miss + solve + toTheWin + replay + solve +
                           toTheWin + replay + miss + miss + miss + miss + solve + toTheWin,
                       extra);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    const int expected[3][3] = {{3, 2, 2}, {1, 3, 3}, {5, 1, 3}};  // arrows, stars, saved best
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(HasWindow(r.states[i], "WinUI"));
        EXPECT_EQ(r.states[i]["level"]["par"], 1);
        EXPECT_EQ(r.states[i]["level"]["arrows"], expected[i][0]);
        EXPECT_EQ(r.states[i]["level"]["stars"], expected[i][1]);
        EXPECT_EQ(r.states[i]["saved"]["Stars"]["1"], expected[i][2]);
    }
    // The best survives a restart.
    PlayRun again = Script("wait 40\nstate\n", extra);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.states.at(0)["saved"]["Stars"]["1"], 3);
}

TEST_F(Play, TheAlbumOpensFromTheMenuOverItAndCloses) {
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/n7\nwait 40\nstate\ntap-ui CollectUI/bg\nwait 10\nstate\n"
        "tap-ui CollectUI/AnimCom/n2\nwait 40\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_TRUE(HasWindow(r.states[0], "CollectUI"));
    EXPECT_TRUE(HasWindow(r.states[0], "MainUI"));
    // A tap on the dimmed menu behind the album starts nothing.
    EXPECT_TRUE(HasWindow(r.states[1], "CollectUI"));
    EXPECT_FALSE(HasWindow(r.states[1], "GameUI"));
    EXPECT_FALSE(HasWindow(r.states[2], "CollectUI"));
    EXPECT_TRUE(HasWindow(r.states[2], "MainUI"));
}
