#pragma once
// Test helpers for sound: WAV files written on the spot, and an engine whose
// assets folder is a temporary one the test fills.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"

namespace audiotest {

/// What to put in a WAV file. Samples are a quiet 440 Hz tone.
struct WavLayout {
    int formatTag = 1;  // 1 integer PCM, 3 float, anything else for bad files
    int channels = 1;
    int sampleRate = 44100;
    int bits = 16;
    std::size_t frames = 0;
    bool extensible = false;     // write the format as WAVE_FORMAT_EXTENSIBLE
    int chunkBeforeData = 0;     // bytes of a "LIST" chunk between format and data (odd sizes get a pad byte)
    std::size_t claimExtra = 0;  // bytes the data chunk claims beyond what is written
};

inline void Put(std::vector<std::uint8_t>& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline std::vector<std::uint8_t> MakeWav(const WavLayout& s) {
    const int bytesPerSample = s.bits / 8;
    const std::size_t dataBytes = s.frames * static_cast<std::size_t>(s.channels * bytesPerSample);
    std::vector<std::uint8_t> fmt;
    Put(fmt, s.extensible ? 0xFFFE : static_cast<std::uint64_t>(s.formatTag), 2);
    Put(fmt, static_cast<std::uint64_t>(s.channels), 2);
    Put(fmt, static_cast<std::uint64_t>(s.sampleRate), 4);
    Put(fmt, static_cast<std::uint64_t>(s.sampleRate * s.channels * bytesPerSample), 4);
    Put(fmt, static_cast<std::uint64_t>(s.channels * bytesPerSample), 2);
    Put(fmt, static_cast<std::uint64_t>(s.bits), 2);
    if (s.extensible) {
        Put(fmt, 22, 2);
        Put(fmt, static_cast<std::uint64_t>(s.bits), 2);
        Put(fmt, 0, 4);  // channel mask
        Put(fmt, static_cast<std::uint64_t>(s.formatTag), 2);
        const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), guidTail, guidTail + 14);
    }
    std::vector<std::uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    Put(body, fmt.size(), 4);
    body.insert(body.end(), fmt.begin(), fmt.end());
    if (s.chunkBeforeData > 0) {
        PutTag(body, "LIST");
        Put(body, static_cast<std::uint64_t>(s.chunkBeforeData), 4);
        body.insert(body.end(), static_cast<std::size_t>(s.chunkBeforeData + (s.chunkBeforeData & 1)), 'x');
    }
    PutTag(body, "data");
    Put(body, dataBytes + s.claimExtra, 4);
    for (std::size_t f = 0; f < s.frames; ++f) {
        const double v = 0.25 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(f) / s.sampleRate);
        for (int c = 0; c < s.channels; ++c) {
            if (s.formatTag == 3 && s.bits == 32) {
                const float x = static_cast<float>(v);
                std::uint32_t u = 0;
                std::memcpy(&u, &x, 4);
                Put(body, u, 4);
            } else if (s.bits == 8) {
                Put(body, static_cast<std::uint64_t>(128 + std::lround(v * 127)), 1);
            } else {
                const auto scaled = static_cast<std::int64_t>(std::lround(v * std::ldexp(1.0, s.bits - 1)));
                Put(body, static_cast<std::uint64_t>(scaled), bytesPerSample);
            }
        }
    }
    std::vector<std::uint8_t> file;
    PutTag(file, "RIFF");
    Put(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Fixture: a fresh engine whose assets folder is a new temporary folder.
class AudioEngineTest : public testutil::EngineTest {
protected:
    AudioEngineTest() { Restart(); }

    /// Replaces the engine with a fresh one over the same folders, silent
    /// unless `openDevice` (then the sound device is opened, when there is one).
    void Restart(bool openDevice = false) {
        engine::BootOptions options = testutil::TestBoot();
        options.openAudio = openDevice;
        EngineTest::Restart([this](engine::EngineConfig& c) { c.assetsDir = assets.path(); }, options);
    }
    /// Writes Audios/<name>.wav: 16-bit mono at 44.1 kHz, `seconds` long.
    void AddClip(const std::string& name, double seconds) {
        WavLayout s;
        s.frames = static_cast<std::size_t>(std::lround(seconds * 44100.0));
        WriteBytes(assets.path() / "Audios" / (name + ".wav"), MakeWav(s));
    }
    /// How many log lines contain `fragment`.
    std::size_t LinesWith(const std::string& fragment) {
        std::size_t n = 0;
        for (const auto& l : Log().Lines()) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }

    testutil::TempDir assets;
};

}  // namespace audiotest
