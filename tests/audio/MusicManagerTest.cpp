// The audio service: one-shots that remove themselves, kept players, loops,
// music, the saved switch, and names without a clip.

#include "audio/MusicManager.h"

#include <gtest/gtest.h>

#include "flow/DontDestroy.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestAssets.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"

namespace {

using audiotest::AudioEngineTest;
using engine::AudioSource;
using engine::GameObject;

// Drives MusicManager inside a test engine and judges it by its effects: the players under
// "SoundAudios", the one on "BGMAudios", the list of started sounds, the log and the saved
// setting. The helpers look objects up afresh, so they hold no pointers across a Restart(), but
// Music() has to run first because Players() and SoundObjects() need the object it makes. Tests
// move time on with Frames(), 60 to the second. Started() empties the list it returns, so each
// call covers what began since the last one.
class MusicManagerTest : public AudioEngineTest {
protected:
    MusicManagerTest() {
        AddClip("beep", 0.5);
        AddClip("long", 2.0);
        AddClip("song", 3.0);
    }

    MusicManager& Music() { return MusicManager::Instance(); }
    GameObject* SoundRoot() { return engine->GetWorld().Find("SoundAudios"); }
    AudioSource* MusicPlayer() {
        GameObject* o = engine->GetWorld().Find("BGMAudios");
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }
    /// The players under "SoundAudios" whose object is called `name`.
    std::vector<AudioSource*> Players(const std::string& name) {
        // Follows the order of the children, so with two of one name the tests read [0] as the
        // older. The pointers are not owned and go stale once the object is removed.
        std::vector<AudioSource*> out;
        for (const auto& child : SoundRoot()->children())
            if (child->name() == name) out.push_back(child->GetComponent<AudioSource>());
        return out;
    }
    std::size_t SoundObjects() { return SoundRoot()->children().size(); }
    std::vector<std::string> Started() { return engine::AudioModule::Of(*engine).TakeStartedSounds(); }
};

TEST_F(MusicManagerTest, MakesItsTwoObjectsAndKeepsThemAcrossSceneLoads) {
    Music();
    audiotest::WriteText(assets.path() / "Scenes/Next.json", R"({"objects": [{"name": "Scenery"}]})");
    // The control: a plain object without DontDestroy must vanish in the load that the two audio
    // objects survive.
    engine->GetWorld().CreateGameObject("Leftover");
    ASSERT_TRUE(engine->Scenes().LoadSceneNow("Next"));

    GameObject* bgm = engine->GetWorld().Find("BGMAudios");
    ASSERT_NE(bgm, nullptr);
    ASSERT_NE(SoundRoot(), nullptr);
    EXPECT_NE(bgm->GetComponent<DontDestroy>(), nullptr);
    EXPECT_NE(SoundRoot()->GetComponent<DontDestroy>(), nullptr);
    ASSERT_NE(MusicPlayer(), nullptr);
    EXPECT_TRUE(MusicPlayer()->loop());
    EXPECT_EQ(MusicPlayer()->clip(), nullptr);
    EXPECT_EQ(engine->GetWorld().Find("Leftover"), nullptr);
    EXPECT_NE(engine->GetWorld().Find("Scenery"), nullptr);
    EXPECT_EQ(&MusicManager::Instance(), &Music());
}

// On the frame clock: the same while the play is paused (time scale 0), as
// a click in a window over a paused level plays and goes.
TEST_F(MusicManagerTest, OneShotIsRemovedOneSecondAfterItsClipEnds) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        // Two at once are independent: the second starts 0.25 s after the first.
        Music().PlaySound("beep");
        ASSERT_EQ(Players("beep").size(), 1u);
        AudioSource* first = Players("beep")[0];
        EXPECT_TRUE(first->isPlaying());
        EXPECT_EQ(first->clip()->name(), "beep");
        Frames(15);
        Music().PlaySound("beep");
        EXPECT_EQ(Players("beep").size(), 2u);

