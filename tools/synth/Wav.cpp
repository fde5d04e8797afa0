/*
 * Builds a complete mono 16-bit WAV image in memory and, separately, puts a byte buffer on disk
 * through a temporary file. The encoder appends header fields in file order using the small Put
 * helpers, so their sequence is the format. The writer replaces the target only after all bytes
 * have been written without a stream error.
 */
#include "synth/Wav.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace synth {

namespace {
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    // Shifting emits the low byte first whatever the host's byte order: 0x01020304 becomes 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes. Three samples
    // give 6 data bytes, 42 here and a 50-byte file.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // integer PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<std::uint32_t>(sampleRate));
    Put32(b, static_cast<std::uint32_t>(sampleRate) * 2);
    Put16(b, 2);   // bytes per frame
    Put16(b, 16);  // bits per sample
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                         std::string& error) {
    std::filesystem::path tmp = path;
    // Staying in the target's directory lets the rename replace it in one step; the process id
    // keeps concurrent processes apart, but not threads writing the same path.
    tmp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Forces buffered bytes out so that a failed write shows in the check below.
        out.flush();
        if (!out) {
            error = "cannot write " + tmp.string();
            std::filesystem::remove(tmp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
        // This call overwrites ec, so the message has to be built first.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace synth
