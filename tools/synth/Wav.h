#pragma once
// Writing 16-bit PCM mono WAV files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

/// The bytes of a canonical 44-byte-header WAV file holding `samples`.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

/// Writes the file next to `path` and renames it into place, so a reader
/// (or a second build writing the same file) never sees half a file.
/// Returns false with `error` set on failure.
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace synth
