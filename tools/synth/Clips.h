#pragma once
// The game's sound clips, each made from scratch by a recipe in Clips.cpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

/// Mastering. Every sound effect is brought to the same loudness (see
/// Loudness.h) with its peaks held below a ceiling well under full scale, so
/// the sounds the game plays together sit level with each other and their sum
/// keeps headroom. The music sits a few dB under the effects.
constexpr double kEffectLoudness = -24.0;  ///< dB, Loudness()
constexpr double kMusicLoudness = -30.0;   ///< dB, Loudness()
constexpr double kPeakCeilingDb = -8.0;    ///< dBFS, the highest peak of any clip

struct ClipInfo {
    /// File name without ".wav", as the game names the sound ("Button", "shez1").
    const char* name;
    /// What it should sound like, for people reading the list.
    const char* description;
    /// Made to repeat seamlessly (starts and ends in silence).
    bool loops;
    /// A music track: loops seamlessly with no silence at the join, and is
    /// mastered to the music's loudness.
    bool music = false;
};

/// Every clip the synthesiser knows, in a fixed order.
const std::vector<ClipInfo>& AllClips();
/// The clip called `name`, or null.
const ClipInfo* FindClip(std::string_view name);

/// Renders the clip called `name` as 16-bit mono samples at 44.1 kHz,
/// mastered as above; an effect is also DC-free and faded in and out. Empty
/// for an unknown name. The same name always gives the same samples.
std::vector<std::int16_t> Render(std::string_view name);

}  // namespace synth
