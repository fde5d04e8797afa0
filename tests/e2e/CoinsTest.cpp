// Coins that mean something: every pass pays its stars in coins (saved in
// Money, shown by the HUD, the menu and the card), and a hint costs coins:
// the next shot of the level's recorded solution as a ghost arc, the first
// hint of a level free.

#include <cmath>

#include "e2e/ScriptTest.h"

namespace e2e {
namespace {

class Coins : public ScriptTest {
protected:
    void Save(int level, int money, int freeHintLevel = 0) {
        std::filesystem::create_directories(dir.path() / "save");
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":)" << level << R"(,"Money":)" << money
            << R"(,"FreeHintLevel":)" << freeHintLevel
            << R"(,"PropHintsSeen":"mirror,rope,switch,seesaw,crate,hinge"}})";
    }
};

TEST_F(Coins, APassPaysTenCoinsAStarAndTheHudAndMenuShowThem) {
    Save(1, 5);
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\nstate\ndrag 540 960 958 916 20\nwait 400\nstate\n"
        "tap-ui WinUI/AnimCom/n2\nwait 150\ntap-ui AdUI/closeBtn\nwait 30\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.states[0]["texts"]["GameUI/n6/n3"], "5");
    const json& card = r.states[1];
    ASSERT_TRUE(HasWindow(card, "WinUI"));
    const int stars = card["level"]["stars"];
    ASSERT_GE(stars, 1);
    EXPECT_EQ(card["saved"]["Money"], 5 + 10 * stars);
    EXPECT_NE(card["texts"]["WinUI/AnimCom/n35"].get<std::string>().find("+" + std::to_string(10 * stars) + " coins"),
              std::string::npos);
    EXPECT_EQ(r.states[2]["texts"]["GameUI/n6/n3"], std::to_string(5 + 10 * stars));
}

TEST_F(Coins, AHintShowsTheNextRecordedShotFreeFirstThenForCoins) {
    // Level 7's recorded solution, read from its template: the hint shows its shots in turn.
    Save(7, 40);
    const json level7 = json::parse(Slurp(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" / "007.json"));
    const json& first = level7.at("solution").at(0).at("drag");
    auto at = [&](int i) { return std::to_string(static_cast<int>(std::lround(first.at(i).get<double>()))); };
    const std::string from = at(0) + " " + at(1), to = at(2) + " " + at(3);
    // The finger goes down and back to (almost) where it started: the aim is cancelled.
    const std::string aim = "down " + from + "\nwait 2\nmove " + to + "\nwait 4\nstate\nmove " + at(0) + " " +
                            std::to_string(std::stoi(at(1)) + 1) + "\nwait 2\nup\nwait 2\n";
    PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\n" + aim +  // the first shot's own arc, not fired
                       "tap-ui GameUI/hintBtn\nwait 3\nstate\n"        // free
                       "tap-ui GameUI/hintBtn\nwait 3\nstate\n"        // the same shot again: nothing paid
                       "drag " + from + " " + to + " 20\nwait 90\nstate\n"  // fired: the ghost goes
                       "tap-ui GameUI/hintBtn\nwait 3\nstate\n"        // the second shot, 30 coins
                       "tap-ui GameUI/n38\nwait 30\ntap-ui GameUI/hintBtn\nwait 3\nstate\n");  // 10 coins left
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 6u);
    const json &own = r.states[0], &free = r.states[1], &again = r.states[2], &fired = r.states[3], &paid = r.states[4],
               &poor = r.states[5];
    EXPECT_EQ(own["hint"]["dots"], 0);
    EXPECT_TRUE(own["hint"]["free"].get<bool>());
    EXPECT_EQ(own["texts"]["GameUI/hintBtn/price"], "Free");
    // The free hint draws the first recorded shot: it ends where that drag's own arc ends.
    ASSERT_GT(free["hint"]["dots"].get<int>(), 3);
    EXPECT_NEAR(free["hint"]["end"][0].get<double>(), own["arcEnd"][0].get<double>(), 0.05);
    EXPECT_NEAR(free["hint"]["end"][1].get<double>(), own["arcEnd"][1].get<double>(), 0.05);
    EXPECT_EQ(free["saved"]["Money"], 40);
    EXPECT_EQ(free["saved"]["FreeHintLevel"], 7);
    EXPECT_EQ(free["texts"]["GameUI/hintBtn/price"], "30");
    EXPECT_EQ(again["saved"]["Money"], 40);
    EXPECT_EQ(fired["hint"]["dots"], 0);
    EXPECT_EQ(fired["level"]["arrows"], 1);
    EXPECT_GT(paid["hint"]["dots"].get<int>(), 3);
    EXPECT_EQ(paid["saved"]["Money"], 10);
    EXPECT_EQ(paid["texts"]["GameUI/n6/n3"], "10");
    EXPECT_NE(paid["hint"]["end"], free["hint"]["end"]) << "the second shot's arc";
    // Too few coins: nothing shows, nothing is taken, and a tip says why.
    EXPECT_EQ(poor["hint"]["dots"], 0);
    EXPECT_EQ(poor["saved"]["Money"], 10);
    bool told = false;
    for (const auto& [path, text] : poor["texts"].items()) told = told || text == "Not enough coins";
    EXPECT_TRUE(told) << poor["texts"].dump();
}

TEST_F(Coins, OnceTheRecordedShotsAreUsedUpAHintSaysNoneIsLeftAndCostsNothing) {
    // Level 1 has one recorded shot: after a miss has used it up, a hint
    // says none is left.
    Save(1, 0);
    PlayRun r = Script(
        "wait 40\ntap-ui MainUI/bg\nwait 60\ntap-ui GameUI/hintBtn\nwait 3\nstate\n"
        "drag 540 960 700 700 20\nwait 200\ntap-ui GameUI/hintBtn\nwait 3\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.states[0]["hint"]["dots"].get<int>(), 3);
    EXPECT_EQ(r.states[1]["hint"]["dots"], 0);
    bool told = false;
    for (const auto& [path, text] : r.states[1]["texts"].items()) told = told || text == "No more hints here";
    EXPECT_TRUE(told) << r.states[1]["texts"].dump();
    EXPECT_EQ(r.states[1]["saved"]["Money"], 0);
}

}  // namespace
}  // namespace e2e
