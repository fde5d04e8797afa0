#include "platform/ui/tween/GTween.h"

#include <cmath>
#include <utility>

#include "platform/core/Engine.h"

namespace engine {

// ---- ease curves -------------------------------------------------------------

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kTwoPi = kPi * 2.0;
constexpr double kBackOvershoot = 1.70158;
// Elastic: amplitude 1, period 0.3 (one and a half times that for the in-out form).
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticInOutPeriod = 0.3 * 1.5;

double BounceOut(double t) {
    if (t < 1.0 / 2.75) return 7.5625 * t * t;
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double BounceIn(double t) { return 1.0 - BounceOut(1.0 - t); }

// With amplitude 1 the phase shift is a quarter period.
double ElasticIn(double t) {
    const double p = kElasticPeriod;
    const double s = p / 4.0;
    t -= 1.0;
    return -(std::pow(2.0, 10.0 * t) * std::sin((t - s) * kTwoPi / p));
}

double ElasticOut(double t) {
    const double p = kElasticPeriod;
    const double s = p / 4.0;
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * kTwoPi / p) + 1.0;
}

double ElasticInOut(double t) {
    const double p = kElasticInOutPeriod;
    const double s = p / 4.0;
    t = t * 2.0 - 1.0;
    if (t < 0.0) return -0.5 * (std::pow(2.0, 10.0 * t) * std::sin((t - s) * kTwoPi / p));
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * kTwoPi / p) * 0.5 + 1.0;
}

double EaseInner(EaseType type, double t) {
    switch (type) {
        case EaseType::Linear:
            return t;

        case EaseType::SineIn:
            return 1.0 - std::cos(t * kHalfPi);
        case EaseType::SineOut:
            return std::sin(t * kHalfPi);
        case EaseType::SineInOut:
            return -0.5 * (std::cos(kPi * t) - 1.0);

        case EaseType::QuadIn:
            return t * t;
        case EaseType::QuadOut:
            return -t * (t - 2.0);
        case EaseType::QuadInOut:
            t *= 2.0;
            if (t < 1.0) return 0.5 * t * t;
            t -= 1.0;
            return -0.5 * (t * (t - 2.0) - 1.0);

        case EaseType::CubicIn:
            return t * t * t;
        case EaseType::CubicOut:
            t -= 1.0;
            return t * t * t + 1.0;
        case EaseType::CubicInOut:
            t *= 2.0;
            if (t < 1.0) return 0.5 * t * t * t;
            t -= 2.0;
            return 0.5 * (t * t * t + 2.0);

        case EaseType::QuartIn:
            return t * t * t * t;
        case EaseType::QuartOut:
            t -= 1.0;
            return -(t * t * t * t - 1.0);
        case EaseType::QuartInOut:
            t *= 2.0;
            if (t < 1.0) return 0.5 * t * t * t * t;
            t -= 2.0;
            return -0.5 * (t * t * t * t - 2.0);

        case EaseType::QuintIn:
            return t * t * t * t * t;
        case EaseType::QuintOut:
            t -= 1.0;
            return t * t * t * t * t + 1.0;
        case EaseType::QuintInOut:
            t *= 2.0;
            if (t < 1.0) return 0.5 * t * t * t * t * t;
            t -= 2.0;
            return 0.5 * (t * t * t * t * t + 2.0);

        case EaseType::ExpoIn:
            return std::pow(2.0, 10.0 * (t - 1.0));
        case EaseType::ExpoOut:
            return 1.0 - std::pow(2.0, -10.0 * t);
        case EaseType::ExpoInOut:
            t *= 2.0;
            if (t < 1.0) return 0.5 * std::pow(2.0, 10.0 * (t - 1.0));
            return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t - 1.0)));

        case EaseType::CircIn:
            return -(std::sqrt(1.0 - t * t) - 1.0);
        case EaseType::CircOut:
            t -= 1.0;
            return std::sqrt(1.0 - t * t);
        case EaseType::CircInOut:
            t *= 2.0;
            if (t < 1.0) return -0.5 * (std::sqrt(1.0 - t * t) - 1.0);
            t -= 2.0;
            return 0.5 * (std::sqrt(1.0 - t * t) + 1.0);

        case EaseType::ElasticIn:
            return ElasticIn(t);
        case EaseType::ElasticOut:
            return ElasticOut(t);
        case EaseType::ElasticInOut:
            return ElasticInOut(t);

        case EaseType::BackIn: {
            const double s = kBackOvershoot;
            return t * t * ((s + 1.0) * t - s);
        }
        case EaseType::BackOut: {
            const double s = kBackOvershoot;
            t -= 1.0;
            return t * t * ((s + 1.0) * t + s) + 1.0;
        }
        case EaseType::BackInOut: {
            const double s = kBackOvershoot * 1.525;
            t *= 2.0;
            if (t < 1.0) return 0.5 * (t * t * ((s + 1.0) * t - s));
            t -= 2.0;
            return 0.5 * (t * t * ((s + 1.0) * t + s) + 2.0);
        }

        case EaseType::BounceIn:
            return BounceIn(t);
        case EaseType::BounceOut:
            return BounceOut(t);
        case EaseType::BounceInOut:
            if (t < 0.5) return BounceIn(t * 2.0) * 0.5;
            return BounceOut(t * 2.0 - 1.0) * 0.5 + 0.5;
    }
    return t;
}

}  // namespace

