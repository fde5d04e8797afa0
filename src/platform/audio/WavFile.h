#pragma once
// Reading the header of a RIFF/WAVE file: enough to know a clip's format and
// length without decoding it. SDL_mixer decodes the samples; this reader is
// what the audio layer trusts for timing, so it works with or without a
// sound device.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// The format and extent of a WAV file's sample data.
struct WavInfo {
    /// WAVE format tag after resolving WAVE_FORMAT_EXTENSIBLE: 1 integer PCM, 3 IEEE float.
    int formatTag = 0;
    int channels = 0;
    /// Sample frames per second (Hz).
    int sampleRate = 0;
    int bitsPerSample = 0;
    /// Bytes per sample frame (all channels).
    int blockAlign = 0;
    /// Offset of the first sample byte in the file.
    std::size_t dataOffset = 0;
    /// Bytes of sample data actually present (a header that claims more than
    /// the file holds is clamped to the file).
    std::size_t dataBytes = 0;
    /// Bytes the data chunk's header claims; more than dataBytes when the file
    /// is cut short (a recorder's header written ahead, or a damaged copy).
    std::size_t claimedDataBytes = 0;
    /// Whole sample frames in the data.
    std::size_t frames = 0;
    /// Bytes the RIFF header claims follow it, and the bytes that do.
    std::size_t claimedRiffBytes = 0;
    std::size_t riffBytes = 0;

    /// True when the header's lengths are the bytes present, so a decoder that
    /// trusts them (SDL_mixer allocates what the data chunk claims) is safe.
    bool lengthsTrue() const { return claimedDataBytes == dataBytes && claimedRiffBytes <= riffBytes; }

    /// Length in seconds.
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

/// Parses the header of a WAV file held in memory. Accepts integer PCM of 8,
/// 16, 24 or 32 bits and 32- or 64-bit float, plain or extensible, with any
/// other chunks (LIST, fact, ...) around the data. Returns false and sets
/// `error` to a short description of what is wrong otherwise.
bool ParseWav(std::span<const std::uint8_t> bytes, WavInfo& out, std::string& error);

/// Makes the header of a WAV file held in memory true before a decoder sees
/// it: the file ends with the last whole sample frame, the data chunk claims
/// exactly those frames and the RIFF header the bytes that follow it (chunks
/// after the data, which the game never reads, go). `info` is what ParseWav
/// said of `bytes`; it is updated to match.
void MakeWavLengthsTrue(std::vector<std::uint8_t>& bytes, WavInfo& info);

}  // namespace engine
