#include "platform/audio/OggFile.h"

#include <array>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kOggPageHeader = 27;  // before the segment table
constexpr std::uint8_t kOggFirstPage = 0x02;
constexpr std::uint64_t kOggNoGranule = ~std::uint64_t{0};

std::uint32_t OggU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t OggU64(const std::uint8_t* p) { return OggU32(p) | (static_cast<std::uint64_t>(OggU32(p + 4)) << 32); }

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting at 0.
std::uint32_t OggPageCrc(const std::uint8_t* page, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zero
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

struct OggPage {
    std::uint8_t flags = 0;
    std::uint64_t granule = 0;
    std::uint32_t serial = 0;
    std::size_t bodyOffset = 0;  // from the file's start
    std::size_t bodySize = 0;
    std::size_t size = 0;  // the whole page
};

// The page at `pos`, when it is whole and its checksum holds.
bool ReadOggPage(std::span<const std::uint8_t> bytes, std::size_t pos, OggPage& out) {
    const std::size_t size = bytes.size();
    if (pos > size || size - pos < kOggPageHeader) return false;
    const std::uint8_t* p = bytes.data() + pos;
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
    const std::size_t segments = p[26];
    if (size - pos < kOggPageHeader + segments) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += p[kOggPageHeader + i];
    const std::size_t whole = kOggPageHeader + segments + body;
    if (size - pos < whole) return false;
    if (OggPageCrc(p, whole) != OggU32(p + 22)) return false;
    out.flags = p[5];
    out.granule = OggU64(p + 6);
    out.serial = OggU32(p + 14);
    out.bodyOffset = pos + kOggPageHeader + segments;
    out.bodySize = body;
    out.size = whole;
    return true;
}

}  // namespace

bool LooksLikeOgg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

bool ParseOgg(std::span<const std::uint8_t> bytes, WavInfo& out, std::string& error) {
    out = WavInfo{};
    if (!LooksLikeOgg(bytes)) {
        error = "not an Ogg file";
        return false;
    }
    OggPage first;
    if (!ReadOggPage(bytes, 0, first) || !(first.flags & kOggFirstPage)) {
        error = "the first Ogg page is damaged";
        return false;
    }
    // The Vorbis identification header: packet type 1, "vorbis", version 0,
    // channels, rate, three bit rates, the block sizes and the framing bit.
    const std::uint8_t* id = bytes.data() + first.bodyOffset;
    if (first.bodySize < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const int channels = id[11];
    const std::uint32_t rate = OggU32(id + 12);
    if (OggU32(id + 7) != 0 || channels == 0 || rate == 0 || rate > 1000000 || !(id[29] & 1)) {
        error = "unsupported Vorbis header";
        return false;
    }
    // The last whole page of this stream that ends a packet: its granule
    // position is the frame count. Searched from the end: a cut file keeps
    // what its whole pages hold.
    std::uint64_t frames = kOggNoGranule;
    for (std::size_t pos = bytes.size() >= kOggPageHeader ? bytes.size() - kOggPageHeader : 0; pos > 0; --pos) {
        OggPage page;
        if (bytes[pos] != 'O' || !ReadOggPage(bytes, pos, page)) continue;
        if (page.serial != first.serial || page.granule == kOggNoGranule) continue;
        frames = page.granule;
        break;
    }
    if (frames == kOggNoGranule || frames == 0) {
        error = "no sound in the Ogg stream";
        return false;
    }
    if (frames > (std::uint64_t{1} << 40)) {
        error = "implausible Ogg length";
        return false;
    }
    out.formatTag = kFormatOggVorbis;
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    out.bitsPerSample = 16;
    out.blockAlign = 2 * channels;
    out.dataOffset = 0;
    out.dataBytes = bytes.size();
    out.claimedDataBytes = bytes.size();
    out.frames = static_cast<std::size_t>(frames);
    return true;
}

}  // namespace engine
