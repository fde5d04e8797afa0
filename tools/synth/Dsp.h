#pragma once
// Small building blocks for the game's sound clips: oscillators, noise,
// filters and envelopes at 44.1 kHz, in float. Everything is deterministic:
// noise comes from a seeded generator, never from the clock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Signal = std::vector<float>;

/// Sample count of `seconds`.
inline int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }
/// Time in seconds of sample `i`.
inline double At(int i) { return static_cast<double>(i) / kSampleRate; }

/// A pitch `semitones` away from `hz`.
inline double Semitones(double hz, double semitones) { return hz * std::pow(2.0, semitones / 12.0); }

/// Adds `src` × `gain` into `dst` starting at `atSeconds`, growing `dst` as
/// needed. The last 5 ms of `src` are faded out, so a layer cut off while
/// still sounding does not click.
inline void MixInto(Signal& dst, const Signal& src, double atSeconds, float gain = 1.0f) {
    const std::size_t start = static_cast<std::size_t>(Samples(atSeconds));
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    const std::size_t fade = std::min<std::size_t>(static_cast<std::size_t>(Samples(0.005)), src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        const std::size_t left = src.size() - 1 - i;
        const float f = left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.0f;
        dst[start + i] += src[i] * gain * f;
    }
}

// ---- noise ------------------------------------------------------------------------

/// xorshift64*: a fixed seed gives the same noise on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : mState(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t NextBits() {
        mState ^= mState >> 12;
        mState ^= mState << 25;
        mState ^= mState >> 27;
        return mState * 0x2545F4914F6CDD1Dull;
    }
    /// Uniform in [0, 1).
    double Unit() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }
    /// Uniform in [-1, 1).
    float Bipolar() { return static_cast<float>(Unit() * 2.0 - 1.0); }
    /// Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t mState;
};

// ---- oscillators --------------------------------------------------------------------

/// A phase accumulator in cycles [0, 1) driven by a frequency that may change every sample.
class Phase {
public:
    explicit Phase(double start = 0.0) : mPhase(start) {}
    /// Advances by one sample at `hz`; returns the phase before the step.
    double Step(double hz) {
        const double p = mPhase;
        mPhase += hz / kSampleRate;
        mPhase -= std::floor(mPhase);
        return p;
    }
    double value() const { return mPhase; }

private:
    double mPhase;
};

inline float Sine(double phase) { return static_cast<float>(std::sin(kTwoPi * phase)); }

/// PolyBLEP correction for a step at phase 0 (dt = frequency / sample rate).
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

/// Band-limited sawtooth in [-1, 1].
class Saw {
public:
    float Next(double hz) {
        const double dt = hz / kSampleRate;
        const double t = mPhase.Step(hz);
        return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, dt));
    }

private:
    Phase mPhase;
};

// ---- filters ------------------------------------------------------------------------

/// One-pole low-pass (6 dB per octave).
class OnePoleLow {
public:
    explicit OnePoleLow(double cutoffHz = 1000.0) { SetCutoff(cutoffHz); }
    void SetCutoff(double hz) { mA = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / kSampleRate)); }
    float Process(float x) {
        mY += mA * (x - mY);
        return mY;
    }

private:
    float mA = 0.0f;
    float mY = 0.0f;
};

/// A second-order section with the audio-EQ cookbook formulas (Robert Bristow-Johnson).
/// Parameters may change every sample for sweeps; the state carries over.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass, HighShelf };

    Biquad() = default;
    Biquad(Type type, double hz, double q, double gainDb = 0.0) { Set(type, hz, q, gainDb); }

    /// `gainDb` is used by the shelf only.
    void Set(Type type, double hz, double q, double gainDb = 0.0) {
        hz = std::clamp(hz, 10.0, kSampleRate * 0.45);
        const double w = kTwoPi * hz / kSampleRate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        if (type == Type::HighShelf) {
            const double a = std::pow(10.0, gainDb / 40.0);
            const double r = 2.0 * std::sqrt(a) * alpha;
            const double a0 = (a + 1.0) - (a - 1.0) * cw + r;
            mB0 = a * ((a + 1.0) + (a - 1.0) * cw + r) / a0;
            mB1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cw) / a0;
            mB2 = a * ((a + 1.0) + (a - 1.0) * cw - r) / a0;
            mA1 = 2.0 * ((a - 1.0) - (a + 1.0) * cw) / a0;
            mA2 = ((a + 1.0) - (a - 1.0) * cw - r) / a0;
            return;
        }
        double b0 = 0, b1 = 0, b2 = 0;
        switch (type) {
            case Type::LowPass:
                b0 = (1.0 - cw) / 2.0;
                b1 = 1.0 - cw;
                b2 = b0;
                break;
            case Type::HighPass:
                b0 = (1.0 + cw) / 2.0;
                b1 = -(1.0 + cw);
                b2 = b0;
                break;
            case Type::BandPass:  // 0 dB at the centre
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                break;
            case Type::HighShelf:
                break;
        }
        const double a0 = 1.0 + alpha;
        mB0 = b0 / a0;
        mB1 = b1 / a0;
        mB2 = b2 / a0;
        mA1 = -2.0 * cw / a0;
        mA2 = (1.0 - alpha) / a0;
    }
    float Process(float x) {
        const double y = mB0 * x + mZ1;
        mZ1 = mB1 * x - mA1 * y + mZ2;
        mZ2 = mB2 * x - mA2 * y;
        return static_cast<float>(y);
    }

