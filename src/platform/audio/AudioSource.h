#pragma once
// The audio player component: plays one clip on its scene object.
//
// The player's state follows the game clock, not the sound device: a clip
// started at game time t plays until t + its length (for ever when looping),
// so isPlaying() and time() read the same in a fixed-clock headless run at
// any speed as on screen, with or without a device. The audio module makes
// the actual sound from that state at the end of the frame.

#include <cstdint>
#include <memory>

#include "platform/core/Component.h"

namespace engine {

class AudioClip;
class AudioModule;

class AudioSource : public Component {
public:
    AudioSource() = default;

    /// The clip to play; changing it stops the player.
    const std::shared_ptr<const AudioClip>& clip() const { return mClip; }
    void SetClip(std::shared_ptr<const AudioClip> clip);

    /// Whether the clip starts over at its end. Switching it off while
    /// playing lets the current pass finish.
    bool loop() const { return mLoop; }
    void SetLoop(bool loop);

    /// Volume 0..1 (clamped); 1 by default.
    float volume() const { return mVolume; }
    void SetVolume(float volume);

    /// Plays the clip each time the component becomes enabled and active
    /// (true by default, as templates expect; a player added in code has no
    /// clip yet when it wakes, so nothing plays).
    bool playOnAwake() const { return mPlayOnAwake; }
    void SetPlayOnAwake(bool play) { mPlayOnAwake = play; }

    /// Starts the clip from its beginning (restarting it when playing).
    /// Nothing happens without a clip, or when the component or its object is
    /// inactive. Every start is recorded for the automation `state` line.
    void Play();
    /// Stops at once. Disabling or destroying the player stops it too.
    void Stop();

    /// Playing by the game clock: started, not stopped, and not past the
    /// clip's end (a looping clip plays until stopped).
    bool isPlaying() const;
    /// Position in the clip in seconds while playing (wraps when looping); 0 otherwise.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

private:
    friend class AudioModule;
    /// Game time since the current pass started, in seconds.
    double Elapsed() const;
    /// Tells the module to drop a queued start or a sounding mixer channel.
    void ReleaseVoice();

    std::shared_ptr<const AudioClip> mClip;
    bool mLoop = false;
    float mVolume = 1.0f;
    bool mPlayOnAwake = true;

    bool mPlaying = false;
    double mStart = 0.0;  // game time (seconds) of the current pass's start
    AudioModule* mModule = nullptr;
    // Sound side, owned by the module: a queued start and the mixer channel (or the stream).
    static constexpr int kNoVoice = -1;
    static constexpr int kStreamVoice = -2;
    bool mStartQueued = false;
    int mChannel = kNoVoice;
};

}  // namespace engine