        Frames(15);  // 0.5 s: the first clip is over, its object lingers
        ASSERT_EQ(Players("beep").size(), 2u);
        EXPECT_FALSE(Players("beep")[0]->isPlaying());
        EXPECT_TRUE(Players("beep")[1]->isPlaying());

        Frames(58);  // 1.467 s
        EXPECT_EQ(Players("beep").size(), 2u);
        Frames(4);  // 1.533 s: the first is gone
        EXPECT_EQ(Players("beep").size(), 1u);
        Frames(11);  // 1.717 s
        EXPECT_EQ(Players("beep").size(), 1u);
        Frames(4);  // 1.783 s
        EXPECT_EQ(SoundObjects(), 0u);
        EXPECT_EQ(Started(), (std::vector<std::string>{"beep", "beep"}));
    }
}

TEST_F(MusicManagerTest, KeptPlayerPlaysBackToBackWithoutRestarting) {
    // The way a walking animal calls it: every physics step.
    float last = -1.0f;
    for (int f = 0; f < 90; ++f) {
        Music().PlaySampleSound("beep");
        ASSERT_EQ(Players("beep").size(), 1u);
        const float t = Players("beep")[0]->time();
        // A time that runs backwards means the clip began again. That is right only near its end:
        // the previous time must be above 0.5 - 1.5/60 = 0.475 s.
        if (t < last) {
            EXPECT_GT(last, 0.5f - 1.5f / 60.0f) << "restarted mid-clip at frame " << f;
        }
        last = t;
        Frames(1);
    }
    EXPECT_EQ(Started(), (std::vector<std::string>{"beep", "beep", "beep"}));  // frames 0, 30, 60

    Music().StopSampleSound("beep");
    EXPECT_FALSE(Players("beep")[0]->isPlaying());
    Music().StopSampleSound("never-played");
    // 5 s, far past the 1.5 s after which a one-shot of this clip would be gone. The empty log
    // then also covers stopping a name that has no player.
    Frames(300);
    EXPECT_EQ(Players("beep").size(), 1u);  // kept for good
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(MusicManagerTest, LoopsRunUntilStoppedAndAreNotDoubled) {
    Music().PlaySoundLoop("beep");
    Music().PlaySoundLoop("beep");
    Music().PlaySoundLoop("long");
    ASSERT_EQ(Players("beep").size(), 1u);
    ASSERT_EQ(Players("long").size(), 1u);
    // 3 s is six lengths of "beep" and one and a half of "long", so a player that did not loop
    // would have stopped.
    Frames(180);
    EXPECT_TRUE(Players("beep")[0]->isPlaying());
    EXPECT_TRUE(Players("beep")[0]->loop());
    EXPECT_TRUE(Players("long")[0]->isPlaying());

    Music().StopLoopSounds();
    Frames(1);
    EXPECT_EQ(SoundObjects(), 0u);
    Music().PlaySoundLoop("beep");
    EXPECT_EQ(Players("beep").size(), 1u);
    EXPECT_EQ(Started(), (std::vector<std::string>{"beep", "long", "beep"}));
}

TEST_F(MusicManagerTest, SavedSwitchTurnsEverythingOnOrOff) {
    struct Case {
        const char* what;
        std::optional<int> saved;
        bool on;
    };
    // Only a missing value or 1 means on. 2 rules out a test for non-zero, and 0 rules out a test
    // for anything but -1.
    const Case cases[] = {
        {"missing", std::nullopt, true}, {"on", 1, true}, {"off", -1, false}, {"zero", 0, false}, {"two", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Has to come before the first Music() call after the restart, since the switches are
        // expected to show the saved value at once.
        if (c.saved) engine->Settings().SetInt("ActiveBgm", *c.saved);
        EXPECT_EQ(Music().mActiveBgm, c.on);
        EXPECT_EQ(Music().mActiveSound, c.on);

        Music().PlaySound("beep");
        Music().PlaySampleSound("long");
        Music().PlaySoundLoop("long");
        // The kept player and the loop of "long" do not share an object, so with the one-shot
        // there are three.
        EXPECT_EQ(SoundObjects(), c.on ? 3u : 0u);
        Music().PlayBGM("song");
        ASSERT_NE(MusicPlayer()->clip(), nullptr);  // set either way
        EXPECT_EQ(MusicPlayer()->clip()->name(), "song");
        EXPECT_EQ(MusicPlayer()->isPlaying(), c.on);
        EXPECT_EQ(Started().size(), c.on ? 4u : 0u);
        EXPECT_EQ(engine->Settings().HasKey("ActiveBgm"), c.saved.has_value());  // reading saves nothing
    }
}

TEST_F(MusicManagerTest, SwitchingMusicSavesOneOrMinusOne) {
    Music().PlayBGM("song");
    ASSERT_TRUE(MusicPlayer()->isPlaying());

    Music().ActiveBGM(false);
    EXPECT_FALSE(MusicPlayer()->isPlaying());
    EXPECT_FALSE(Music().mActiveBgm);
    Frames(1);  // the store writes at the end of the frame
    // A second store opened on the same folder reads what was written out, not the engine's own
    // copy. The default 0 is neither saved value, so a missing key would fail.
    EXPECT_EQ(engine::SettingsStore(save.path()).GetInt("ActiveBgm", 0), -1);

    Music().ActiveBGM(true);
    EXPECT_TRUE(MusicPlayer()->isPlaying());
    Frames(1);
    EXPECT_EQ(engine::SettingsStore(save.path()).GetInt("ActiveBgm", 0), 1);

    // Music keeps looping past its clip's end.
    Frames(400);
    EXPECT_TRUE(MusicPlayer()->isPlaying());
    Music().StopBGM();
    EXPECT_FALSE(MusicPlayer()->isPlaying());
}

TEST_F(MusicManagerTest, MusicSwitchWithoutAClipPlaysNothing) {
    Music().ActiveBGM(false);
    // No clip was given, so there is nothing to play, but the choice must still be saved.
    Music().ActiveBGM(true);
    EXPECT_FALSE(MusicPlayer()->isPlaying());
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(engine->Settings().GetInt("ActiveBgm", 0), 1);
}

TEST_F(MusicManagerTest, EffectsSwitchBlocksNewSoundsOnly) {
    Music().PlaySound("long");
    Music().ActiveSound(false);
    Music().PlaySound("beep");
    Music().PlaySampleSound("beep");
    Music().PlaySoundLoop("beep");
    // Only the earlier "long" is there: the switch blocks new starts and leaves running sounds
    // alone.
    ASSERT_EQ(SoundObjects(), 1u);
    EXPECT_TRUE(Players("long")[0]->isPlaying());
    EXPECT_FALSE(engine->Settings().HasKey("ActiveBgm"));
    Music().ActiveSound(true);
    Music().PlaySound("beep");
    EXPECT_EQ(SoundObjects(), 2u);
}

// Calls an unknown sound every frame, then counts: the caller must carry on.
class NoisyCaller : public engine::Behaviour {
public:
    void Update() override {
        MusicManager::Instance().PlaySound("nope");
        MusicManager::Instance().PlaySampleSound("nope");
        MusicManager::Instance().PlaySoundLoop("nope");
        MusicManager::Instance().PlayBGM("nope");
        // Reached only if none of the four calls threw, so the count proves that the caller
        // carried on.
        ++calls;
    }
    int calls = 0;
};

TEST_F(MusicManagerTest, NameWithoutAClipLogsOnceAndLeavesNothing) {
    Music().PlayBGM("song");
    auto* caller = engine->GetWorld().CreateGameObject("Caller")->AddComponent<NoisyCaller>();
    Frames(3);
    EXPECT_EQ(caller->calls, 3);
    // Three frames of four calls make twelve requests for the missing clip, yet one line is
    // logged, whichever call asked.
    EXPECT_EQ(LinesWith("\"Audios/nope\""), 1u);
    EXPECT_EQ(Log().Lines().size(), 1u);
    EXPECT_EQ(SoundObjects(), 0u);
    EXPECT_EQ(MusicPlayer()->clip()->name(), "song");  // the music is left as it was
    EXPECT_TRUE(MusicPlayer()->isPlaying());
    EXPECT_EQ(Started(), (std::vector<std::string>{"song"}));
}

TEST_F(MusicManagerTest, ButtonSoundPlaysTheGivenClipOnce) {
    auto clip = engine::AudioClip::Load("Audios/long");
    Music().PlayButtonSound(clip);
    Music().PlayButtonSound(nullptr);
    ASSERT_EQ(Players("long").size(), 1u);
    EXPECT_TRUE(Players("long")[0]->isPlaying());
    // "long" lasts 2 s, so removal is due at 3 s, frame 180; the counts are taken at frames 178
    // and 182.
    Frames(178);  // 2.967 s
    EXPECT_EQ(Players("long").size(), 1u);
    Frames(4);
    EXPECT_EQ(SoundObjects(), 0u);
}

TEST_F(MusicManagerTest, EverySoundStartedIsListedForTheStateLine) {
    Music().PlaySound("beep");
    Music().PlaySampleSound("long");
    Music().PlaySampleSound("long");  // still playing: not started again
    Music().PlaySoundLoop("beep");
    Music().PlayBGM("song");
    // Starts are listed in call order across all kinds of player, and "beep" appears twice because
    // the one-shot and the loop are separate starts.
    EXPECT_EQ(Started(), (std::vector<std::string>{"beep", "long", "beep", "song"}));
    EXPECT_TRUE(Started().empty());
}

}  // namespace

namespace {

// The browser's sound comes after the first frame: until it is there its
// clips are quiet (no log line, nothing remembered as missing); when it
// comes the music asked for meanwhile starts, and sounds play again.
TEST_F(MusicManagerTest, SoundThatComesLaterIsQuietMeanwhileAndTheMusicStartsWhenItArrives) {
    engine::AudioModule& audio = engine::AudioModule::Of(*engine);
    audio.ExpectLater({"Audios/tune", "Audios/ping", "Audios/never"});
    EXPECT_TRUE(audio.expectedLater("Audios/tune"));
    Music().PlayBGM("tune");
    Music().PlaySound("ping");
    Music().PlaySampleSound("ping");
    EXPECT_FALSE(MusicPlayer()->isPlaying());
    EXPECT_EQ(SoundObjects(), 0u);
    EXPECT_TRUE(Log().Lines().empty());

    // It arrives (but for one clip that never came).
    AddClip("tune", 2.0);
    AddClip("ping", 0.25);
    audio.LateFilesArrived();
    Music().LateClipsArrived();
    EXPECT_TRUE(MusicPlayer()->isPlaying());
    EXPECT_EQ(MusicPlayer()->clip()->name(), "tune");
    Music().PlaySound("ping");
    EXPECT_EQ(Players("ping").size(), 1u);
    EXPECT_EQ(Started(), (std::vector<std::string>{"tune", "ping"}));
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_EQ(engine::AudioClip::Load("Audios/never"), nullptr);
    EXPECT_EQ(LinesWith("\"Audios/never\""), 1u);  // now it is missing, and says so
}

TEST_F(MusicManagerTest, MusicChosenOrStoppedMeanwhileIsNotOverriddenByTheLateArrival) {
    engine::AudioModule& audio = engine::AudioModule::Of(*engine);
    audio.ExpectLater({"Audios/tune"});
    Music().PlayBGM("tune");
    Music().PlayBGM("song");  // there already: it plays, and the late one is no longer wanted
    AddClip("tune", 2.0);
    audio.LateFilesArrived();
    Music().LateClipsArrived();
    EXPECT_EQ(MusicPlayer()->clip()->name(), "song");

    audio.ExpectLater({"Audios/tune2"});
    Music().PlayBGM("tune2");
    Music().StopBGM();
    AddClip("tune2", 2.0);
    audio.LateFilesArrived();
    Music().LateClipsArrived();
    EXPECT_FALSE(MusicPlayer()->isPlaying());
}

}  // namespace
