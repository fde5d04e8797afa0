// Recorded solutions: read with bounds, and a malformed one stops autoplay
// with a message instead of aborting it or running for ever.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestEngine.h"
#include "app/Solution.h"

using nlohmann::json;

// Checks the solution parser directly, then the whole game's reaction to bad input. The first test
// feeds JSON text to ParseSolution and compares the parsed fields or the error text. The second
// writes bad solutions into a copied level, runs the real binary headless and judges it by exit
// code and output, so a crash there cannot take the test process down.
TEST(Solution, StepsAreReadWithinTheirBounds) {
    std::vector<app::SolutionStep> steps;
    std::string error;
    ASSERT_TRUE(app::ParseSolution(json::parse(R"([{"drag":[300,1300,860,1230],"frames":24,"wait":30},{"wait":5}])"),
                                   steps, error))
        << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0].drag);
    EXPECT_EQ(steps[0].x2, 860.0f);
    EXPECT_EQ(steps[0].frames, 24);
    EXPECT_EQ(steps[0].wait, 30);
    EXPECT_FALSE(steps[1].drag);
    EXPECT_EQ(steps[1].wait, 5);

    struct Case {
        const char* text;
        const char* error;
    };
    // Steps are counted from 1 in the messages. 2147483647 still fits a 32-bit int, so the limit
    // of 3600 has to reject it; 1e300 is valid JSON but too large for a float.
    const Case cases[] = {
        {R"({"drag":[1,2,3,4]})", "\"solution\" must be a list of steps"},
        {"[1]", "solution step 1: must be {\"drag\": [x1, y1, x2, y2], \"frames\": N, \"wait\": M}"},
        {R"([{"drag":[1,2,3,4],"frames":"24"}])", "solution step 1: \"frames\" must be a whole number from 1 to 600"},
        {R"([{"drag":[1,2,3,4]},{"wait":2147483647}])",
         "solution step 2: \"wait\" must be a whole number from 0 to 3600"},
        {R"([{"drag":[1,2,3]}])", "solution step 1: \"drag\" must be four numbers"},
        {R"([{"drag":[1,2,3,1e300]}])", "solution step 1: \"drag\" must be four numbers"},
        {R"([{"drag":[1,2,3,"4"]}])", "solution step 1: \"drag\" must be four numbers"},
        {R"([{"frames":3}])", "solution step 1: needs a \"drag\" or a \"wait\""},
        {R"([{"drag":[1,2,3,4],"wiat":3}])", "solution step 1: unknown member \"wiat\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(app::ParseSolution(json::parse(c.text), steps, error));
        // Compares only the length of the expected text, so a message may go on after it.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
    }
}

TEST(Solution, AutoplayStopsOnAMalformedSolutionWithOneMessage) {
    testutil::TempDir dir;
    const auto assets = dir.path() / "assets";
    // The level file is rewritten below, so the test works on a copy.
    std::filesystem::copy(CUPID_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const auto level = assets / "Level" / "001.json";
    json doc;
    {
        std::ifstream in(level);
        doc = json::parse(in);
    }
    for (const char* bad : {"[1]", R"([{"drag":[300,1300,860,1230],"frames":"24"}])", R"([{"wait":2147483647}])"}) {
        SCOPED_TRACE(bad);
        doc["solution"] = json::parse(bad);
        // The temporary stream closes at the semicolon, so the file is complete before the game
        // starts.
        std::ofstream(level) << doc.dump();
        const auto out = dir.path() / "out.txt";
        std::filesystem::remove_all(dir.path() / "save");
        const std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(CUPID_BINARY) +
                                "' --headless --autoplay 1 --assets '" + assets.string() + "' --save-dir '" +
                                (dir.path() / "save").string() + "' >'" + out.string() + "' 2>&1";
        // This is a wait status, not an exit code, hence the macros below. A shell may report an
        // aborted child as 128 + 6 = 134, which the check for 1 also rejects.
        const int raw = std::system(cmd.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(WIFEXITED(raw)) << text.str();  // no abort, no signal
        EXPECT_EQ(WEXITSTATUS(raw), 1) << text.str();
        EXPECT_NE(text.str().find("autoplay: level 1 (Level/001): solution step 1: "), std::string::npos) << text.str();
    }
}
