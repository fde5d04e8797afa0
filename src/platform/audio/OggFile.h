#pragma once
// Reading the headers of an Ogg Vorbis file: enough to know a clip's format
// and length without decoding it (the browser build ships its sound as Ogg
// Vorbis; SDL_mixer decodes it). The length is the granule position of the
// stream's last page, which for Vorbis counts the sample frames decoded by
// its end.

#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/WavFile.h"

namespace engine {

/// The format tag an Ogg Vorbis clip's WavInfo carries.
inline constexpr int kFormatOggVorbis = 0x674F;

/// Whether `bytes` start like an Ogg file ("OggS").
bool LooksLikeOgg(std::span<const std::uint8_t> bytes);

/// Parses the first page (the Vorbis identification header) and the last
/// page of the first logical stream in an Ogg file held in memory, checking
/// both pages' checksums. Fills `out` with the channels, the sample rate and
/// the frames (formatTag kFormatOggVorbis, dataOffset 0, dataBytes the file's
/// size; bitsPerSample 16, what the decoder gives). Returns false and sets
/// `error` to a short description otherwise.
bool ParseOgg(std::span<const std::uint8_t> bytes, WavInfo& out, std::string& error);

}  // namespace engine
