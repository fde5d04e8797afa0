// The audio module: a missing sound device means one log line and silence,
// and with a device the mixer's channels follow the players.

#include "platform/audio/AudioModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
