// The output limiter: the plain sum passes unchanged below the ceiling, a sum
// of voices far over full scale comes out under -1 dBFS without being
// squared off, and the gain comes back once the loud moment has passed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/OutputLimiter.h"

namespace {

using engine::OutputLimiter;

// Stereo frames of a 440 Hz sine of `amplitude` (1 = full scale) as the mixer
// hands them over: every voice already at the limiter's headroom gain.
std::vector<std::int16_t> MixedSine(double amplitude, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double x = amplitude * OutputLimiter::kVoiceGain * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 44100.0);
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0));
        out[2 * static_cast<std::size_t>(i)] = v;
        out[2 * static_cast<std::size_t>(i) + 1] = static_cast<std::int16_t>(-v);
    }
    return out;
}

int PeakOf(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    int peak = 0;
    for (std::size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

TEST(OutputLimiter, BelowTheCeilingTheSumPassesUnchanged) {
    OutputLimiter limiter;
    const auto in = MixedSine(0.5, 4410);
    auto out = in;
    limiter.Process(out.data(), 4410, 2);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] / OutputLimiter::kVoiceGain, 2.0) << i;
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
}

TEST(OutputLimiter, AnOverloadedSumStaysUnderTheCeilingAndTheGainRecovers) {
    OutputLimiter limiter;
    const int ceiling = static_cast<int>(std::ceil(OutputLimiter::kCeiling * 32767.0f));
    // Four voices peaking together: twice full scale.
    auto loud = MixedSine(2.0, 22050);
    limiter.Process(loud.data(), 22050, 2);
    EXPECT_LE(PeakOf(loud), ceiling);
    EXPECT_GT(PeakOf(loud, loud.size() / 2), ceiling - 400) << "limited far more than needed";
    // Not squared off: the limited wave still has one peak per cycle, not a plateau.
    int pinned = 0;
    for (std::size_t i = loud.size() / 2; i < loud.size(); i += 2) pinned += std::abs(loud[i]) >= ceiling - 2 ? 1 : 0;
    EXPECT_LT(pinned, 22050 / 4 / 10);
    // A quiet passage afterwards is back at the plain sum within half a second.
    auto quiet = MixedSine(0.3, 22050);
    limiter.Process(quiet.data(), 22050, 2);
    EXPECT_GT(limiter.gain(), 0.98f);
}

TEST(OutputLimiter, IgnoresEmptyBuffers) {
    OutputLimiter limiter;
    limiter.Process(nullptr, 10, 2);
    std::int16_t one[2] = {100, -100};
    limiter.Process(one, 0, 2);
    EXPECT_EQ(one[0], 100);
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
}

}  // namespace
