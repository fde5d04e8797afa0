#pragma once
// The audio module: the engine's sound service over SDL2_mixer.
//
// It opens the sound device (44.1 kHz, chunks of 1024 frames so effects are
// prompt) with a limiter on its output (OutputLimiter), keeps the engine's
// clip cache, turns the players' state into sound at the end of each frame
// (short clips decoded once and kept, music streamed from its file as it
// plays), and records the name of every clip started, for the automation
// `state` line. When no device can be opened it logs one line and runs
// silent; the players behave exactly the same, since their state follows the
// game clock (see AudioSource).
//
// Install it once per engine with InstallAudio (the first clip load or play
// installs it too). SDL headers stay inside the module's source.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Handle.h"

struct Mix_Chunk;   // SDL_mixer's decoded samples, only ever held by pointer here
struct _Mix_Music;  // SDL_mixer's music stream (Mix_Music)

namespace engine {
class ComponentRegistry;

class AudioClip;
class AudioSource;
class OutputLimiter;

class AudioModule : public EngineModule {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::Audio;
    /// Device settings: sample rate (Hz), chunk size (sample frames) and mixer channels.
    static constexpr int kFrequency = 44100;
    static constexpr int kChunkFrames = 1024;
    static constexpr int kMixChannels = 32;
    /// Most clip names kept for the state line between two reads (oldest dropped first).
    static constexpr std::size_t kMaxStartedKept = 4096;
    /// Clips at least this long (music) are streamed from their file as they play, one at a
    /// time, instead of being decoded whole; a second long clip while one streams is decoded.
    static constexpr double kStreamSeconds = 8.0;

    /// Opens the sound device unless `openDevice` is false (then it runs silent
    /// without a log line). Use InstallAudio or Of rather than constructing one.
    AudioModule(Engine& engine, bool openDevice);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    /// The engine's module, which must be installed (a booted engine has one).
    static AudioModule& Of(Engine& engine);

    /// Whether a sound device is open (false: silent).
    bool deviceOpen() const { return mDeviceOpen; }
    /// Holds every sounding channel while the app is in the background (the
    /// game clock stands still then too) and lets them go on afterwards.
    void SetDevicePaused(bool paused);

    /// The clip at `path` (see AudioClip::Load).
    std::shared_ptr<const AudioClip> LoadClip(std::string_view path);

    /// Clips whose files come after the game started (the browser loads its
    /// music after the first frame), by resource path ("Audios/bgm_menu"):
    /// asked for before they are there, they give null with no log line and
    /// are not remembered as missing.
    void ExpectLater(std::vector<std::string> paths);
    /// The files expected later came (or will not): from now on those clips
    /// load, and are reported missing, as any other.
    void LateFilesArrived();
    /// Whether a clip is still expected later.
    bool expectedLater(std::string_view path) const;

    /// Names of the clips started since the previous call, oldest first
    /// (the `state` line's "sounds").
    std::vector<std::string> TakeStartedSounds();

    /// Game time in seconds, the clock every player follows.
    double Now() const;

    /// Mixer channels currently sounding for this engine's players, the stream included (0 when silent).
    int voicesSounding() const;
    /// Whether a player's clip is being streamed now.
    bool streaming() const;
    /// Bytes of decoded samples the mixer holds for the clips played so far.
    std::size_t decodedBytes() const;

    void OnEndOfFrame() override;

private:
    friend class AudioSource;

    // Called by the players.
    void Started(AudioSource& source);
    void Halt(AudioSource& source);
    void VolumeChanged(AudioSource& source);
    void LoopChanged(AudioSource& source, bool wasLooping);

    void StartVoice(AudioSource& source);
    /// Starts `source` on the music stream; false when it cannot be (the stream is taken, or the file fails).
    bool StartStream(AudioSource& source);
    void EndStream();
    /// The decoded samples of `clip`, decoded on first need; null when silent or undecodable.
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    bool OwnsVoice(const AudioSource& source) const;

    Engine& mEngine;
    bool mDeviceOpen = false;
    bool mSubsystemStarted = false;
    /// Clips by resource path; null where the file is missing or malformed (reported once).
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> mClips;
    /// Resource paths of the clips whose files are still on their way.
    std::vector<std::string> mLater;
    /// Decoded samples by clip file; null where decoding failed (reported once).
    std::map<std::string, Mix_Chunk*, std::less<>> mChunks;
    /// The one music stream, its player, and the clips that could not be streamed (decoded instead).
    _Mix_Music* mStream = nullptr;
    Handle<AudioSource> mStreamOwner;
    std::map<std::string, bool, std::less<>> mUnstreamable;
    std::vector<Handle<AudioSource>> mQueued;
    std::vector<Handle<AudioSource>> mChannelOwner;  // per mixer channel
    std::deque<std::string> mStarted;
    /// The output's limiter (see OutputLimiter), installed while the device is open.
    std::unique_ptr<OutputLimiter> mLimiter;
};

/// Installs the audio module on `engine` (once; later calls return the same
/// module) and registers the audio component types.
AudioModule& InstallAudio(Engine& engine, bool openDevice = true);

/// Registers AudioSource with the component registry, with its serialised
/// fields: "clip" (resource path text, or null/"" for none), "loop",
/// "volume" (0..1) and "playOnAwake". Safe to call more than once.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
