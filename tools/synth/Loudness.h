#pragma once
// How loud a clip sounds, the way the mix is balanced: a K-weighted, gated
// loudness in the manner of ITU-R BS.1770 (a high shelf of +4 dB above
// about 1.7 kHz, a high-pass at 38 Hz, mean square over blocks, quiet blocks
// left out), on blocks of 100 ms with half overlap so that short effects are
// measured by their sounding part. The result is in dB relative to full
// scale (LUFS-like; a full-scale 1 kHz sine reads about -3).

#include <cstdint>
#include <vector>

namespace synth {

/// Loudness of mono samples at 44.1 kHz in [-1, 1]; -70 for silence.
double Loudness(const std::vector<float>& samples);
/// The same for 16-bit samples.
double Loudness(const std::vector<std::int16_t>& samples);

/// Peak level in dBFS of 16-bit samples (-120 for silence).
double PeakDb(const std::vector<std::int16_t>& samples);

}  // namespace synth
