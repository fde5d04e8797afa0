// The tools' shared command-line reading: whole numbers read strictly within
// their bounds, options walked one by one with the value after each, and a
// value missing at the end of the line refused instead of read past the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ToolArgs.h"

TEST(ToolArgs, WholeNumbersAreReadStrictlyWithinTheirBounds) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    const Case cases[] = {
        {"0", true, 0},       {"42", true, 42},
        {"1000", true, 1000}, {"-3", true, -3},
        {"1001", false, 0},   {"-4", false, 0},
        {"", false, 0},       {"12x", false, 0},
        {" 7", false, 0},     {"7 ", false, 0},
        {"+7", false, 0},     {"0x10", false, 0},
        {"1e3", false, 0},    {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        long long v = 77;
        EXPECT_EQ(tools::ParseWholeNumber(c.text, -3, 1000, v), c.ok) << "\"" << c.text << "\"";
        EXPECT_EQ(v, c.ok ? c.value : 77) << "\"" << c.text << "\": a refused number leaves the value as it was";
    }
}

TEST(ToolArgs, OptionsAreWalkedWithTheirValues) {
    std::vector<std::string> words = {"tool", "--seed", "12", "--keep", "--game", "/bin/cupid", "--kills"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    tools::ArgWalker args(static_cast<int>(argv.size()), argv.data());
    long long n = 0;
    std::string text;
    ASSERT_TRUE(args.Next());
    EXPECT_EQ(args.option(), "--seed");
    ASSERT_TRUE(args.Number(0, 100, n));
    EXPECT_EQ(n, 12);
    ASSERT_TRUE(args.Next());
    EXPECT_EQ(args.option(), "--keep");
    ASSERT_TRUE(args.Next());
    EXPECT_EQ(args.option(), "--game");
    ASSERT_TRUE(args.Text(text));
    EXPECT_EQ(text, "/bin/cupid");
    ASSERT_TRUE(args.Next());
    EXPECT_EQ(args.option(), "--kills");
    EXPECT_FALSE(args.Number(1, 100, n));  // the line ends before its value
    EXPECT_FALSE(args.Text(text));
    EXPECT_FALSE(args.Next());
}
