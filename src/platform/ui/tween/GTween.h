#pragma once
// The tween engine of the UI toolkit, used everywhere in the game as the
// one-shot timer too (a float tween from 0 to 1 whose completion runs later).
//
// A tween moves a float, a 2D point or a 3D vector from a start to an end
// value over a duration in seconds, after an optional delay, along an ease
// curve (quadratic ease-out unless another is chosen). It may name an owner
// (target): tweens can be looked up and killed by owner, and a tween whose
// owner has been destroyed stops quietly, running no further handler.
//
// Tweens advance once per frame, after the behaviours' Update, by the frame's
// delta time. Handlers run on the main thread; they may start and kill tweens
// (their own included).

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {

/// Ease curves as Robert Penner defines them.
enum class EaseType {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

/// The eased progress for `t` in [0, 1] (Back overshoot 1.70158, Elastic period 0.3).
float Ease(EaseType type, float t);

class TweenManager;

/// One running tween. Owned by the TweenManager; keep a Handle<GTweener> to
/// refer to it later: the handle reads empty once the tween is finished.
class GTweener : public Trackable {
public:
    using Callback = std::function<void(GTweener&)>;

    GTweener& SetDelay(float seconds);
    GTweener& SetEase(EaseType ease);
    /// Runs on the frame clock, not the game clock: it goes on while the
    /// play is paused (the windows' own animations).
    GTweener& SetIgnoreTimeScale(bool ignore = true);
    /// Owner of the tween: it stops quietly when the owner is destroyed.
    GTweener& SetTarget(const Trackable* target);
    /// Owner by key only (an object that is not tracked, such as a plain struct).
    GTweener& SetTarget(const void* key);
    /// Runs once when the delay is over and the tween starts moving.
    GTweener& OnStart(Callback cb);
    /// Runs on every step, with the current value already updated.
    GTweener& OnUpdate(Callback cb);
    /// Runs once at the end (after the last update).
    GTweener& OnComplete(Callback cb);
    GTweener& OnComplete(std::function<void()> cb);

    /// Current value (x for a float tween; x, y for a 2D tween).
    const Vec3& value() const { return mValue; }
    float floatValue() const { return mValue.x; }
    Vec2 vec2Value() const { return {mValue.x, mValue.y}; }
    const Vec3& endValue() const { return mEnd; }
    /// Change of the value in the last step.
    const Vec3& deltaValue() const { return mDeltaValue; }
    /// Eased progress 0..1 of the current step.
    float normalizedTime() const { return mNormalizedTime; }
    float duration() const { return mDuration; }
    float delay() const { return mDelay; }
    bool completed() const { return mEnded; }
    const void* target() const { return mTargetKey; }

    /// Stops the tween; with `complete` it jumps to the end value and runs its
    /// update and completion handlers first.
    void Kill(bool complete = false);

    GTweener() = default;

private:
    friend class TweenManager;
    void Step(float dt);
    bool TargetGone() const { return mTargetToken && !mTargetToken->alive; }
    void Apply(float eased);

    Vec3 mStart, mEnd, mValue, mDeltaValue;
    float mDelay = 0.0f;
    float mDuration = 0.0f;
    double mElapsed = 0.0;  // summed in double so many 1/60 s steps do not drift short of the end
    float mNormalizedTime = 0.0f;
    EaseType mEase = EaseType::QuadOut;
    bool mIgnoreTimeScale = false;
    const void* mTargetKey = nullptr;
    std::shared_ptr<detail::LifeToken> mTargetToken;
    Callback mOnStart, mOnUpdate, mOnComplete;
    bool mStarted = false;
    bool mEnded = false;
    bool mKilled = false;
};

/// Runs the tweens of one engine.
class TweenManager {
public:
    GTweener& Create(Vec3 start, Vec3 end, float duration);
    /// Advances every tween by `dt` seconds (those that ignore the time scale
    /// by `unscaledDt`); tweens made during the update wait for the next one.
    void Update(float dt, float unscaledDt);
    void Update(float dt) { Update(dt, dt); }
    bool IsTweening(const void* target) const;
    bool IsTweening(const Trackable* target) const { return IsTweening(static_cast<const void*>(target)); }
    GTweener* GetTween(const void* target) const;
    /// Kills every tween of `target`; with `complete` each first jumps to its end.
    void Kill(const void* target, bool complete = false);
    void Kill(const Trackable* target, bool complete = false) { Kill(static_cast<const void*>(target), complete); }
    void KillAll();
    std::size_t count() const;

private:
    std::vector<std::unique_ptr<GTweener>> mTweens;
    bool mUpdating = false;
};

/// Game code's entry to the current engine's tweens.
class GTween {
public:
    static GTweener& To(float start, float end, float duration);
    static GTweener& To(Vec2 start, Vec2 end, float duration);
    static GTweener& To(Vec3 start, Vec3 end, float duration);
    /// A tween that only waits `delay` seconds and then completes (a timer).
    static GTweener& DelayedCall(float delay);
    static bool IsTweening(const void* target);
    static bool IsTweening(const Trackable* target) { return IsTweening(static_cast<const void*>(target)); }
    static GTweener* GetTween(const void* target);
    static void Kill(const void* target, bool complete = false);
    static void Kill(const Trackable* target, bool complete = false) {
        Kill(static_cast<const void*>(target), complete);
    }
};

}  // namespace engine
