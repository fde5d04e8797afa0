#pragma once
// The last stage of the mix: makes up the headroom the voices were mixed
// with and holds the output's peaks below a ceiling, so however many sounds
// overlap, what reaches the speaker never clips.
//
// The mixer adds every voice at kVoiceGain (−6 dB), so a sum of voices can
// reach twice full scale before the mixer itself would have to clamp. The
// limiter multiplies by 1 / kVoiceGain and, wherever the result would pass
// the ceiling, lowers the gain at once for that sample, holds it 20 ms (so
// the next cycles of the same loud sound are not squared off) and lets it
// recover smoothly (release about 120 ms). Below the ceiling the output is the plain
// sum, unchanged. It runs on the sound device's thread and owns all its state.

#include <cstdint>

namespace engine {

class OutputLimiter {
public:
    /// Gain every voice is mixed at before the limiter (so 1 / kVoiceGain of headroom).
    static constexpr float kVoiceGain = 0.5f;
    /// The highest output peak: −1 dBFS.
    static constexpr float kCeiling = 0.8913f;

    explicit OutputLimiter(int sampleRate = 44100);

    /// Limits `frames` interleaved frames of `channels` 16-bit samples in place.
    /// The channels of a frame share one gain, so the stereo image holds.
    void Process(std::int16_t* samples, int frames, int channels);

    /// The gain applied to the last frame, besides the make-up (1 when idle).
    float gain() const { return mGain; }

private:
    float mGain = 1.0f;
    float mRelease;   // per-frame share of the way back to 1
    int mHoldFrames;  // frames the gain holds after a peak (20 ms: a cycle of the lowest notes)
    int mHoldLeft = 0;
};

}  // namespace engine
