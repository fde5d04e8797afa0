/*
 * Keeps a clip's playing state on the game clock as a flag and a start time, from which
 * isPlaying() and time() are worked out on each call. Play() takes the current engine's audio
 * module on first use and keeps it. Stopping, changing the clip, disabling and destroying all go
 * through ReleaseVoice(), which has the module drop a queued start or a held channel.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
// Sums of 1/60 s land a hair short of round times: a 0.5 s clip must end on
// frame 30, not 31.
constexpr double kEndTolerance = 1e-6;
}  // namespace

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == mClip) return;
    Stop();
    mClip = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    if (loop == mLoop) return;
    const bool was = mLoop;
    if (mPlaying && mClip) {
        if (!loop) {
            // Let the pass under way finish: restart the clock at its beginning.
            const double length = mClip->lengthAsDouble();
            // With a 2 s clip 5 s in, floor(5 / 2) * 2 moves the start on by 4 s, leaving 1 s
            // played and 1 s to go.
            if (length > 0.0) mStart += std::floor(Elapsed() / length) * length;
        } else if (!isPlaying()) {
            // A clip that has already ended stays ended.
            mPlaying = false;
        }
    }
    // Assigned after the isPlaying() check, which answers true for any looping player with a clip
    // and would revive an ended one.
    mLoop = loop;
    if (mPlaying && mModule) mModule->LoopChanged(*this, was);
}

void AudioSource::SetVolume(float volume) {
    // A NaN would pass through clamp, as its comparisons are all false.
    mVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (mModule) mModule->VolumeChanged(*this);
}

void AudioSource::Play() {
    if (!mClip || !isActiveAndEnabled()) return;
    if (!mModule) {
        Engine* e = Engine::Current();
        if (!e) return;
        mModule = &AudioModule::Of(*e);
    }
    if (mPlaying || mStartQueued || mChannel != kNoVoice) mModule->Halt(*this);
    mPlaying = true;
    mStart = mModule->Now();
    mModule->Started(*this);
}

void AudioSource::Stop() {
    mPlaying = false;
    ReleaseVoice();
}

void AudioSource::ReleaseVoice() {
    if (mModule && (mStartQueued || mChannel != kNoVoice)) mModule->Halt(*this);
}

double AudioSource::Elapsed() const { return mModule ? mModule->Now() - mStart : 0.0; }

// mPlaying stays set when a clip runs out; the end shows only in this comparison of times.
bool AudioSource::isPlaying() const {
    if (!mPlaying || !mClip) return false;
    if (mLoop) return true;
    return Elapsed() + kEndTolerance < mClip->lengthAsDouble();
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
    const double length = mClip->lengthAsDouble();
    double t = Elapsed();
    if (length <= 0.0) return 0.0f;
    if (mLoop) t = std::fmod(t, length);
    return static_cast<float>(std::clamp(t, 0.0, length));
}

void AudioSource::OnEnable() {
    if (mPlayOnAwake && mClip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
