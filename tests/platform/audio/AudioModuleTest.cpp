// The audio module: a missing sound device means one log line and silence,
// and with a device the mixer's channels follow the players.

#include "platform/audio/AudioModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestAssets.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace {

using audiotest::AudioEngineTest;
using engine::AudioClip;
using engine::AudioModule;
using engine::AudioSource;

/// Sets an environment variable for the lifetime of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        ::setenv(name, value, 1);
    }
    ~EnvGuard() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class AudioModuleTest : public AudioEngineTest {
protected:
    AudioModuleTest() { AddClip("half", 0.5); }
    AudioSource* Player(bool loop) {
        auto* s = engine->GetWorld().CreateGameObject("Speaker")->AddComponent<AudioSource>();
        s->SetClip(AudioClip::Load("Audios/half"));
        s->SetLoop(loop);
        return s;
    }
};

TEST_F(AudioModuleTest, NoSoundDeviceLogsOneLineAndRunsSilent) {
    AudioModule* module = nullptr;
    {
        EnvGuard driver("SDL_AUDIODRIVER", "no-such-driver");
        Restart(true);
        module = &engine::AudioModule::Of(*engine);
    }
    EXPECT_FALSE(module->deviceOpen());
    ASSERT_EQ(Log().Lines().size(), 1u);
    EXPECT_EQ(Log().Lines()[0].text.rfind("Audio: ", 0), 0u) << Log().Lines()[0].text;
    EXPECT_NE(Log().Lines()[0].text.find("running silent"), std::string::npos);

    // Everything else goes on as with a device.
    AudioSource* s = Player(false);
    s->Play();
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(module->TakeStartedSounds(), (std::vector<std::string>{"half"}));
    EXPECT_EQ(module->voicesSounding(), 0);
    EXPECT_EQ(Log().Lines().size(), 1u);
    EXPECT_EQ(&engine::InstallAudio(*engine), module);
}

TEST_F(AudioModuleTest, MixerChannelsFollowThePlayers) {
    Restart(true);
    AudioModule& module = engine::AudioModule::Of(*engine);
    if (!module.deviceOpen()) GTEST_SKIP() << "no sound device here (run with SDL_AUDIODRIVER=dummy)";
    // Looping players only: a one-shot channel ends by the wall clock, which a test must not wait on.
    AudioSource* a = Player(true);
    AudioSource* b = Player(true);
    a->Play();
    EXPECT_EQ(module.voicesSounding(), 0);  // sound starts at the end of the frame
    Frames(1);
    EXPECT_EQ(module.voicesSounding(), 1);
    b->Play();
    b->Play();  // a restart replaces its channel
    Frames(1);
    EXPECT_EQ(module.voicesSounding(), 2);

    a->Stop();
    EXPECT_EQ(module.voicesSounding(), 1);
    engine::Destroy(&b->gameObject());
    Frames(1);
    EXPECT_EQ(module.voicesSounding(), 0);

    // Stopped within the frame it started: never sounds.
    AudioSource* c = Player(true);
    c->Play();
    c->Stop();
    Frames(1);
    EXPECT_EQ(module.voicesSounding(), 0);
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(AudioModuleTest, MusicStreamsFromItsFileLoopsAndStopsCleanly) {
    AddClip("tune", 9.0);  // long enough to be music
    Restart(true);
    AudioModule& module = engine::AudioModule::Of(*engine);
    if (!module.deviceOpen()) GTEST_SKIP() << "no sound device here (run with SDL_AUDIODRIVER=dummy)";
    auto player = [&](const char* clip, bool loop) {
        auto* s = engine->GetWorld().CreateGameObject("Music")->AddComponent<AudioSource>();
        s->SetClip(AudioClip::Load(clip));
        s->SetLoop(loop);
        return s;
    };
    // Looping music streams and goes on past its end; a stop ends the stream at once.
    AudioSource* music = player("Audios/tune", true);
    music->Play();
    Frames(1);
    EXPECT_TRUE(module.streaming());
    EXPECT_EQ(module.voicesSounding(), 1);
    Frames(60 * 10);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(module.streaming());
    music->SetVolume(0.5f);
    music->Stop();
    EXPECT_FALSE(module.streaming());
    EXPECT_EQ(module.voicesSounding(), 0);

    // One stream at a time: a second long clip meanwhile is decoded and mixed, a short one too.
    music->Play();
    AudioSource* other = player("Audios/tune", true);
    AudioSource* blip = Player(true);
    other->Play();
    blip->Play();
    Frames(1);
    EXPECT_TRUE(module.streaming());
    EXPECT_EQ(module.voicesSounding(), 3);
    // The stream's player destroyed: the stream ends with it.
    engine::Destroy(&music->gameObject());
    Frames(1);
    EXPECT_FALSE(module.streaming());
    EXPECT_EQ(module.voicesSounding(), 2);
    other->Stop();
    blip->Stop();

    // Once through: it ends when its pass does by the game clock, as does a loop switched off.
    AudioSource* once = player("Audios/tune", false);
    once->Play();
    Frames(1);
    EXPECT_TRUE(module.streaming());
    Frames(60 * 9);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_FALSE(module.streaming());
    AudioSource* looped = player("Audios/tune", true);
    looped->Play();
    Frames(60 * 3);
    looped->SetLoop(false);
    Frames(60 * 5);
    EXPECT_TRUE(module.streaming());
    Frames(60 * 2);
    EXPECT_FALSE(module.streaming());
    EXPECT_EQ(module.voicesSounding(), 0);
    EXPECT_TRUE(Log().Lines().empty());
}

}  // namespace

