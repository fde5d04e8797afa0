#pragma once
// Reading the header of a RIFF/WAVE file: enough to know a clip's format and
// length without decoding it. SDL_mixer decodes the samples; this reader is
// what the audio layer trusts for timing, so it works with or without a
// sound device.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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

    /// Length in seconds.
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

/// Parses the header of a WAV file held in memory. Accepts integer PCM of 8,
/// 16, 24 or 32 bits and 32- or 64-bit float, plain or extensible, with any
/// other chunks (LIST, fact, ...) around the data. Returns false and sets
/// `error` to a short description of what is wrong otherwise.
bool ParseWav(std::span<const std::uint8_t> bytes, WavInfo& out, std::string& error);

}  // namespace engine
