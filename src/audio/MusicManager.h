#pragma once
// The game's audio service: one-shot sound effects that clean up after
// themselves, kept players replayed by name, looping sounds, one music track,
// and the saved sound switch "ActiveBgm" (1 on, -1 off; missing means on)
// that turns music and effects on or off together.
//
// Every sound is a clip under "Audios/" named by one of the Audio constants,
// an animal's voice name or a literal. A name with no clip is reported once
// by the clip loader and plays nothing: no object is left behind and the
// caller carries on.
//
//     MusicManager::Instance().PlaySound(Audio::Button);
//     MusicManager::Instance().PlaySampleSound(Audio::Walk);  // every step while walking

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

class MusicManager {
public:
    /// The one instance, created on first use in the current engine: it makes
    /// the scene objects "BGMAudios" (the music player, looping) and
    /// "SoundAudios" (parent of every sound's object), both kept across scene
    /// loads, and reads the saved switch.
    static MusicManager& Instance();
    ~MusicManager();

    /// Plays `name` once on a new object under "SoundAudios", removed one
    /// second after the clip ends. Nothing when sound effects are off.
    void PlaySound(std::string_view name);
    /// Plays the kept player for `name`, made on first use and never removed;
    /// a player still playing is left alone, so calling this every step plays
    /// the clip back to back without restarting it.
    void PlaySampleSound(std::string_view name);
    /// Stops the kept player for `name`, if there is one.
    void StopSampleSound(std::string_view name);
    /// Starts a looping sound unless one named `name` is already running.
    void PlaySoundLoop(std::string_view name);
    /// Removes every looping sound's object.
    void StopLoopSounds();
    /// Plays a clip given directly, once, like PlaySound.
    void PlayButtonSound(const std::shared_ptr<const engine::AudioClip>& ac);

    /// Makes "Audios/" + `name` the music (also while music is off) and plays
    /// it when music is on. A missing clip leaves the music as it was, and
    /// the track already playing goes on without starting over.
    void PlayBGM(std::string_view name);
    /// The music's file came after it was asked for (the browser loads its
    /// music after the first frame): the music last asked for, if its clip
    /// was not there then and nothing changed the music since, starts now.
    void LateClipsArrived();
    /// The name of the music clip playing, or empty when none is (the state line's "music").
    std::string PlayingBGM() const;
    void StopBGM();
    /// Music volume 0..1.
    void SetBGMVolume(float volume);
    /// Records the effects volume; nothing applies it (effects play at full volume).
    void SetSoundVolume(float volume);
    /// Switches music on or off, saves "ActiveBgm" as 1 or -1, and starts the
    /// music (when it has a clip) or stops it.
    void ActiveBGM(bool active);
    /// Switches sound effects on or off; nothing is saved. Players already
    /// playing go on.
    void ActiveSound(bool active);
    /// The settings window's sound switch: effects on or off, saved as
    /// "ActiveSound" 1 or -1 (read at start-up; while it was never saved the
    /// music switch "ActiveBgm" governs the effects too).
    void SaveSoundSwitch(bool active);
    /// The play is paused (the settings window is open over a level): the
    /// music goes on quietly; effects already playing go on.
    void SetPaused(bool paused);
    bool paused() const { return mPaused; }

    /// Music is on.
    bool mActiveBgm = true;
    /// Sound effects are on (the settings window sets it with the music switch).
    bool mActiveSound = true;

private:
    friend class GameServices;  // makes and destroys the one instance
    MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    /// Creates the object named `name` under the sound root with a player of
    /// `clip`; null when there is no engine.
    engine::AudioSource* CreatePlayer(const std::string& name, const std::shared_ptr<const engine::AudioClip>& clip);
    /// Loads "Audios/" + `name` and creates its player; null when the clip is missing.
    engine::AudioSource* CreateSoundPlayer(std::string_view name);
    /// Plays `player` and removes its object one second after the clip ends.
    void PlayOnce(engine::AudioSource& player);

    engine::Handle<engine::AudioSource> mBGMAudioSource;
    engine::Handle<engine::GameObject> mSoundRoot;
    engine::Handle<engine::GameObject> mBGMObject;
    float mSoundVolume = 0.0f;
    bool mPaused = false;
    /// The music last asked for while its clip was not there (empty when none).
    std::string mWantedBgm;
    std::vector<engine::Handle<engine::AudioSource>> mLoopSounds;
    std::map<std::string, engine::Handle<engine::AudioSource>, std::less<>> mSampleSounds;
};
