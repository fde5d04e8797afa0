#include "platform/audio/AudioModule.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggFile.h"
#include "platform/audio/OutputLimiter.h"
#include "platform/audio/WavFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"

namespace engine {

namespace {

// Reads a sound file by the one rule for files; `error` says what is wrong.
bool ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& error) {
    std::string text;
    // Only the missing case words its own message; a refusal passes on what ReadWholeFile left in
    // error.
    switch (ReadWholeFile(file, FileKind::Wav, text, error)) {
        case ReadStatus::Ok:
            out.assign(text.begin(), text.end());
            return true;
        case ReadStatus::Missing:
            error = "file not found (" + file.string() + ")";
            return false;
        case ReadStatus::Refused:
            return false;
    }
    return false;
}

// Every voice is mixed with the limiter's headroom; the limiter makes it up.
int MixVolume(float volume) {
    // MIX_MAX_VOLUME is 128, so a volume of 0.5 becomes 64 times the voice gain, rounded to the
    // nearest step.
    return static_cast<int>(std::lround(volume * OutputLimiter::kVoiceGain * MIX_MAX_VOLUME));
}

// SDL_mixer's post-mix hook, on the sound device's thread: the limiter is
// only ever touched there once installed.
void LimitOutput(void* limiter, Uint8* stream, int bytes) {
    constexpr int kChannels = 2;
    // A stereo frame of 16-bit samples takes 4 bytes, so a 4096-byte buffer holds 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(std::int16_t) * kChannels);
    static_cast<OutputLimiter*>(limiter)->Process(reinterpret_cast<std::int16_t*>(stream), frames, kChannels);
}

}  // namespace

// ---- lifetime -------------------------------------------------------------------

AudioModule::AudioModule(Engine& engine, bool openDevice) : mEngine(engine) {
    mChannelOwner.resize(kMixChannels);
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        mEngine.Log().Write(LogLevel::Info,
                            std::string("Audio: no sound device (") + SDL_GetError() + "); running silent");
        return;
    }
    mSubsystemStarted = true;
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
        mEngine.Log().Write(LogLevel::Info, std::string("Audio: cannot open the sound device (") + Mix_GetError() +
                                                "); running silent");
        return;
    }
    mDeviceOpen = true;
    if (Mix_AllocateChannels(-1) < kMixChannels) Mix_AllocateChannels(kMixChannels);
    int frequency = kFrequency, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (Mix_QuerySpec(&frequency, &format, &channels) && format == AUDIO_S16SYS && channels == 2) {
        mLimiter = std::make_unique<OutputLimiter>(frequency);
        Mix_SetPostMix(&LimitOutput, mLimiter.get());
    } else {
        mEngine.Log().Write(LogLevel::Info, "Audio: the device's format is not 16-bit stereo; no output limiter");
    }
}

