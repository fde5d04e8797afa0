#pragma once
// Sound clips: WAV files under the assets folder, loaded by resource path
// ("Audios/Button" is <assets>/Audios/Button.wav, or Button.ogg, Ogg Vorbis,
// where there is no WAV file: the browser build's sound).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/WavFile.h"

namespace engine {

/// One sound clip: its name, its file and the format and length of its
/// samples. Immutable and shared; the samples themselves are decoded by the
/// audio module of the engine that plays the clip.
class AudioClip {
public:
    /// The clip at `path` (no extension) in the current engine's assets,
    /// parsed once per engine and cached. A missing or malformed file gives
    /// one log line naming it (once per path and engine) and null. Null, with
    /// no line, when no engine exists.
    static std::shared_ptr<const AudioClip> Load(std::string_view path);

    /// A clip described by `info`, read from `file`. `path` is its resource
    /// path; the name is its last component.
    AudioClip(std::string path, std::filesystem::path file, const WavInfo& info);

    /// The last component of the resource path ("Button"); what the state line reports.
    const std::string& name() const { return mName; }
    /// The resource path it was loaded by ("Audios/Button").
    const std::string& path() const { return mPath; }
    const std::filesystem::path& file() const { return mFile; }

    /// Length in seconds.
    float length() const { return static_cast<float>(mInfo.seconds()); }
    double lengthAsDouble() const { return mInfo.seconds(); }
    /// Sample frames per second (Hz).
    int frequency() const { return mInfo.sampleRate; }
    int channels() const { return mInfo.channels; }
    /// Sample frames in the clip.
    std::size_t samples() const { return mInfo.frames; }
    const WavInfo& info() const { return mInfo; }

private:
    std::string mPath;
    std::string mName;
    std::filesystem::path mFile;
    WavInfo mInfo;
};

}  // namespace engine