private:
    double mB0 = 1, mB1 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
    double mZ1 = 0, mZ2 = 0;
};

/// A vocal-tract formant: centre frequency and bandwidth in Hz, and a gain.
struct Formant {
    double hz;
    double bandwidth;
    double gain;
};

/// Parallel band-pass formants over an excitation; the formants may glide.
class FormantBank {
public:
    static constexpr int kMax = 4;

    /// Filters one sample through `count` formants.
    float Process(float x, const Formant* formants, int count) {
        float y = 0.0f;
        for (int k = 0; k < count && k < kMax; ++k) {
            const Formant& f = formants[k];
            mFilters[k].Set(Biquad::Type::BandPass, f.hz, std::max(0.5, f.hz / f.bandwidth));
            y += static_cast<float>(f.gain) * mFilters[k].Process(x);
        }
        return y;
    }

private:
    Biquad mFilters[kMax];
};

/// Formants blended linearly: t = 0 gives `a`, t = 1 gives `b`.
inline Formant Blend(const Formant& a, const Formant& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.hz + (b.hz - a.hz) * t, a.bandwidth + (b.bandwidth - a.bandwidth) * t, a.gain + (b.gain - a.gain) * t};
}

/// A Karplus-Strong plucked string, for the bow string's twang.
class PluckedString {
public:
    PluckedString(double hz, double damping, Rng& rng) : mDamping(static_cast<float>(damping)) {
        const int n = std::max(2, static_cast<int>(std::lround(kSampleRate / hz)));
        mLine.resize(n);
        OnePoleLow soften(3000.0);
        for (float& s : mLine) s = soften.Process(rng.Bipolar());
    }
    float Next() {
        const std::size_t next = (mPos + 1) % mLine.size();
        const float out = mLine[mPos];
        mLine[mPos] = mDamping * 0.5f * (mLine[mPos] + mLine[next]);
        mPos = next;
        return out;
    }

private:
    std::vector<float> mLine;
    std::size_t mPos = 0;
    float mDamping;
};

// ---- envelopes ----------------------------------------------------------------------

/// Smooth 0→1 ramp over [0, 1] (zero slope at both ends).
inline double SmoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

/// A smooth rise over `attack` seconds, then exponential decay with time constant `tau`.
inline double AttackDecay(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    if (t < attack) return SmoothStep(t / attack);
    return std::exp(-(t - attack) / tau);
}

/// Rises over `attack`, holds at 1, falls over `release` to end at `length` (seconds).
inline double Gate(double t, double attack, double release, double length) {
    if (t < 0.0 || t > length) return 0.0;
    return SmoothStep(t / attack) * SmoothStep((length - t) / release);
}

/// An exponential glide from `from` to `to` (any unit) with time constant `tau`.
inline double Glide(double t, double from, double to, double tau) { return to + (from - to) * std::exp(-t / tau); }

/// A curve through (time, value) points with smooth segments between them; flat outside them.
struct Curve {
    struct Point {
        double t;
        double v;
    };
    std::vector<Point> points;

    double operator()(double t) const {
        if (points.empty()) return 0.0;
        if (t <= points.front().t) return points.front().v;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (t <= points[i].t) {
                const Point& a = points[i - 1];
                const Point& b = points[i];
                const double u = (b.t > a.t) ? (t - a.t) / (b.t - a.t) : 1.0;
                return a.v + (b.v - a.v) * SmoothStep(u);
            }
        }
        return points.back().v;
    }
};

}  // namespace synth
