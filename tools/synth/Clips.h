#pragma once
// The game's sound clips, each made from scratch by a recipe in Clips.cpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

/// Peak level every clip is normalised to: about -3 dBFS.
constexpr double kPeakLevel = 0.7071;

struct ClipInfo {
    /// File name without ".wav", as the game names the sound ("Button", "shez1").
    const char* name;
    /// What it should sound like, for people reading the list.
    const char* description;
    /// Made to repeat seamlessly (starts and ends in silence).
    bool loops;
};

/// Every clip the synthesiser knows, in a fixed order.
const std::vector<ClipInfo>& AllClips();
/// The clip called `name`, or null.
const ClipInfo* FindClip(std::string_view name);

/// Renders the clip called `name` as 16-bit mono samples at 44.1 kHz:
/// faded in and out, DC-free, peak-normalised to kPeakLevel. Empty for an
/// unknown name. The same name always gives the same samples.
std::vector<std::int16_t> Render(std::string_view name);

}  // namespace synth
