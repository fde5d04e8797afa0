// The desktop haptics without a rumbling device: patterns are silent and the
// haptic subsystem is let go again.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/sdk/Haptics.h"

using namespace engine;

namespace {
class HapticsTest : public testutil::EngineTest {};
}  // namespace

TEST_F(HapticsTest, WithoutADevicePatternsDoNothing) {
    auto& haptics = Sdk::Module().SetHaptics(std::make_unique<SdlHaptics>());
    haptics.Play(HapticPattern::Success);
    if (haptics.deviceOpen()) GTEST_SKIP() << "this machine has a haptic device";
    haptics.Play(HapticPattern::Failure);
    Seconds(1.0);
    EXPECT_FALSE(haptics.subsystemStarted());
    EXPECT_EQ(Sdk::Module().pendingCount(), 0u);  // no pulses waiting for a device that is not there
}

namespace {
std::vector<std::vector<int>> gVibrated;
void RecordVibration(const std::vector<int>& pattern) { gVibrated.push_back(pattern); }
}  // namespace

// A vibration motor (the browser's navigator.vibrate) gets each pattern
// whole, on and off times in milliseconds, the pulses' own lengths and pauses.
TEST_F(HapticsTest, AVibrationMotorGetsEachPatternAsOnAndOffTimes) {
    gVibrated.clear();
    auto& haptics = Sdk::Module().SetHaptics(std::make_unique<VibrationHaptics>(&RecordVibration));
    const struct {
        HapticPattern pattern;
        std::vector<int> ms;
    } cases[] = {
        {HapticPattern::Success, {35, 70, 45}},
        {HapticPattern::Failure, {90, 80, 90, 80, 140}},
        {HapticPattern::Hit, {18}},
        {HapticPattern::Kiss, {25, 60, 30}},
    };
    for (const auto& c : cases) {
        haptics.Play(c.pattern);
        ASSERT_FALSE(gVibrated.empty());
        EXPECT_EQ(gVibrated.back(), c.ms);
        // The motor plays the pauses itself: nothing is left waiting.
        EXPECT_EQ(Sdk::Module().pendingCount(), 0u);
    }
    EXPECT_EQ(gVibrated.size(), 4u);
}
