/*
 * Works out the format and length of a WAV clip held in memory without decoding its samples.
 * ParseWav walks the chunks from offset 12 up to the sample data, then refuses formats outside its
 * limits, recording both the lengths the header claims and the bytes present. MakeWavLengthsTrue
 * takes that result, cuts the buffer and rewrites the two length fields, so it must follow a
 * successful ParseWav of the same bytes.
 */
#include "platform/audio/WavFile.h"

#include <cstring>

namespace engine {

namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;

// Builds the value low byte first, as RIFF stores it, so neither alignment nor the machine's byte
// order matters.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

bool ParseWav(std::span<const std::uint8_t> bytes, WavInfo& out, std::string& error) {
    out = WavInfo{};
    const std::size_t size = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (size < 12 || !Tag(b, "RIFF") || !Tag(b + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    out.claimedRiffBytes = U32(b + 4);
    out.riffBytes = size - 8;
    bool haveFormat = false;
    std::size_t pos = 12;
    // A full 8-byte chunk header must be left, which keeps body within size and the subtraction
    // for available from wrapping.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = b + pos;
        const std::size_t chunkSize = U32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t available = size - body;
        if (Tag(chunk, "fmt ")) {
            if (chunkSize < 16 || available < 16) {
                error = "format chunk too short";
                return false;
            }
            const std::uint8_t* f = b + body;
            out.formatTag = U16(f);
            out.channels = U16(f + 2);
            // A rate of 0x80000000 or more turns negative here and fails the range check below.
            out.sampleRate = static_cast<int>(U32(f + 4));
            out.blockAlign = U16(f + 12);
            out.bitsPerSample = U16(f + 14);
            if (out.formatTag == kFormatExtensible) {
                // The real format is the first two bytes of the sub-format GUID.
                if (chunkSize < 40 || available < 40) {
                    error = "extensible format chunk too short";
                    return false;
                }
                out.formatTag = U16(f + 24);
            }
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            if (!haveFormat) {
                error = "sample data before the format chunk";
                return false;
            }
            out.dataOffset = body;
            // A file cut short keeps what it has: a claim of 1000 bytes with 600 present gives
            // dataBytes 600 and claimedDataBytes 1000.
            out.dataBytes = chunkSize <= available ? chunkSize : available;
            out.claimedDataBytes = chunkSize;
            break;
        }
        // Past this check body + chunkSize lies within the file, so the next position cannot
        // overflow.
        if (chunkSize > available) break;
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        error = "no format chunk";
        return false;
    }
    if (out.dataOffset == 0) {
        error = "no sample data chunk";
        return false;
    }
    const bool pcm = out.formatTag == kFormatPcm && (out.bitsPerSample == 8 || out.bitsPerSample == 16 ||
                                                     out.bitsPerSample == 24 || out.bitsPerSample == 32);
    const bool flt = out.formatTag == kFormatFloat && (out.bitsPerSample == 32 || out.bitsPerSample == 64);
    if (!pcm && !flt) {
        error = "unsupported sample format (tag " + std::to_string(out.formatTag) + ", " +
                std::to_string(out.bitsPerSample) + " bits)";
        return false;
    }
    if (out.channels < 1 || out.channels > 8) {
        error = "bad channel count " + std::to_string(out.channels);
        return false;
    }
    if (out.sampleRate < 1000 || out.sampleRate > 384000) {
        error = "bad sample rate " + std::to_string(out.sampleRate);
        return false;
    }
    // Channels and bits are in range by now, so equality also proves blockAlign nonzero for the
    // division below; 2 channels of 16 bits need 4.
    if (out.blockAlign != out.channels * (out.bitsPerSample / 8)) {
        error = "block size " + std::to_string(out.blockAlign) + " does not match the format";
        return false;
    }
    out.frames = out.dataBytes / static_cast<std::size_t>(out.blockAlign);
    return true;
}

void MakeWavLengthsTrue(std::vector<std::uint8_t>& bytes, WavInfo& info) {
    if (info.dataOffset < 12 || info.dataOffset > bytes.size() || info.blockAlign <= 0) return;
    // Counting whole frames drops a partial one: 10 data bytes at offset 44 with 4-byte frames
    // make 2 frames, so data is 8, end 52 and the RIFF length 44.
    const std::size_t data = info.frames * static_cast<std::size_t>(info.blockAlign);
    const std::size_t end = info.dataOffset + data;
    // The buffer may only shrink, and both lengths must fit 32-bit fields; otherwise bytes and
    // info stay untouched.
    if (end > bytes.size() || end > 0xFFFFFFFFu) return;
    bytes.resize(end);
    // The data chunk's length field is the four bytes just before its first sample.
    PutU32(bytes.data() + info.dataOffset - 4, static_cast<std::uint32_t>(data));
    PutU32(bytes.data() + 4, static_cast<std::uint32_t>(end - 8));
    info.dataBytes = info.claimedDataBytes = data;
    info.riffBytes = info.claimedRiffBytes = end - 8;
}

}  // namespace engine