namespace {

// WAV files whose header lies about their lengths, as ParseWav reads them before and after the fix-up.
struct LyingWav {
    const char* what;
    std::vector<std::uint8_t> bytes;
};

std::vector<LyingWav> LyingWavs() {
    using audiotest::MakeWav;
    using audiotest::WavLayout;
    std::vector<LyingWav> out;
    WavLayout base;
    base.frames = 4410;
    WavLayout huge = base;
    huge.claimExtra = 0xFFFFFFF0u - 8820;  // the data chunk claims almost 4 GB
    out.push_back({"data chunk claims 4 GB", MakeWav(huge)});
    std::vector<std::uint8_t> riff = MakeWav(base);
    riff[4] = riff[5] = riff[6] = riff[7] = 0xFF;  // the RIFF header claims 4 GB
    out.push_back({"RIFF claims 4 GB", riff});
    std::vector<std::uint8_t> tail = MakeWav(base);
    for (const char c : std::string("LIST")) tail.push_back(static_cast<std::uint8_t>(c));
    audiotest::Put(tail, 0x7FFFFFFF, 4);  // a chunk after the data, cut short
    tail.push_back('x');
    out.push_back({"a cut chunk after the data", tail});
    std::vector<std::uint8_t> half = MakeWav(base);
    half.pop_back();  // the last sample frame is cut in two
    out.push_back({"half a sample frame", half});
    return out;
}

// The most address space the process has ever held (VmPeak), in bytes; 0 where it cannot be read.
std::size_t PeakAddressSpace() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmPeak:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

}  // namespace

TEST(WavLengths, MadeTrueBeforeADecoderSeesThem) {
    for (LyingWav& c : LyingWavs()) {
        engine::WavInfo info;
        std::string error;
        ASSERT_TRUE(engine::ParseWav(c.bytes, info, error)) << c.what << ": " << error;
        const std::size_t frames = info.frames;
        engine::MakeWavLengthsTrue(c.bytes, info);
        engine::WavInfo again;
        ASSERT_TRUE(engine::ParseWav(c.bytes, again, error)) << c.what << ": " << error;
        EXPECT_TRUE(again.lengthsTrue()) << c.what;
        EXPECT_EQ(again.frames, frames) << c.what;
        EXPECT_EQ(again.claimedDataBytes, frames * 2) << c.what;
        EXPECT_EQ(again.claimedRiffBytes, c.bytes.size() - 8) << c.what;
        EXPECT_EQ(c.bytes.size(), again.dataOffset + frames * 2) << c.what;
    }
}

TEST_F(AudioModuleTest, AWavThatClaimsGigabytesPlaysWhatItHolds) {
    Restart(true);
    AudioModule& module = engine::AudioModule::Of(*engine);
    if (!module.deviceOpen()) GTEST_SKIP() << "no sound device here (run with SDL_AUDIODRIVER=dummy)";
    int n = 0;
    for (const LyingWav& c : LyingWavs()) {
        const std::string name = "lying" + std::to_string(n++);
        audiotest::WriteBytes(assets.path() / "Audios" / (name + ".wav"), c.bytes);
        auto* s = engine->GetWorld().CreateGameObject("Speaker")->AddComponent<AudioSource>();
        s->SetClip(AudioClip::Load("Audios/" + name));
        ASSERT_TRUE(s->clip()) << c.what;
        s->SetLoop(true);
        s->Play();
        const std::size_t peak = PeakAddressSpace();
        Frames(1);
        EXPECT_EQ(module.voicesSounding(), n) << c.what;
        // Not even address space for what the header claims (a phone has no 4 GB to give).
        EXPECT_LT(PeakAddressSpace(), peak + (512u << 20)) << c.what;
        // The mixer holds the tenth of a second there is (at most stereo at the device's rate), nothing more.
        EXPECT_LE(module.decodedBytes(), static_cast<std::size_t>(n) * 4410 * 4 * 2) << c.what;
    }
    EXPECT_FALSE(Log().Contains("cannot decode"));
}