float Ease(EaseType type, float t) {
    // The ends are pinned: several curves (Expo, Elastic, Back) only come
    // close to 0 or 1 there in floating point, and a finished tween has to sit
    // exactly on its end value.
    if (!(t > 0.0f)) return 0.0f;  // NaN lands here too
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(EaseInner(type, static_cast<double>(t)));
}

// ---- GTweener ----------------------------------------------------------------

namespace {

// Steps this close to the end of the delay or the duration count as reaching
// it, so a float delay such as 0.7f is not missed by a hair and waits a whole
// extra frame. Far below a frame's length.
constexpr double kTimeEpsilon = 1e-5;

// How many handlers are running right now (any manager). While one runs,
// nothing is erased from a manager's list: the running tween, or a tween the
// caller is walking over, must stay where it is.
int gHandlerDepth = 0;

struct HandlerScope {
    HandlerScope() { ++gHandlerDepth; }
    ~HandlerScope() { --gHandlerDepth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// Runs a copy of the handler, so a handler that replaces itself (or its
// tween's other handlers) does not destroy the function it is running in.
void Invoke(const GTweener::Callback& cb, GTweener& tweener) {
    if (!cb) return;
    GTweener::Callback call = cb;
    HandlerScope scope;
    call(tweener);
}

}  // namespace

GTweener& GTweener::SetDelay(float seconds) {
    mDelay = seconds;
    return *this;
}

GTweener& GTweener::SetEase(EaseType ease) {
    mEase = ease;
    return *this;
}

GTweener& GTweener::SetTarget(const Trackable* target) {
    mTargetKey = static_cast<const void*>(target);
    mTargetToken = target ? target->LifeToken() : nullptr;
    return *this;
}

GTweener& GTweener::SetTarget(const void* key) {
    mTargetKey = key;
    mTargetToken.reset();
    return *this;
}

GTweener& GTweener::OnStart(Callback cb) {
    mOnStart = std::move(cb);
    return *this;
}

GTweener& GTweener::SetIgnoreTimeScale(bool ignore) {
    mIgnoreTimeScale = ignore;
    return *this;
}

GTweener& GTweener::OnUpdate(Callback cb) {
    mOnUpdate = std::move(cb);
    return *this;
}

GTweener& GTweener::OnComplete(Callback cb) {
    mOnComplete = std::move(cb);
    return *this;
}

GTweener& GTweener::OnComplete(std::function<void()> cb) {
    if (!cb) {
        mOnComplete = nullptr;
        return *this;
    }
    mOnComplete = [fn = std::move(cb)](GTweener&) { fn(); };
    return *this;
}

void GTweener::Apply(float eased) {
    const Vec3 previous = mValue;
    // Exactly on the end at 1: start + (end - start) can miss it by a rounding.
    mValue = (eased == 1.0f) ? mEnd : mStart + (mEnd - mStart) * eased;
    mDeltaValue = mValue - previous;
    mNormalizedTime = eased;
}

void GTweener::Step(float dt) {
    if (mKilled || mEnded) return;
    if (TargetGone()) {
        mKilled = true;
        return;
    }
    // After every handler: stop if it killed the tween or destroyed the owner.
    auto stopped = [this] {
        if (!mKilled && TargetGone()) mKilled = true;
        return mKilled || mEnded;
    };

    mElapsed += static_cast<double>(dt);
    if (!mStarted) {
        if (mElapsed < static_cast<double>(mDelay) - kTimeEpsilon) return;
        mStarted = true;
        Invoke(mOnStart, *this);
        if (stopped()) return;
    }

    const double duration = static_cast<double>(mDuration);
    const double moving = mElapsed - static_cast<double>(mDelay);
    float t = 1.0f;
    if (duration > 0.0 && moving < duration - kTimeEpsilon) t = Clamp01(static_cast<float>(moving / duration));
    Apply(Ease(mEase, t));
    Invoke(mOnUpdate, *this);
    if (stopped()) return;

    if (t >= 1.0f) {
        mEnded = true;
        Invoke(mOnComplete, *this);
    }
}

void GTweener::Kill(bool complete) {
    if (mKilled) return;
    // Marked first: a handler below that kills this tween again is a no-op,
    // and lookups by owner no longer find it.
    mKilled = true;
    if (!complete || mEnded || TargetGone()) return;

    if (!mStarted) {
        // Finishing a tween that never started still pairs its start with its end.
        mStarted = true;
        Invoke(mOnStart, *this);
        if (TargetGone()) return;
    }
    Apply(1.0f);
    Invoke(mOnUpdate, *this);
    if (TargetGone()) return;
    mEnded = true;
    Invoke(mOnComplete, *this);
}

// ---- TweenManager ------------------------------------------------------------

GTweener& TweenManager::Create(Vec3 start, Vec3 end, float duration) {
    auto tweener = std::make_unique<GTweener>();
    tweener->mStart = start;
    tweener->mEnd = end;
    tweener->mValue = start;
    tweener->mDuration = duration;
    GTweener& ref = *tweener;
    mTweens.push_back(std::move(tweener));
    return ref;
}

namespace {

// Sets a flag for the lifetime of the scope (reset even if a handler throws).
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
};

}  // namespace

void TweenManager::Update(float dt, float unscaledDt) {
    if (mUpdating) return;  // a handler calling Update again would step tweens twice
    {
        FlagScope scope(mUpdating);
        // Tweens created by handlers land past `n` and wait for the next update.
        // Indexing, not iterators: those creations may reallocate the list (the
        // tweens themselves never move).
        const std::size_t n = mTweens.size();
        for (std::size_t i = 0; i < n; ++i) mTweens[i]->Step(mTweens[i]->mIgnoreTimeScale ? unscaledDt : dt);
    }
    if (gHandlerDepth > 0) return;  // called from a handler: leave the list alone

    // Drop the finished tweens. They are moved out first and destroyed once the
    // list is whole again, in case a handler's captures do tween work when freed.
    std::vector<std::unique_ptr<GTweener>> dead;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < mTweens.size(); ++i) {
        const GTweener& t = *mTweens[i];
        if (t.mKilled || t.mEnded || t.TargetGone()) {
            dead.push_back(std::move(mTweens[i]));
        } else {
            if (keep != i) mTweens[keep] = std::move(mTweens[i]);
            ++keep;
        }
    }
    mTweens.resize(keep);
}

