// A safe area reported for the screen (--safe-area stands in for the
// platform) keeps the corner buttons clear of it; a bad one is refused.

#include "ScriptTest.h"

namespace {

using e2e::json;
using e2e::PlayRun;

class SafeArea : public e2e::ScriptTest {};

}  // namespace

TEST_F(SafeArea, AReportedNotchMovesTheCornerButtonsInAndLeavesTheRestCentred) {
    // A 20:9 phone with a 150 px notch, 30 px rounded corners and a 90 px gesture bar.
    PlayRun r =
        Script("wait 60\nstate\ntap-ui MainUI/bg\nwait 60\nstate\n", "--size 1080x2400 --safe-area 150,30,90,30");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    const json& menu = r.states[0]["ui"];
    const json& hud = r.states[1]["ui"];
    auto right = [](const json& box) { return box[0].get<double>() + box[2].get<double>(); };
    // Authored 40 units from the top and 28 from the right: now as far from the safe edges.
    EXPECT_DOUBLE_EQ(menu["MainUI/n0"][1].get<double>(), 190.0);
    EXPECT_DOUBLE_EQ(right(menu["MainUI/n0"]), 1080.0 - 28 - 30);
    EXPECT_DOUBLE_EQ(menu["MainUI/n1"][0].get<double>(), 26.0 + 30);
    EXPECT_DOUBLE_EQ(hud["GameUI/n37"][1].get<double>(), 190.0);
    EXPECT_EQ(menu["MainUI/bg"], json::parse("[0, 0, 1080, 2400]"));  // backgrounds still fill it all

    for (const char* bad : {"150,30,90", "150,30,90,x", "-1,0,0,0", "1,2,3,4,5"}) {
        PlayRun b = Script("quit\n", std::string("--safe-area ") + bad);
        EXPECT_EQ(b.status, 2) << bad;
        EXPECT_NE(b.err.find("--safe-area needs TOP,RIGHT,BOTTOM,LEFT"), std::string::npos) << bad << ": " << b.err;
    }
}
