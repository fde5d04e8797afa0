/*
 * Drives game audio through AudioSource players on scene objects. Effects pass the effects switch,
 * then CreatePlayer puts a player under the sound root; from there a one-shot is destroyed by a
 * timer, a sample player is kept in a map by name, and a loop stays listed until StopLoopSounds.
 * Music uses one player made in the constructor, and a track whose clip fails to load is
 * remembered in mWantedBgm until LateClipsArrived retries it. Scene objects are held through
 * handles, so the code tests them before use.
 */
#include "audio/MusicManager.h"

#include "flow/DontDestroy.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/tween/GTween.h"

namespace {
constexpr const char* kAudioFolder = "Audios/";
constexpr const char* kSwitchKey = "ActiveBgm";
// The sound effects' own switch (1 on, -1 off), saved by the settings window.
constexpr const char* kSoundSwitchKey = "ActiveSound";
// The music's volume while the play is paused: it goes on, quietly.
constexpr float kPausedMusicVolume = 0.35f;
// One-shot objects stay this long after their clip ends.
constexpr float kOneShotLinger = 1.0f;
}  // namespace

// Without a current engine the handles stay empty and both switches keep their default of on; the
// music calls then skip the missing player.
MusicManager::MusicManager() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return;
    engine::World& world = e->GetWorld();

    engine::GameObject* bgm = world.CreateGameObject("BGMAudios");
    bgm->AddComponent<DontDestroy>();
    auto* music = bgm->AddComponent<engine::AudioSource>();
    music->SetPlayOnAwake(false);
    music->SetLoop(true);
    mBGMObject = bgm;
    mBGMAudioSource = music;

    engine::GameObject* root = world.CreateGameObject("SoundAudios");
    root->AddComponent<DontDestroy>();
    mSoundRoot = root;

    // A missing key reads as 1, so music starts on; a saved value other than 1, such as -1, means
    // off.
    const bool on = engine::PlayerPrefs::GetInt(kSwitchKey, 1) == 1;
    mActiveBgm = on;
    // The effects have a switch of their own once the player has set it;
    // until then the one switch governs both, as it always did.
    mActiveSound =
        engine::PlayerPrefs::HasKey(kSoundSwitchKey) ? engine::PlayerPrefs::GetInt(kSoundSwitchKey, 1) == 1 : on;
}

MusicManager::~MusicManager() = default;

// ---- players --------------------------------------------------------------------

engine::AudioSource* MusicManager::CreatePlayer(const std::string& name,
                                                const std::shared_ptr<const engine::AudioClip>& clip) {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return nullptr;
    // If the sound root is gone the new object is created without a parent.
    engine::Transform* parent = mSoundRoot ? &mSoundRoot->transform() : nullptr;
    engine::GameObject* object = e->GetWorld().CreateGameObject(name, parent);
    auto* player = object->AddComponent<engine::AudioSource>();
    // Played from code only: re-activating the sound root must not start every kept player.
    player->SetPlayOnAwake(false);
    player->SetClip(clip);
    return player;
}

engine::AudioSource* MusicManager::CreateSoundPlayer(std::string_view name) {
    std::string clipName(name);
    auto clip = engine::AudioClip::Load(kAudioFolder + clipName);
    if (!clip) return nullptr;  // reported by the loader; nothing is created
    return CreatePlayer(clipName, clip);
}

// The player must already have a clip, because its length sets the delay: a 0.5 s clip is removed
// after 0.5 + 1.0 = 1.5 s.
void MusicManager::PlayOnce(engine::AudioSource& player) {
    player.Play();
    // A handle rather than a pointer, since the object may be destroyed before the delay ends.
    engine::Handle<engine::GameObject> object(&player.gameObject());
    // On the frame clock, as the sound plays: a click in a window over a paused level goes too.
    engine::GTween::DelayedCall(player.clip()->length() + kOneShotLinger).SetIgnoreTimeScale().OnComplete([object] {
        if (object) engine::Destroy(object.Get());
    });
}

void MusicManager::PlaySound(std::string_view name) {
    if (!mActiveSound) return;
    if (engine::AudioSource* player = CreateSoundPlayer(name)) PlayOnce(*player);
}

void MusicManager::PlayButtonSound(const std::shared_ptr<const engine::AudioClip>& ac) {
    if (!mActiveSound || !ac) return;
    if (engine::AudioSource* player = CreatePlayer(ac->name(), ac)) PlayOnce(*player);
}

