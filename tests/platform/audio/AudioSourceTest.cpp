// The audio player: its state follows the game clock (start + clip length),
// loops, restarts, stops with its object, and is configured by templates.

#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioTestAssets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace {

using audiotest::AudioEngineTest;
using engine::AudioClip;
using engine::AudioModule;
using engine::AudioSource;
using engine::GameObject;

// Checks that a player's isPlaying and time follow the count of game frames alone, at 1/60 s each.
// The fixture writes three clips into the temporary assets folder before a test body runs; Player
// loads one onto a new object, and the tests then alternate calls on the player with Frames. Play,
// Stop and changes of clip or activity show at once, without a frame between. The engine is silent
// except in the last test, which restarts it with and without a device. Reading the record of
// started sounds empties it, so the order of those reads matters.
class AudioSourceTest : public AudioEngineTest {
protected:
    AudioSourceTest() {
        AddClip("half", 0.5);
        AddClip("tick", 0.1);
        AddClip("second", 1.0);
    }
    /// A player of "Audios/<clip>" on a new root object.
    AudioSource* Player(const std::string& clip, bool loop = false) {
        GameObject* o = engine->GetWorld().CreateGameObject("Speaker");
        auto* s = o->AddComponent<AudioSource>();
        s->SetClip(AudioClip::Load("Audios/" + clip));
        s->SetLoop(loop);
        return s;
    }
    // Takes the names recorded since the last call and leaves the record empty, so a test that
    // needs them twice must keep the result.
    std::vector<std::string> Started() { return AudioModule::Of(*engine).TakeStartedSounds(); }
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOnTheGameClock) {
    struct Case {
        const char* clip;
        int frames;  // 1/60 s frames until the clip has ended
    };
    for (const Case c : {Case{"half", 30}, Case{"tick", 6}, Case{"second", 60}}) {
        SCOPED_TRACE(c.clip);
        AudioSource* s = Player(c.clip);
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
        // Stops one frame short of the end: "half" is at 29/60 = 0.483 s of 0.5 s. The next frame
        // lands exactly on the clip length, which already counts as ended.
        Frames(c.frames - 1);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), (c.frames - 1) / 60.0, 1e-4);
        Frames(1);
        EXPECT_FALSE(s->isPlaying());
        // An ended player reads zero again; it does not stay at the clip length.
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
        engine::DestroyImmediate(&s->gameObject());
    }
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioSource* s = Player("half");
    s->Play();
    Frames(20);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // 49 frames after the first Play, well past the clip's 30, so it still sounds only because the
    // second Play moved the start.
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // an ended clip plays again
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndFinishesItsPassWhenSwitchedOff) {
    AudioSource* s = Player("half", true);
    s->Play();
    Frames(200);  // 3.333 s: the sixth pass has run 0.333 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), std::fmod(200.0 / 60.0, 0.5), 1e-4);

    // The running pass is played out although the total time is far beyond one clip length. Ten
    // more frames make 210, or 3.5 s, a whole multiple of 0.5 s, and there it ends.
    s->SetLoop(false);
    EXPECT_TRUE(s->isPlaying());
    Frames(9);  // 0.483 s into the pass
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());

    // Looping again does not revive an ended clip; Play does, and Stop ends it.
    s->SetLoop(true);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    // 1.667 s, more than three passes, so the flag set after the end does apply to the new start.
    Frames(100);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopSwitchedOnMidClipKeepsPlaying) {
    // The order the audio service uses: play, then set the loop flag.
    AudioSource* s = Player("half");
    s->Play();
    s->SetLoop(true);
    // 0.75 s is one and a half passes: the flag counts when the first pass ends, not when Play is
    // called, and time wraps to 0.25 s.
    Frames(45);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25, 1e-4);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWhileInactive) {
    GameObject* o = engine->GetWorld().CreateGameObject("Mute");
    auto* noClip = o->AddComponent<AudioSource>();
    noClip->Play();
    EXPECT_FALSE(noClip->isPlaying());

    AudioSource* asleep = Player("half");
    asleep->gameObject().SetActive(false);
    asleep->Play();
    EXPECT_FALSE(asleep->isPlaying());

    AudioSource* disabled = Player("half");
    // Here the component is switched off while its object stays active, the other way round from
    // the case above.
    disabled->SetEnabled(false);
    disabled->Play();
    EXPECT_FALSE(disabled->isPlaying());
    // Covers all three players: a refused Play must leave no name in the record either.
    EXPECT_TRUE(Started().empty());
}

