/*
 * Scales each frame by the make-up gain and a limiting gain that drops at once on a peak, holds,
 * then eases back towards 1.
 */
#include "platform/audio/OutputLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

// At 44100 Hz the hold is 44100 / 50 = 882 frames; a rate below 1 counts as 1.
OutputLimiter::OutputLimiter(int sampleRate)
    : mRelease(1.0f - std::exp(-1.0f / (0.12f * static_cast<float>(std::max(sampleRate, 1))))),
      mHoldFrames(std::max(sampleRate, 1) / 50) {}

void OutputLimiter::Process(std::int16_t* samples, int frames, int channels) {
    if (!samples || frames <= 0 || channels <= 0) return;
    constexpr float kMakeUp = 1.0f / kVoiceGain;
    constexpr float kFull = 32767.0f;
    for (int f = 0; f < frames; ++f) {
        std::int16_t* frame = samples + static_cast<std::ptrdiff_t>(f) * channels;
        int peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(static_cast<int>(frame[c])));
        const float level = static_cast<float>(peak) * kMakeUp / kFull;
        if (mHoldLeft > 0)
            --mHoldLeft;
        else
            mGain += (1.0f - mGain) * mRelease;
        // Tested after the recovery step, so a gain that has risen too far is caught in the same
        // frame. A peak of 32767 gives level 2, gain 0.44565 and an output near 29205.
        if (level * mGain > kCeiling) {
            mGain = kCeiling / level;
            mHoldLeft = mHoldFrames;
        }
        const float g = mGain * kMakeUp;
        for (int c = 0; c < channels; ++c)
            frame[c] = static_cast<std::int16_t>(std::lround(std::clamp(frame[c] * g, -kFull, kFull)));
    }
}

}  // namespace engine
