// Ogg Vorbis clips (what the browser build ships): format and length read
// from the stream's first and last pages, a clear error for a damaged or
// foreign stream, and the clip loader taking NAME.ogg where no NAME.wav is.

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTestAssets.h"
#include "platform/audio/OggFile.h"

namespace {

using audiotest::AudioEngineTest;
using audiotest::Put;
using audiotest::WriteBytes;
using engine::AudioClip;

// Builds small Ogg Vorbis streams in memory and checks what ParseOgg and the clip loader make of
// them. MakeOgg lays out the header and audio pages, Page frames each one, and Crc seals it. The
// tests use the result whole, cut short or with a bit flipped. The audio bodies are filler, so
// only headers, checksums and page positions matter here, and nothing may try to decode the sound.
std::uint32_t Crc(const std::vector<std::uint8_t>& page) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        // Bytes enter at the top and shift left, starting from zero and with no final inversion.
        // This is Ogg's checksum, not the mirrored CRC-32 of zip files.
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One Ogg page holding `body` (any size: laced into 255-byte segments).
std::vector<std::uint8_t> Page(std::uint8_t flags, std::uint64_t granule, std::uint32_t serial, std::uint32_t seq,
                               const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> p = {'O', 'g', 'g', 'S', 0, flags};
    Put(p, granule, 8);
    Put(p, serial, 4);
    Put(p, seq, 4);
    Put(p, 0, 4);  // the checksum, filled in below
    // A value below 255 ends the packet, so one is added even when the remainder is 0: 300 bytes
    // give 255, 45 and 510 give 255, 255, 0.
    std::vector<std::uint8_t> lacing(body.size() / 255, 255);
    lacing.push_back(static_cast<std::uint8_t>(body.size() % 255));
    // The count is a single byte, which limits a body to 65024 bytes; the largest one built here
    // has 820.
    p.push_back(static_cast<std::uint8_t>(lacing.size()));
    p.insert(p.end(), lacing.begin(), lacing.end());
    p.insert(p.end(), body.begin(), body.end());
    // Must run while the checksum field is still zero, as a reader computes it the same way. The
    // field starts at byte 22, after 6 + 8 + 4 + 4 bytes, and is stored low byte first.
    const std::uint32_t crc = Crc(p);
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return p;
}

struct OggLayout {
    int channels = 1;
    std::uint32_t rate = 44100;
    // Counted per channel: 22050 at 44100 Hz is half a second, mono or stereo.
    std::uint64_t frames = 22050;
    // Keep it at six letters, or the fields behind it in the header move.
    const char* codec = "vorbis";
    int audioPages = 3;  // the frames spread over them; the last one ends the stream
};

std::vector<std::uint8_t> MakeOgg(const OggLayout& s) {
    constexpr std::uint32_t kSerial = 0x1234ABCD;
    // Packet type 1, the identification header. With the fields below it comes to 30 bytes, which
    // makes the first page 27 + 1 + 30 = 58 bytes long.
    std::vector<std::uint8_t> id = {1};
    id.insert(id.end(), s.codec, s.codec + std::strlen(s.codec));
    Put(id, 0, 4);  // version
    id.push_back(static_cast<std::uint8_t>(s.channels));
    Put(id, s.rate, 4);
    Put(id, 0, 4);
    Put(id, 64000, 4);
    Put(id, 0, 4);
    id.push_back(0xB8);  // block sizes 256 and 2048
    id.push_back(1);     // framing
    // Flag 0x02 marks the first page of the stream.
    std::vector<std::uint8_t> out = Page(0x02, 0, kSerial, 0, id);
    // The comment and setup headers (their content is the decoder's business).
    std::vector<std::uint8_t> setup(300, 0x55);
    setup[0] = 3;
    auto headers = Page(0, 0, kSerial, 1, setup);
    out.insert(out.end(), headers.begin(), headers.end());
    for (int i = 1; i <= s.audioPages; ++i) {
        std::vector<std::uint8_t> audio(700 + 40 * i, static_cast<std::uint8_t>(i));
        // The position is the running total at the end of the page: 7350, 14700, 22050 by default.
        // Multiplying before dividing makes the last page carry exactly the full count, even for
        // 144017 frames over three pages. Flag 0x04 marks the last page.
        auto page = Page(i == s.audioPages ? 0x04 : 0, s.frames * i / s.audioPages, kSerial, 1 + i, audio);
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

TEST(OggFile, FormatAndLengthComeFromTheFirstAndLastPages) {
    struct Case {
        const char* name;
        OggLayout layout;
    };
    const Case cases[] = {
        {"mono", {1, 44100, 22050}},
        {"stereo48k", {2, 48000, 48000 * 3 + 17}},
        {"onePage", {1, 22050, 1000, "vorbis", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = MakeOgg(c.layout);
        engine::WavInfo info;
        std::string error;
        ASSERT_TRUE(engine::ParseOgg(bytes, info, error)) << error;
        EXPECT_EQ(info.formatTag, engine::kFormatOggVorbis);
        EXPECT_EQ(info.channels, c.layout.channels);
        EXPECT_EQ(info.sampleRate, static_cast<int>(c.layout.rate));
        EXPECT_EQ(info.frames, c.layout.frames);
        EXPECT_NEAR(info.seconds(), static_cast<double>(c.layout.frames) / c.layout.rate, 1e-12);
    }
}

TEST(OggFile, DamagedOrForeignStreamsAreRefusedWithAReason) {
    std::vector<std::uint8_t> good = MakeOgg({});
    std::vector<std::uint8_t> flipped = good;
    // Byte 40 is the low byte of the sample rate, so 44100 would read as a believable 44101; only
    // the checksum tells.
    flipped[40] ^= 0x01;  // inside the identification header: the first page's checksum fails
    std::vector<std::uint8_t> opus = MakeOgg({1, 48000, 48000, "OpusHe"});
    // Page seals this header correctly, so it gets past the checksum and fails on its channel
    // count.
    std::vector<std::uint8_t> noChannels = MakeOgg({0, 44100, 100});
    // Cuts exactly between pages, after the 58-byte first page and the 27 + 2 + 300 bytes of the
    // second. Both are whole, but their position is 0.
    std::vector<std::uint8_t> headersOnly(good.begin(), good.begin() + 58 + 27 + 2 + 300);
    const std::string wav = "RIFF\x24\0\0\0WAVEfmt ";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"wav", {wav.begin(), wav.end()}, "not an Ogg file"},
        {"cutInFirstPage", {good.begin(), good.begin() + 40}, "the first Ogg page is damaged"},
        {"flipped", flipped, "the first Ogg page is damaged"},
        {"opus", opus, "not an Ogg Vorbis stream"},
        {"noChannels", noChannels, "unsupported Vorbis header"},
        {"headersOnly", headersOnly, "no sound in the Ogg stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WavInfo info;
        std::string error;
        EXPECT_FALSE(engine::ParseOgg(c.bytes, info, error));
        // The whole text is compared, so rewording a reason in the parser means changing it here
        // too.
        EXPECT_EQ(error, c.problem);
    }
}

TEST(OggFile, ACutFilePlaysWhatItsWholePagesHold) {
    const std::vector<std::uint8_t> whole = MakeOgg({1, 44100, 30000, "vorbis", 3});
    // The last page lost its tail: the length is where the page before it ends.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 100);
    engine::WavInfo info;
    std::string error;
    ASSERT_TRUE(engine::ParseOgg(cut, info, error)) << error;
    // The pages end at 10000, 20000 and 30000 frames; without the third, the second one sets the
    // length.
    EXPECT_EQ(info.frames, 20000u);
}

class OggClipTest : public AudioEngineTest {};

TEST_F(OggClipTest, TheLoaderTakesAnOggFileWhereNoWavIs) {
    WriteBytes(assets.path() / "Audios" / "tune.ogg", MakeOgg({2, 48000, 96000}));
    auto clip = AudioClip::Load("Audios/tune");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->lengthAsDouble(), 2.0, 1e-12);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->file().extension(), ".ogg");
    EXPECT_TRUE(Log().Lines().empty());

    // A WAV of the same name comes first; a damaged Ogg file is reported by name.
    AddClip("both", 0.5);
    WriteBytes(assets.path() / "Audios" / "both.ogg", MakeOgg({}));
    ASSERT_NE(AudioClip::Load("Audios/both"), nullptr);
    // Both files are valid, so the extension alone shows which one was taken.
    EXPECT_EQ(AudioClip::Load("Audios/both")->file().extension(), ".wav");
    std::vector<std::uint8_t> bad = MakeOgg({});
    bad[40] ^= 1;
    WriteBytes(assets.path() / "Audios" / "bad.ogg", bad);
    EXPECT_EQ(AudioClip::Load("Audios/bad"), nullptr);
    // The log is never emptied here, so this one line also proves that the loads of "both"
    // reported nothing.
    ASSERT_EQ(Log().Lines().size(), 1u);
    EXPECT_NE(Log().Lines()[0].text.find("Audio: cannot load clip \"Audios/bad\": the first Ogg page is damaged in "),
              std::string::npos)
        << Log().Lines()[0].text;
    // The folder is a temporary one, so only the file name in the message can be checked.
    EXPECT_NE(Log().Lines()[0].text.find("bad.ogg"), std::string::npos);
}

}  // namespace