// The order matters. The hook is removed before mLimiter is destroyed with the members, channels
// are halted before the chunks they play are freed, and the mixer is closed only after its music
// and chunks are gone. The subsystem is shut down separately because it can be running without an
// open mixer.
AudioModule::~AudioModule() {
    if (mDeviceOpen) {
        EndStream();
        Mix_SetPostMix(nullptr, nullptr);
        for (std::size_t ch = 0; ch < mChannelOwner.size(); ++ch)
            if (mChannelOwner[ch]) Mix_HaltChannel(static_cast<int>(ch));
        for (auto& [file, chunk] : mChunks)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    if (mSubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioModule& AudioModule::Of(Engine& engine) { return RequireModule<AudioModule>(engine, "AudioModule"); }

AudioModule& InstallAudio(Engine& engine, bool openDevice) {
    if (auto* m = engine.GetModule<AudioModule>()) return *m;
    return engine.Install(std::make_unique<AudioModule>(engine, openDevice));
}

void AudioModule::SetDevicePaused(bool paused) {
    if (!mDeviceOpen) return;
    if (paused) {
        // Channels and music are paused separately in SDL_mixer, as -1 covers only the channels.
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

// Sounds keep playing in a pause of the play: their clock is the unscaled one.
double AudioModule::Now() const { return mEngine.GetTime().realtimeAsDouble(); }

// ---- clips ----------------------------------------------------------------------

std::shared_ptr<const AudioClip> AudioModule::LoadClip(std::string_view path) {
    if (auto it = mClips.find(path); it != mClips.end()) return it->second;

    std::shared_ptr<const AudioClip> clip;
    std::string error;
    std::vector<std::uint8_t> bytes;
    std::filesystem::path file = mEngine.GetResources().FileFor(path, ".wav", &error);
    // The browser build ships its sound as Ogg Vorbis under the same names.
    if (std::error_code ec; !file.empty() && !std::filesystem::exists(file, ec)) {
        std::string oggError;
        std::filesystem::path ogg = mEngine.GetResources().FileFor(path, ".ogg", &oggError);
        if (!ogg.empty() && std::filesystem::exists(ogg, ec)) file = std::move(ogg);
    }
    // A file on its way: not there yet, nothing to report, ask again later.
    if (std::error_code ec; expectedLater(path) && !file.empty() && !std::filesystem::exists(file, ec)) return nullptr;
    WavInfo info;
    if (file.empty()) {
    } else if (!ReadFile(file, bytes, error)) {
    } else if (!(LooksLikeOgg(bytes) ? ParseOgg(bytes, info, error) : ParseWav(bytes, info, error))) {
        error += " in " + file.string();
    } else {
        // What is there plays, but a cut file is worth knowing about.
        if (info.claimedDataBytes > info.dataBytes)
            mEngine.Log().Write(LogLevel::Info, "Audio: clip \"" + std::string(path) + "\" (" + file.string() +
                                                    ") is cut short: " + std::to_string(info.dataBytes) + " of " +
                                                    std::to_string(info.claimedDataBytes) +
                                                    " bytes of sound; it plays what is there");
        clip = std::make_shared<AudioClip>(std::string(path), file, info);
    }
    if (!clip) mEngine.Log().Write(LogLevel::Info, "Audio: cannot load clip \"" + std::string(path) + "\": " + error);
    mClips.emplace(std::string(path), clip);
    return clip;
}

void AudioModule::ExpectLater(std::vector<std::string> paths) { mLater = std::move(paths); }

void AudioModule::LateFilesArrived() { mLater.clear(); }

bool AudioModule::expectedLater(std::string_view path) const {
    return std::find(mLater.begin(), mLater.end(), path) != mLater.end();
}

Mix_Chunk* AudioModule::ChunkFor(const AudioClip& clip) {
    if (!mDeviceOpen) return nullptr;
    const std::string key = clip.file().string();
    if (auto it = mChunks.find(key); it != mChunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadFile(clip.file(), bytes, error)) {
        mEngine.Log().Write(LogLevel::Info,
                            "Audio: cannot read \"" + key + "\" (" + error + "); the clip plays silent");
    } else {
        // SDL_mixer trusts the header's lengths (and allocates what the data chunk claims): make them true first.
        // An Ogg Vorbis clip (the browser build's) goes to SDL_mixer's own decoder as it is.
        WavInfo info;
        const bool ogg = LooksLikeOgg(bytes);
        const bool wav = !ogg && ParseWav(bytes, info, error);
        if (wav) MakeWavLengthsTrue(bytes, info);
        SDL_RWops* rw = wav || ogg ? SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())) : nullptr;
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk)
            mEngine.Log().Write(LogLevel::Info, "Audio: cannot decode \"" + key + "\" (" +
                                                    (wav || ogg ? std::string(Mix_GetError()) : error) +
                                                    "); the clip plays silent");
    }
    mChunks.emplace(key, chunk);
    return chunk;
}

// ---- players --------------------------------------------------------------------

void AudioModule::Started(AudioSource& source) {
    // Drops the oldest name when full, so the list stays bounded if nobody calls
    // TakeStartedSounds.
    if (mStarted.size() >= kMaxStartedKept) mStarted.pop_front();
    mStarted.push_back(source.mClip->name());
    // Several starts in one frame record a name each but queue the source once, so it gets a
    // single voice.
    if (!source.mStartQueued) {
        source.mStartQueued = true;
        mQueued.emplace_back(&source);
    }
}

std::vector<std::string> AudioModule::TakeStartedSounds() {
    std::vector<std::string> out(std::make_move_iterator(mStarted.begin()), std::make_move_iterator(mStarted.end()));
    mStarted.clear();
    return out;
}

// A source's channel number can be stale. If A finished on channel 3 and B was then given channel
// 3, A still says 3 but the owner table says B, so halting A or changing its volume leaves B
// alone.
bool AudioModule::OwnsVoice(const AudioSource& source) const {
    const int ch = source.mChannel;
    if (ch == AudioSource::kStreamVoice) return mStream && mStreamOwner.Get() == &source;
    return ch >= 0 && static_cast<std::size_t>(ch) < mChannelOwner.size() && mChannelOwner[ch].Get() == &source;
}

void AudioModule::Halt(AudioSource& source) {
    // Also cancels a start still waiting in the queue; OnEndOfFrame skips entries whose flag is
    // cleared.
    source.mStartQueued = false;
    if (OwnsVoice(source)) {
        if (source.mChannel == AudioSource::kStreamVoice) {
            EndStream();
        } else {
            if (mDeviceOpen) Mix_HaltChannel(source.mChannel);
            mChannelOwner[source.mChannel] = nullptr;
        }
    }
    source.mChannel = AudioSource::kNoVoice;
}

void AudioModule::EndStream() {
    if (!mStream) return;
    // Music is stopped before it is freed, and the owner, if it still exists, forgets its voice so
    // that it no longer refers to a dead stream.
    Mix_HaltMusic();
    Mix_FreeMusic(mStream);
    mStream = nullptr;
    if (AudioSource* owner = mStreamOwner.Get()) owner->mChannel = AudioSource::kNoVoice;
    mStreamOwner = nullptr;
}

void AudioModule::VolumeChanged(AudioSource& source) {
    // A source without a voice needs nothing here, because StartVoice reads its volume when it
    // starts.
    if (!mDeviceOpen || !OwnsVoice(source)) return;
    if (source.mChannel == AudioSource::kStreamVoice)
        Mix_VolumeMusic(MixVolume(source.mVolume));
    else
        Mix_Volume(source.mChannel, MixVolume(source.mVolume));
}

void AudioModule::LoopChanged(AudioSource& source, bool wasLooping) {
    if (!mDeviceOpen || !OwnsVoice(source)) return;  // a queued start reads the new flag itself
    if (source.mLoop && !wasLooping) {
        // A mixer channel cannot add repeats to a sound under way: start it again looping.
        Halt(source);
        // Set after Halt, which clears the flag. Queueing directly instead of through Started
        // keeps the restart out of the list of started sounds.
        source.mStartQueued = true;
        mQueued.emplace_back(&source);
    } else if (!source.mLoop && wasLooping && source.mChannel >= 0) {
        // Lets the current pass finish: with a 2 s clip at 1.25 s, the channel expires in 750 ms.
        // The minimum of 1 is needed because SDL_mixer takes zero or less as no expiry, and the
        // sound would loop on.
        const double left = source.mClip->lengthAsDouble() - source.Elapsed();
        Mix_ExpireChannel(source.mChannel, std::max(1, static_cast<int>(std::lround(left * 1000.0))));
    }
    // A stream that stops looping ends with its pass by the game clock (see OnEndOfFrame).
}

bool AudioModule::StartStream(AudioSource& source) {
    const AudioClip& clip = *source.mClip;
    if (clip.lengthAsDouble() < kStreamSeconds || (mStream && mStreamOwner.Get() != &source)) return false;
    const std::string file = clip.file().string();
    if (mUnstreamable.count(file)) return false;
    // A stream reads the header from the file as it is: only one whose lengths are true.
    if (!clip.info().lengthsTrue()) return false;
    EndStream();
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music || Mix_PlayMusic(music, source.mLoop ? -1 : 1) != 0) {
        mEngine.Log().Write(LogLevel::Info, "Audio: cannot stream \"" + file + "\" (" + Mix_GetError() +
                                                "); the clip is decoded whole instead");
        if (music) Mix_FreeMusic(music);
        mUnstreamable.emplace(file, true);
        return false;
    }
    Mix_VolumeMusic(MixVolume(source.mVolume));
    mStream = music;
    mStreamOwner = &source;
    source.mChannel = AudioSource::kStreamVoice;
    return true;
}

void AudioModule::StartVoice(AudioSource& source) {
    // Music streams from its file as it plays; short clips are decoded once and kept.
    if (StartStream(source)) return;
    Mix_Chunk* chunk = ChunkFor(*source.mClip);
    if (!chunk) return;
    // Pick the free channel ourselves so its volume is set before the first sample mixes.
    const int channels = std::min(Mix_AllocateChannels(-1), static_cast<int>(mChannelOwner.size()));
    int ch = 0;
    while (ch < channels && Mix_Playing(ch)) ++ch;
    if (ch == channels) return;  // every channel busy: this one goes unheard, its state is unaffected
    Mix_Volume(ch, MixVolume(source.mVolume));
    if (Mix_PlayChannel(ch, chunk, source.mLoop ? -1 : 0) < 0) return;
    // Replaces any owner left from a finished sound, which thereby loses its claim to the channel.
    mChannelOwner[ch] = &source;
    source.mChannel = ch;
}

void AudioModule::OnEndOfFrame() {
    // The stream's player went away, or its clip ended by the game clock: the stream ends too.
    if (mStream) {
        AudioSource* owner = mStreamOwner.Get();
        if (!owner || !owner->isPlaying()) EndStream();
    }
    if (mQueued.empty()) return;
    // Works on a moved copy, so a start queued during the loop would wait for the next frame
    // instead of changing the list being walked.
    auto queued = std::move(mQueued);
    mQueued.clear();
    for (auto& h : queued) {
        AudioSource* s = h.Get();
        // A source halted and started again within the frame is queued twice; the first entry
        // clears the flag and the second is skipped here.
        if (!s || !s->mStartQueued) continue;
        s->mStartQueued = false;
        if (mDeviceOpen && s->isPlaying()) StartVoice(*s);
    }
}

bool AudioModule::streaming() const { return mDeviceOpen && mStream && mStreamOwner && Mix_PlayingMusic(); }

std::size_t AudioModule::decodedBytes() const {
    std::size_t n = 0;
    for (const auto& [file, chunk] : mChunks)
        if (chunk) n += chunk->alen;
    return n;
}

int AudioModule::voicesSounding() const {
    if (!mDeviceOpen) return 0;
    int n = streaming() ? 1 : 0;
    // An owner entry outlasts its sound, so the mixer is asked too: a stream, two sounding
    // channels and one finished channel still owned count as 3.
    for (std::size_t ch = 0; ch < mChannelOwner.size(); ++ch)
        if (mChannelOwner[ch] && Mix_Playing(static_cast<int>(ch))) ++n;
    return n;
}

// ---- registration ---------------------------------------------------------------

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource")
        .Custom("clip",
                [](AudioSource& s, const nlohmann::json& j, FieldContext&) -> std::string {
                    if (detail::JsonIsNullOrEmpty(j)) {
                        s.SetClip(nullptr);
                        return {};
                    }
                    std::string path;
                    if (!detail::JsonIsString(j, path)) return "expected a clip path text";
                    // A missing clip is reported by the loader; the object is still built, silent.
                    s.SetClip(AudioClip::Load(path));
                    return {};
                })
        .Setter("loop", &AudioSource::SetLoop)
        .Setter("volume", &AudioSource::SetVolume)
        .Setter("playOnAwake", &AudioSource::SetPlayOnAwake);
}

}  // namespace engine
