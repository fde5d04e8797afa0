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
