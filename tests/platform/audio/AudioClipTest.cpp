// Sound clips: format and length read from the WAV file, one log line for a
// bad file, and one load per path and engine.

#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/audio/AudioTestAssets.h"

namespace {

using audiotest::AudioEngineTest;
using audiotest::MakeWav;
using audiotest::WavLayout;
using audiotest::WriteBytes;
using audiotest::WriteText;
using engine::AudioClip;

// Writes WAV files into a temporary assets folder and checks what AudioClip::Load makes of them.
// Good files must report length, rate, channels and frame count; bad ones must give null and a log
// line. The engine remembers earlier loads, failures as well as successes, so cases that share an
// engine use distinct names, and Restart gives a clean slate.
class AudioClipTest : public AudioEngineTest {};

TEST_F(AudioClipTest, LengthAndFormatComeFromTheFile) {
    struct Case {
        const char* name;
        WavLayout layout;
        double seconds;
    };
    // The fields left out keep their defaults: plain format chunk, nothing before the data, no
    // false size claim. The special cases below switch those on one at a time.
    auto makeLayout = [](int tag, int channels, int rate, int bits, std::size_t frames) {
        WavLayout s;
        s.formatTag = tag;
        s.channels = channels;
        s.sampleRate = rate;
        s.bits = bits;
        s.frames = frames;
        return s;
    };
    std::vector<Case> cases = {
        {"mono16", makeLayout(1, 1, 44100, 16, 22050), 0.5},
        {"stereo8", makeLayout(1, 2, 22050, 8, 5512), 5512.0 / 22050.0},
        {"mono24", makeLayout(1, 1, 48000, 24, 48000), 1.0},
        {"float32", makeLayout(3, 2, 44100, 32, 4410), 0.1},
        {"pcm32", makeLayout(1, 1, 8000, 32, 2000), 0.25},
    };
    // The format chunk grows from 16 to 40 bytes: its first field says 0xFFFE and the real tag, 1,
    // sits further in, so a reader that looks only at the first field would not find PCM.
    WavLayout ext = makeLayout(1, 2, 44100, 16, 11025);
    ext.extensible = true;
    cases.push_back({"extensible", ext, 0.25});
    // The extra chunk claims 7 bytes but fills 8; skipping just 7 would land on the pad byte and
    // misread the next tag.
    WavLayout list = makeLayout(1, 1, 44100, 16, 4410);
    list.chunkBeforeData = 7;  // odd: padded to 8
    cases.push_back({"listFirst", list, 0.1});
    // 4410 mono frames of 2 bytes are 8820 bytes, while the header claims 108820. The length must
    // follow the bytes present, 0.1 s; the claim would give about 1.23 s.
    WavLayout overclaim = makeLayout(1, 1, 44100, 16, 4410);
    overclaim.claimExtra = 100000;  // a header written before the recording was cut short
    cases.push_back({"overclaim", overclaim, 0.1});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(assets.path() / "Audios" / (std::string(c.name) + ".wav"), MakeWav(c.layout));
        auto clip = AudioClip::Load(std::string("Audios/") + c.name);
        ASSERT_NE(clip, nullptr);
        // The tolerance demands double precision: 0.1 rounded to float is already off by about
        // 1.5e-9.
        EXPECT_NEAR(clip->lengthAsDouble(), c.seconds, 1e-9);
        EXPECT_EQ(clip->frequency(), c.layout.sampleRate);
        EXPECT_EQ(clip->channels(), c.layout.channels);
        // Counts frames, not single channel values: stereo8 gives 5512, not 11024.
        EXPECT_EQ(clip->samples(), c.layout.frames);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->path(), std::string("Audios/") + c.name);
    }
    // Only the cut file is reported, once, naming what is missing.
    ASSERT_EQ(Log().Lines().size(), 1u);
    EXPECT_NE(Log().Lines()[0].text.find("Audio: clip \"Audios/overclaim\""), std::string::npos);
    EXPECT_NE(Log().Lines()[0].text.find("is cut short: 8820 of 108820 bytes of sound; it plays what is there"),
              std::string::npos)
        << Log().Lines()[0].text;
}

TEST_F(AudioClipTest, BadFilesLogOneLineEachAndGiveNull) {
    WavLayout adpcm;
    adpcm.formatTag = 2;
    adpcm.frames = 100;
    WavLayout twelveBit;
    twelveBit.bits = 12;
    twelveBit.frames = 100;
    WavLayout noChannels;
    noChannels.channels = 0;
    std::vector<std::uint8_t> noData = MakeWav(WavLayout{});
    noData.resize(12 + 8 + 16);  // RIFF header and the format chunk only
    std::vector<std::uint8_t> truncated = MakeWav(WavLayout{});
    // Keeps 12 bytes of RIFF/WAVE header and 8 of chunk header, so the format chunk claims 16
    // bytes and has none.
    truncated.resize(20);

    struct Case {
        const char* path;
        const char* problem;
    };
    const Case cases[] = {
        {"Audios/absent", "file not found"},
        {"Audios/text", "not a RIFF/WAVE file"},
        {"Audios/truncated", "format chunk too short"},
        {"Audios/noData", "no sample data chunk"},
        {"Audios/adpcm", "unsupported sample format"},
        {"Audios/twelveBit", "unsupported sample format"},
        {"Audios/noChannels", "bad channel count"},
        {"Audios/../escape", "not a valid resource path"},
        {"Audios/fifo", "is a FIFO, not a regular file"},
    };
    // WriteText also creates the Audios folder, which mkfifo needs to exist.
    WriteText(assets.path() / "Audios/text.wav", "hello, not a sound");
    ASSERT_EQ(::mkfifo((assets.path() / "Audios/fifo.wav").c_str(), 0600), 0);  // would block a plain read
    WriteBytes(assets.path() / "Audios/truncated.wav", truncated);
    WriteBytes(assets.path() / "Audios/noData.wav", noData);
    WriteBytes(assets.path() / "Audios/adpcm.wav", MakeWav(adpcm));
    WriteBytes(assets.path() / "Audios/twelveBit.wav", MakeWav(twelveBit));
    WriteBytes(assets.path() / "Audios/noChannels.wav", MakeWav(noChannels));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Lines pile up over the loop, so each case counts from here instead of from zero.
        const std::size_t before = Log().Lines().size();
        EXPECT_EQ(AudioClip::Load(c.path), nullptr);
        ASSERT_EQ(Log().Lines().size(), before + 1);
        const std::string& line = Log().Lines().back().text;
        EXPECT_NE(line.find(std::string("\"") + c.path + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        // Asking again stays quiet: a bad clip is reported once per engine.
        EXPECT_EQ(AudioClip::Load(c.path), nullptr);
        EXPECT_EQ(Log().Lines().size(), before + 1);
    }
}

TEST_F(AudioClipTest, LoadedOncePerEngine) {
    AddClip("beep", 0.5);
    auto first = AudioClip::Load("Audios/beep");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AudioClip::Load("Audios/beep"), first);

    // A missing clip that appears later is still reported missing in this
    // engine, and found by the next one.
    EXPECT_EQ(AudioClip::Load("Audios/late"), nullptr);
    AddClip("late", 0.25);
    EXPECT_EQ(AudioClip::Load("Audios/late"), nullptr);

    // Restart keeps the assets folder, so both files are still on disk and only the memory of past
    // loads is gone.
    Restart();
    auto again = AudioClip::Load("Audios/beep");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    ASSERT_NE(AudioClip::Load("Audios/late"), nullptr);
    EXPECT_NEAR(AudioClip::Load("Audios/late")->length(), 0.25f, 1e-6f);
}

}  // namespace
