/*
 * Checks the helpers of ToolsManager by their exact results: padded numbers, clock texts, unit
 * letters, array and list copies, shuffles and material rendering modes. The formatting and
 * rendering tests loop over tables of inputs and expected outputs, with SCOPED_TRACE naming the
 * row in a failure. The rendering mode tests write through ToolsManager and read back from a
 * Material, whose own storage and change counter are checked in the last test. Lists and materials
 * are built inside each test, so no test depends on what another left in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "data/ToolsManager.h"
#include "platform/render/Material.h"

using RenderingMode = ToolsManager::RenderingMode;

class ToolsManagerTest : public testutil::EngineTest {
protected:
    // Hands out a reference, so every test calls the same object that Instace() returns and not a
    // copy.
    static ToolsManager& Tools() { return ToolsManager::Instace(); }
};

TEST_F(ToolsManagerTest, NumberFormatStringPadsBelowTheThreshold) {
    struct Case {
        int target;
        int cout;
        const char* format;
        const char* expected;
    };
    // The padded rows fit one count: cout minus floor(target * 0.1), with a floor of 0 counted as
    // 1. So 9 with cout 3 gets 3 - 1 = 2 fills, and 15 also gets 3 - 1 = 2, which makes "0015"
    // four characters long. A fill is the whole format string, not one character. In the last row
    // the rounded floor gives 4194306 - 4194304 = 2 fills, where exact arithmetic would give 3.
    const Case cases[] = {
        {0, 2, "0", "00"},
        {7, 2, "0", "07"},
        {9, 2, "0", "09"},
        {10, 2, "0", "10"},
        {59, 2, "0", "59"},
        {123, 2, "0", "123"},
        // The threshold stays cout * 10 - 10, whatever cout is.
        {9, 3, "0", "009"},
        {15, 3, "0", "0015"},
        {19, 3, "0", "0019"},
        {20, 3, "0", "20"},
        {5, 1, "0", "5"},      // threshold 0: never padded
        {-5, 1, "0", "00-5"},  // below the threshold too; floor(-0.5) is -1, so two fills
        {3, 4, "ab", "ababab3"},
        {3, 2, "", "3"},
        // floor(x * 0.1) in single precision: 41943039 * 0.1f rounds up to 4194304.
        {41943039, 4194306, "0", "0041943039"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + ", " + std::to_string(c.cout) + ", \"" + c.format + "\"");
        EXPECT_EQ(Tools().NumberFormatString(c.target, c.cout, c.format), c.expected);
    }
}

TEST_F(ToolsManagerTest, ElapsedTextsSplitSecondsIntoClockFields) {
    struct Case {
        int elapsed;
        const char* minutesSeconds;
        const char* hoursMinutesSeconds;
    };
    // 3725 is 1 * 3600 + 2 * 60 + 5, hence "02:05" and "01:02:05". The short form drops whole
    // hours, so 3600 reads "00:00" again. Hours do not wrap at a day and grow past two digits:
    // 360000 / 3600 = 100.
    const Case cases[] = {
        {0, "00:00", "00:00:00"},     {59, "00:59", "00:00:59"},      {60, "01:00", "00:01:00"},
        {3599, "59:59", "00:59:59"},  {3600, "00:00", "01:00:00"},    {3725, "02:05", "01:02:05"},
        {86399, "59:59", "23:59:59"}, {360000, "00:00", "100:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(Tools().GetElapsedFormatT(c.elapsed), c.minutesSeconds);
        EXPECT_EQ(Tools().GetElapsedFormat(c.elapsed), c.hoursMinutesSeconds);
    }
}

TEST_F(ToolsManagerTest, NumberUnitPicksTheLetterByRange) {
    struct Case {
        std::int64_t num;
        const char* expected;
    };
    // Rows sit on both sides of each range limit, and the quotient is cut off, not rounded: 9999 /
    // 1000 gives "9K" and 9999999 / 10000 gives "999W". Everything below 1000 is printed as it is,
    // negatives included, so -5000 gets no letter. The last letter has no upper limit: the largest
    // 64-bit value divided by 10000000000000 is 922337.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {-5000, "-5000"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {1000, "1K"},
        {9999, "9K"},
        {10000, "1W"},
        {9999999, "999W"},
        {10000000, "1B"},
        {9999999999, "999B"},
        {10000000000, "1M"},
        {9999999999999, "999M"},
        {10000000000000, "1Q"},
        {std::numeric_limits<std::int64_t>::max(), "922337Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(Tools().NumberUnit(c.num), c.expected);
    }
}

TEST_F(ToolsManagerTest, ArraysAndListsCopyTheirElementsInOrder) {
    const std::string plain[] = {"a", "b", "c"};
    const std::array<int, 4> fixed = {4, 3, 2, 1};
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(Tools().ArrToList(plain), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Tools().ArrToList(fixed), (std::vector<int>{4, 3, 2, 1}));

    std::vector<std::string> list = {"x", "y"};
    auto arr = Tools().ListToArr(list);
    list[0] = "changed";  // a copy, not a view
    EXPECT_EQ(arr[0], "x");
    EXPECT_EQ(arr[1], "y");
}

TEST_F(ToolsManagerTest, SortListShufflesInPlaceWithEveryOrderEquallyLikely) {
    std::vector<int> empty;
    // Comparing addresses shows that the caller gets its own list back; an empty list must come
    // through this too.
    EXPECT_EQ(&Tools().SortList(empty), &empty);
    EXPECT_TRUE(empty.empty());

    // 60000 shuffles of three: each of the six orders about 10000 times. A
    // biased shuffle (swapping with any position) gives 8889 or 11111, one
    // that always moves every element never gives the starting order.
    std::map<std::vector<int>, int> seen;
    const int kRuns = 60000;
    for (int i = 0; i < kRuns; ++i) {
        std::vector<int> list = {1, 2, 3};
        std::vector<int>& result = Tools().SortList(list);
        ASSERT_EQ(&result, &list);
        // The key is the shuffled order itself, and a new key starts at zero before it is
        // incremented.
        ++seen[list];
    }
    // Six keys means that each order of three turned up and nothing else did; a lost or doubled
    // element would add a seventh.
    ASSERT_EQ(seen.size(), 6u);
    // The standard deviation of each count is about 91 (the root of 60000 * 1/6 * 5/6), so a
    // margin of 500 is over five deviations. A fair shuffle very rarely fails, while the biased
    // counts of 8889 and 11111 lie well outside.
    for (const auto& [order, count] : seen) {
        EXPECT_GT(count, 9500) << order[0] << order[1] << order[2];
        EXPECT_LT(count, 10500) << order[0] << order[1] << order[2];
    }
}

TEST_F(ToolsManagerTest, SortListKeepsTheElements) {
    std::vector<std::string> list = {"b", "a", "d", "c", "a"};
    Tools().SortList(list);
    // Sorting removes the random order before the comparison. The doubled "a" shows that
    // duplicates keep their number.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"a", "a", "b", "c", "d"}));
}

TEST_F(ToolsManagerTest, RenderingModesSetBlendingDepthKeywordsAndQueue) {
    struct Case {
        RenderingMode mode;
        int src, dst, zWrite;
        bool alphaTest, alphaBlend, premultiply;
        int queue;
        float modeValue;
    };
    const Case cases[] = {
        {RenderingMode::Opaque, 1, 0, 1, false, false, false, -1, 0.0f},
        {RenderingMode::Cutout, 1, 0, 1, true, false, false, 2450, 1.0f},
        {RenderingMode::Fade, 5, 10, 0, false, true, false, 3000, 2.0f},
        {RenderingMode::Transparent, 1, 10, 0, false, false, true, 3000, 3.0f},
    };
    // Each mode from a fresh material and after every other mode, so that
    // switching really turns the previous mode's keywords off.
    for (const Case& from : cases) {
        // Four modes by four give 16 pairs, including each mode set twice in a row. Opaque after
        // Fade must also bring the queue back from 3000 to -1.
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(from.mode)) + " then " +
                         std::to_string(static_cast<int>(c.mode)));
            engine::Material m("Standard");
            Tools().SetMaterialRenderingMode(m, from.mode);
            Tools().SetMaterialRenderingMode(m, c.mode);
            // The fallback -100 appears in no row, so a property that was never set fails here and
            // cannot pass for an expected value.
            EXPECT_EQ(m.GetInt("_SrcBlend", -100), c.src);
            EXPECT_EQ(m.GetInt("_DstBlend", -100), c.dst);
            EXPECT_EQ(m.GetInt("_ZWrite", -100), c.zWrite);
            EXPECT_EQ(m.IsKeywordEnabled("_ALPHATEST_ON"), c.alphaTest);
            EXPECT_EQ(m.IsKeywordEnabled("_ALPHABLEND_ON"), c.alphaBlend);
            EXPECT_EQ(m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), c.premultiply);
            EXPECT_EQ(m.RenderQueue(), c.queue);
            EXPECT_EQ(m.GetFloat("_Mode", -100.0f), c.modeValue);
            EXPECT_FALSE(m.HasInt("_Mode"));  // "_Mode" is a float property
        }
    }
}

TEST_F(ToolsManagerTest, UnknownRenderingModeChangesNothing) {
    engine::Material m("Standard");
    // Starting from Fade gives the material a keyword and a queue that a wrongly handled mode
    // could disturb.
    Tools().SetMaterialRenderingMode(m, RenderingMode::Fade);
    // Taken after the Fade call, so that only the two calls with unknown modes can move it.
    const std::uint64_t revision = m.Revision();
    Tools().SetMaterialRenderingMode(m, static_cast<RenderingMode>(4));
    Tools().SetMaterialRenderingMode(m, static_cast<RenderingMode>(-1));
    EXPECT_EQ(m.Revision(), revision);
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(m.RenderQueue(), 3000);
}

// The material itself, as the rendering mode switch and the scrolling textures use it.
TEST_F(ToolsManagerTest, MaterialKeepsNamedValuesApartAndReportsChanges) {
    engine::Material m;
    EXPECT_EQ(m.RenderQueue(), engine::Material::kShaderQueue);
    EXPECT_EQ(m.GetInt("_ZWrite", 7), 7);
    EXPECT_EQ(m.GetTexture("_MainTex"), "");
    EXPECT_EQ(m.MainTextureOffset(), (engine::Vec2{0.0f, 0.0f}));
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHATEST_ON"));

    // One name is used for four kinds of value on purpose: each read below must return its own
    // kind, not the last one written.
    m.SetInt("_Value", 3);
    m.SetFloat("_Value", 0.5f);
    m.SetColor("_Value", engine::Color{0.1f, 0.2f, 0.3f, 0.4f});
    m.SetTexture("_Value", "Sprites/grass.svg");
    m.SetMainTextureOffset({0.25f, -0.5f});
    EXPECT_EQ(m.GetInt("_Value"), 3);
    EXPECT_EQ(m.GetFloat("_Value"), 0.5f);
    EXPECT_EQ(m.GetColor("_Value"), (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(m.GetTexture("_Value"), "Sprites/grass.svg");
    // The main texture offset is the one stored under "_MainTex". Giving "_Value" a texture leaves
    // the offset of that name at zero.
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), (engine::Vec2{0.25f, -0.5f}));
    EXPECT_EQ(m.GetTextureOffset("_Value"), (engine::Vec2{}));

    // Only real changes move the revision on.
    const std::uint64_t r = m.Revision();
    // Three calls that change nothing: the value already stored, a keyword that was never enabled,
    // and the queue the material already has.
    m.SetInt("_Value", 3);
    m.DisableKeyword("_NEVER_ON");
    m.SetRenderQueue(-1);
    EXPECT_EQ(m.Revision(), r);
    // The counterpart to the equality above: without it, a counter that never moves would pass.
    m.EnableKeyword("_EMISSION");
    EXPECT_GT(m.Revision(), r);

    // Values outside the range are clamped, not refused: 9000 ends at kMaxQueue, and any negative
    // such as -20 at kShaderQueue.
    m.SetRenderQueue(9000);
    EXPECT_EQ(m.RenderQueue(), engine::Material::kMaxQueue);
    m.SetRenderQueue(-20);
    EXPECT_EQ(m.RenderQueue(), engine::Material::kShaderQueue);
}