GTweener* TweenManager::GetTween(const void* target) const {
    if (!target) return nullptr;
    for (const auto& t : mTweens) {
        // A tween whose owner is gone is not found even before it is dropped:
        // a new object may already live at the old owner's address.
        if (t->mTargetKey == target && !t->mKilled && !t->mEnded && !t->TargetGone()) return t.get();
    }
    return nullptr;
}

bool TweenManager::IsTweening(const void* target) const { return GetTween(target) != nullptr; }

void TweenManager::Kill(const void* target, bool complete) {
    if (!target) return;
    // Only the tweens there now: a completion handler that starts a fresh tween
    // on the same owner keeps it. Killed tweens are dropped at the next update.
    const std::size_t n = mTweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        GTweener* t = mTweens[i].get();
        if (t->mTargetKey == target) t->Kill(complete);
    }
}

void TweenManager::KillAll() {
    if (mUpdating || gHandlerDepth > 0) {
        for (auto& t : mTweens) t->mKilled = true;
        return;
    }
    // Outside updates and handlers nothing refers into the list: let everything
    // go now (the list is already empty when their handlers' captures are freed).
    auto dead = std::move(mTweens);
    mTweens.clear();
}

std::size_t TweenManager::count() const {
    std::size_t n = 0;
    for (const auto& t : mTweens)
        if (!t->mKilled && !t->mEnded && !t->TargetGone()) ++n;
    return n;
}

// ---- GTween ------------------------------------------------------------------

namespace {

// The current engine's tweens; with no engine, a stand-in that is never
// updated, so callers still get a tween to configure.
TweenManager& Tweens() {
    if (Engine* e = Engine::Current()) return e->Tweens();
    static TweenManager fallback;
    return fallback;
}

}  // namespace

GTweener& GTween::To(float start, float end, float duration) {
    return Tweens().Create(Vec3{start, 0.0f, 0.0f}, Vec3{end, 0.0f, 0.0f}, duration);
}

GTweener& GTween::To(Vec2 start, Vec2 end, float duration) { return Tweens().Create(Vec3{start}, Vec3{end}, duration); }

GTweener& GTween::To(Vec3 start, Vec3 end, float duration) { return Tweens().Create(start, end, duration); }

GTweener& GTween::DelayedCall(float delay) {
    return Tweens().Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 0.0f).SetDelay(delay);
}

bool GTween::IsTweening(const void* target) {
    Engine* e = Engine::Current();
    return e && e->Tweens().IsTweening(target);
}

GTweener* GTween::GetTween(const void* target) {
    Engine* e = Engine::Current();
    return e ? e->Tweens().GetTween(target) : nullptr;
}

void GTween::Kill(const void* target, bool complete) {
    if (Engine* e = Engine::Current()) e->Tweens().Kill(target, complete);
}

}  // namespace engine