TEST_F(AudioSourceTest, DeactivatingOrChangingTheClipStops) {
    AudioSource* a = Player("second");
    AudioSource* b = Player("second");
    a->Play();
    b->Play();
    Frames(5);
    // Only 5 of 60 frames have run, so the clip cannot have ended by itself.
    a->gameObject().SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    b->SetClip(AudioClip::Load("Audios/half"));
    EXPECT_FALSE(b->isPlaying());

    // Re-activation plays only a player set to play on awake.
    a->SetPlayOnAwake(false);
    a->gameObject().SetActive(true);
    EXPECT_FALSE(a->isPlaying());
    a->gameObject().SetActive(false);
    // Set while the object is inactive, because it is the activation that reads the flag and
    // starts the clip.
    a->SetPlayOnAwake(true);
    a->gameObject().SetActive(true);
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedToZeroToOne) {
    AudioSource* s = Player("half");
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    // NaN must come out as 0; it compares false with everything, so a plain min/max clamp could
    // hand it on. Only the first pair names its type, and the other braces take theirs from it.
    for (auto [in, out] : {std::pair{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}}) {
        s->SetVolume(in);
        EXPECT_FLOAT_EQ(s->volume(), out) << in;
    }
}

TEST_F(AudioSourceTest, StartsAreRecordedForTheStateLine) {
    AudioSource* half = Player("half");
    AudioSource* tick = Player("tick");
    half->Play();
    tick->Play();
    half->Play();
    // Names are recorded by Play itself, before any frame runs, in call order; the restart of
    // "half" counts as a start of its own.
    EXPECT_EQ(Started(), (std::vector<std::string>{"half", "tick", "half"}));
    EXPECT_TRUE(Started().empty());
    // Long enough for both clips to end, and neither ending adds a name.
    Frames(40);
    half->Play();
    EXPECT_EQ(Started(), (std::vector<std::string>{"half"}));
}

TEST_F(AudioSourceTest, TemplatesSetClipLoopVolumeAndPlayOnAwake) {
    audiotest::WriteText(assets.path() / "Prefab/speaker.json", R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "clip": "Audios/half", "loop": true, "volume": 0.4, "playOnAwake": true}]})");
    audiotest::WriteText(assets.path() / "Prefab/quiet.json", R"({"name": "Quiet", "components": [
        {"type": "AudioSource", "clip": "Audios/tick", "playOnAwake": false}]})");
    audiotest::WriteText(assets.path() / "Prefab/broken.json", R"({"name": "Broken", "components": [
        {"type": "AudioSource", "clip": "Audios/nothing"}]})");

    GameObject* speaker = engine::Instantiate("Prefab/speaker");
    ASSERT_NE(speaker, nullptr);
    auto* s = speaker->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_EQ(s->clip()->name(), "half");
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->volume(), 0.4f);
    // No frame has run since Instantiate, so play on awake takes effect while the object is being
    // built.
    EXPECT_TRUE(s->isPlaying());

    GameObject* quiet = engine::Instantiate("Prefab/quiet");
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->GetComponent<AudioSource>()->isPlaying());
    EXPECT_FALSE(quiet->GetComponent<AudioSource>()->loop());

    // A missing clip is reported; the object is still built, silent.
    GameObject* broken = engine::Instantiate("Prefab/broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetComponent<AudioSource>()->clip(), nullptr);
    EXPECT_EQ(LinesWith("Audios/nothing"), 1u);

    // Only the speaker's start is on record: the quiet one has play on awake off, and the broken
    // one has no clip.
    EXPECT_EQ(Started(), (std::vector<std::string>{"half"}));
}

TEST_F(AudioSourceTest, SameStateWithOrWithoutASoundDevice) {
    // The same scene, run silent and with a device, reads the same frame by frame.
    auto run = [this](bool device) {
        // Each run gets a new world and clock over the same clip files, so neither run depends on
        // the other or on which is evaluated first.
        Restart(device);
        AudioSource* once = Player("half");
        AudioSource* loop = Player("tick", true);
        std::vector<std::string> states;
        once->Play();
        loop->Play();
        for (int f = 0; f < 50; ++f) {
            // 35 frames have run and a "tick" pass takes 6, so the loop ends one frame later, at
            // 36.
            if (f == 35) loop->SetLoop(false);
            if (f == 40) once->Play();
            Frames(1);
            // Playing flag and time side by side, six decimals: after the first frame the entry is
            // "10.016667/10.016667".
            states.push_back(std::to_string(once->isPlaying()) + std::to_string(once->time()) + "/" +
                             std::to_string(loop->isPlaying()) + std::to_string(loop->time()));
        }
        return states;
    };
    EXPECT_EQ(run(false), run(true));
}

}  // namespace