void MusicManager::PlaySampleSound(std::string_view name) {
    if (!mActiveSound) return;
    engine::AudioSource* player = nullptr;
    // A kept player whose object was destroyed gives null here, so a new one is made and replaces
    // the stale entry.
    if (auto it = mSampleSounds.find(name); it != mSampleSounds.end()) player = it->second.Get();
    if (!player) {
        player = CreateSoundPlayer(name);
        if (!player) return;
        mSampleSounds[std::string(name)] = player;
    }
    if (!player->isPlaying()) player->Play();
}

// Ignores the effects switch, so a sound begun before effects were turned off can still be
// stopped. The player stays in the map for the next play.
void MusicManager::StopSampleSound(std::string_view name) {
    auto it = mSampleSounds.find(name);
    if (it == mSampleSounds.end()) return;
    if (engine::AudioSource* player = it->second.Get()) player->Stop();
}

void MusicManager::PlaySoundLoop(std::string_view name) {
    if (!mActiveSound) return;
    // A loop is recognised by its object's name, which CreatePlayer set to the clip name asked
    // for.
    for (const auto& h : mLoopSounds)
        if (h && h->gameObject().name() == name) return;
    engine::AudioSource* player = CreateSoundPlayer(name);
    if (!player) return;
    player->Play();
    player->SetLoop(true);
    mLoopSounds.emplace_back(player);
}

void MusicManager::StopLoopSounds() {
    for (const auto& h : mLoopSounds)
        if (h) engine::Destroy(&h->gameObject());
    mLoopSounds.clear();
}

// ---- music and switches ---------------------------------------------------------

void MusicManager::PlayBGM(std::string_view name) {
    auto clip = engine::AudioClip::Load(kAudioFolder + std::string(name));
    // Set before the early return: a failed load records the name, and a successful one drops an
    // older request that is still waiting.
    mWantedBgm = clip ? std::string() : std::string(name);
    if (!clip || !mBGMAudioSource) return;
    // The same clip, if stopped, falls through and starts again.
    if (clip == mBGMAudioSource->clip() && mBGMAudioSource->isPlaying()) return;
    mBGMAudioSource->SetClip(clip);
    // With music off the clip is still set, so ActiveBGM(true) has something to start.
    if (mActiveBgm) mBGMAudioSource->Play();
}

void MusicManager::LateClipsArrived() {
    if (mWantedBgm.empty()) return;
    // Taken out first because PlayBGM writes mWantedBgm itself; if the clip is still missing, the
    // name is recorded again.
    const std::string name = std::move(mWantedBgm);
    mWantedBgm.clear();
    PlayBGM(name);
}

std::string MusicManager::PlayingBGM() const {
    const engine::AudioSource* music = mBGMAudioSource.Get();
    return music && music->isPlaying() ? music->clip()->name() : std::string();
}

void MusicManager::StopBGM() {
    // Forgets a waiting track too, or LateClipsArrived would start music after this stop.
    mWantedBgm.clear();
    if (mBGMAudioSource) mBGMAudioSource->Stop();
}

void MusicManager::SetBGMVolume(float volume) {
    if (mBGMAudioSource) mBGMAudioSource->SetVolume(volume);
}

void MusicManager::SetSoundVolume(float volume) { mSoundVolume = volume; }

void MusicManager::ActiveBGM(bool active) {
    mActiveBgm = active;
    // Saved before the player check, so the choice is kept even when there is no music player.
    engine::PlayerPrefs::SetInt(kSwitchKey, active ? 1 : -1);
    engine::AudioSource* music = mBGMAudioSource.Get();
    if (!music) return;
    if (active) {
        if (music->clip()) music->Play();
    } else if (music->isPlaying()) {
        music->Stop();
    }
}

void MusicManager::ActiveSound(bool active) { mActiveSound = active; }

void MusicManager::SaveSoundSwitch(bool active) {
    mActiveSound = active;
    // Once this key exists, the constructor stops falling back to the music switch for effects.
    engine::PlayerPrefs::SetInt(kSoundSwitchKey, active ? 1 : -1);
}

void MusicManager::SetPaused(bool paused) {
    mPaused = paused;
    SetBGMVolume(paused ? kPausedMusicVolume : 1.0f);
}
