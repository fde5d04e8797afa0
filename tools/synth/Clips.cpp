#include "synth/Clips.h"

#include <functional>

#include "synth/Dsp.h"
#include "synth/Loudness.h"

namespace synth {

namespace {

using Fn = std::function<double(double)>;

Fn Constant(double v) {
    return [v](double) { return v; };
}
Fn Of(Curve c) {
    return [c = std::move(c)](double t) { return c(t); };
}

/// Scales `s` so its peak is `peak` (a silent signal stays silent).
Signal Normalised(Signal s, double peak = 1.0) {
    float m = 0.0f;
    for (float x : s) m = std::max(m, std::fabs(x));
    if (m > 0.0f)
        for (float& x : s) x *= static_cast<float>(peak / m);
    return s;
}

/// Evens out peaks above `threshold` × the signal's peak, `ratio` to 1, with a
/// symmetric envelope that sees a peak coming: a formant sweeping over a
/// harmonic must not make one instant much louder than the rest.
/// The level of `s` around each sample, seen 30 ms ahead and behind: a
/// peak follower run forward and backward, so gain taken from it meets a
/// peak smoothly instead of jumping at it.
std::vector<float> SymmetricEnvelope(const Signal& s) {
    const std::size_t n = s.size();
    const float fall = static_cast<float>(std::exp(-1.0 / (0.03 * kSampleRate)));
    std::vector<float> env(n);
    float e = 0.0f;
    for (std::size_t i = 0; i < n; ++i) env[i] = e = std::max(std::fabs(s[i]), e * fall);
    e = 0.0f;
    for (std::size_t i = n; i-- > 0;) {
        e = std::max(std::fabs(s[i]), e * fall);
        env[i] = std::max(env[i], e);
    }
    return env;
}

Signal Tame(Signal s, double threshold = 0.5, double ratio = 3.0) {
    const std::size_t n = s.size();
    if (n == 0) return s;
    const std::vector<float> env = SymmetricEnvelope(s);
    const float peak = *std::max_element(env.begin(), env.end());
    if (peak <= 0.0f) return s;
    const double thr = threshold * peak;
    const double exponent = 1.0 - 1.0 / ratio;
    for (std::size_t i = 0; i < n; ++i)
        if (env[i] > thr) s[i] *= static_cast<float>(std::pow(thr / env[i], exponent));
    return s;
}

// ---- a small voice: glottal buzz through gliding formants ---------------------------

struct VoiceRecipe {
    double length = 0.5;                             // seconds
    Fn pitch = Constant(200.0);                      // Hz
    std::function<void(double, Formant*)> formants;  // fills `formantCount` formants at time t
    int formantCount = 3;
    Fn amplitude = Constant(1.0);  // 0..1
    Fn breath = Constant(0.05);    // share of noise in the excitation, 0..1
    double tilt = 1500.0;          // low-pass on the buzz (Hz): lower is darker
    double vibratoHz = 0.0;
    Fn vibratoDepth = Constant(0.0);  // fraction of the pitch
    double tremoloHz = 0.0;
    Fn tremoloDepth = Constant(0.0);  // 0..1
    double jitter = 0.0;              // slow random pitch wander, fraction of the pitch
    double subharmonic = 0.0;         // growl: modulation at half the pitch, 0..1
    std::uint64_t seed = 1;
};

Signal Voice(const VoiceRecipe& v) {
    Rng rng(v.seed);
    Saw buzz;
    Phase sub;
    OnePoleLow tilt(v.tilt), wander(20.0);
    FormantBank bank;
    Formant f[FormantBank::kMax];
    const int n = Samples(v.length);
    Signal out(n);
    for (int i = 0; i < n; ++i) {
        const double t = At(i);
        const double j = wander.Process(rng.Bipolar()) * 6.0;  // the low-pass leaves about a sixth
        const double vib = v.vibratoDepth(t) * std::sin(kTwoPi * v.vibratoHz * t);
        const double f0 = v.pitch(t) * (1.0 + vib) * (1.0 + v.jitter * j);
        float src = tilt.Process(buzz.Next(f0));
        if (v.subharmonic > 0.0)
            src *= static_cast<float>(1.0 - v.subharmonic * 0.5 * (1.0 + Sine(sub.Step(f0 * 0.5))));
        const double b = std::clamp(v.breath(t), 0.0, 1.0);
        const float excitation = static_cast<float>(src * (1.0 - b) + rng.Bipolar() * 0.5 * b);
        v.formants(t, f);
        const double trem = 1.0 - v.tremoloDepth(t) * 0.5 * (1.0 - std::cos(kTwoPi * v.tremoloHz * t));
        out[i] = static_cast<float>(bank.Process(excitation, f, v.formantCount) * v.amplitude(t) * trem);
    }
    return Tame(std::move(out));
}

void SetFormants(Formant* out, std::initializer_list<Formant> list) {
    int k = 0;
    for (const Formant& f : list) out[k++] = f;
}

// ---- a bell-like note for the jingles ------------------------------------------------

Signal Bell(double hz, double length, double decay, double vibratoDepth = 0.0) {
    static constexpr double kRatio[] = {1.0, 2.0, 3.0, 4.16};
    static constexpr double kGain[] = {1.0, 0.35, 0.12, 0.06};
    static constexpr double kDecay[] = {1.0, 0.5, 0.3, 0.15};
    Phase p[4];
    const int n = Samples(length);
    Signal out(n);
    for (int i = 0; i < n; ++i) {
        const double t = At(i);
        const double vib = 1.0 + vibratoDepth * std::sin(kTwoPi * 5.5 * t) * SmoothStep(t / 0.25);
        double s = 0.0;
        for (int k = 0; k < 4; ++k)
            s += kGain[k] * AttackDecay(t, 0.004, decay * kDecay[k]) * Sine(p[k].Step(hz * kRatio[k] * vib));
        out[i] = static_cast<float>(s * SmoothStep((length - t) / 0.05));
    }
    return out;
}

// ---- the clips ---------------------------------------------------------------------

Signal MakeButton() {
    Rng rng(0xB0770);
    Phase body, over;
    Biquad tick(Biquad::Type::BandPass, 4000.0, 1.5);
    Signal s(Samples(0.12));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double f = Glide(t, 1700.0, 950.0, 0.012);
        s[i] = static_cast<float>(Sine(body.Step(f)) * AttackDecay(t, 0.0015, 0.022) +
                                  0.25 * Sine(over.Step(f * 2.01)) * AttackDecay(t, 0.001, 0.008) +
                                  0.5 * tick.Process(rng.Bipolar()) * AttackDecay(t, 0.0005, 0.003));
    }
    return s;
}

Signal MakeSuccess() {
    // C major: C5 E5 G5 climbing to C6, which rings over the chord with a little sparkle on top.
    Signal s;
    MixInto(s, Bell(523.25, 0.6, 0.18), 0.00, 0.8f);
    MixInto(s, Bell(659.25, 0.6, 0.18), 0.10, 0.8f);
    MixInto(s, Bell(783.99, 0.6, 0.18), 0.20, 0.8f);
    MixInto(s, Bell(1046.50, 1.1, 0.42, 0.003), 0.30, 1.0f);
    for (double hz : {523.25, 659.25, 783.99}) MixInto(s, Bell(hz, 1.1, 0.45), 0.30, 0.3f);
    const double sparkle[] = {2093.0, 2637.0, 3136.0};
    for (int k = 0; k < 3; ++k) MixInto(s, Bell(sparkle[k], 0.3, 0.07), 0.45 + 0.1 * k, 0.12f);
    s.resize(Samples(1.45), 0.0f);
    return s;
}

Signal MakeLose() {
    // "Wah, wah, waaah": G4, E flat 4, C4 (C minor, falling), each with an opening
    // "wah" filter; the last one wobbles and sags.
    struct Note {
        double at, hz, length;
    };
    const Note notes[] = {{0.00, 392.00, 0.28}, {0.30, 311.13, 0.28}, {0.60, 261.63, 0.85}};
    Signal s;
    for (int k = 0; k < 3; ++k) {
        const Note& nt = notes[k];
        const bool last = k == 2;
        Saw saw;
        Phase body;
        Biquad wah;
        Signal note(Samples(nt.length));
        for (std::size_t i = 0; i < note.size(); ++i) {
            const double t = At(static_cast<int>(i));
            double hz = nt.hz;
            if (last) {
                hz *= 1.0 + 0.012 * std::sin(kTwoPi * 5.5 * t) * SmoothStep((t - 0.1) / 0.2);
                hz = Semitones(hz, -0.8 * SmoothStep((t - 0.35) / 0.5));
            }
            wah.Set(Biquad::Type::LowPass, 450.0 + 1100.0 * SmoothStep(t / (nt.length * 0.45)), 2.0);
            const double x = wah.Process(saw.Next(hz)) + 0.3 * Sine(body.Step(hz));
            note[i] = static_cast<float>(x * Gate(t, 0.02, last ? 0.3 : 0.08, nt.length));
        }
        MixInto(s, note, nt.at);
    }
    s.resize(Samples(1.5), 0.0f);
    return s;
}

Signal HumanOh(double lowHz, double highHz, double endHz, Formant f1, Formant f2, Formant f3, Formant f4, double tilt,
               std::uint64_t seed) {
    // A surprised, delighted "oh!": the pitch leaps up, then falls away.
    VoiceRecipe v;
    v.length = 0.55;
    v.pitch = Of(Curve{{{0.0, lowHz}, {0.18, highHz}, {0.55, endHz}}});
    v.formantCount = 4;
    v.formants = [=](double, Formant* out) { SetFormants(out, {f1, f2, f3, f4}); };
    v.amplitude = [](double t) { return Gate(t, 0.03, 0.2, 0.55); };
    v.breath = Constant(0.06);
    v.tilt = tilt;
    v.vibratoHz = 5.5;
    v.vibratoDepth = [](double t) { return 0.015 * SmoothStep((t - 0.15) / 0.2); };
    v.jitter = 0.004;
    v.seed = seed;
    return Voice(v);
}

Signal MakeWoman() {
    return HumanOh(290.0, 430.0, 300.0, {500, 80, 1.0}, {900, 100, 0.6}, {2800, 170, 0.2}, {3600, 250, 0.08}, 1800.0,
                   0x30AA);
}

Signal MakeMan() {
    return HumanOh(135.0, 185.0, 120.0, {470, 70, 1.0}, {820, 90, 0.6}, {2450, 150, 0.18}, {3300, 250, 0.06}, 1000.0,
                   0x3A11);
}

Signal MakeHeart() {
    // A little rising sparkle: shimmering pings up a C major arpeggio, a warm
    // tone under them and a few glints of glitter.
    Rng rng(0xA1C1);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0, 2637.0};
    Signal s;
    for (int k = 0; k < 5; ++k) {
        Phase a, b, c;
        const double tau = k == 4 ? 0.3 : 0.14;
        Signal ping(Samples(0.6));
        for (std::size_t i = 0; i < ping.size(); ++i) {
            const double t = At(static_cast<int>(i));
            const double e = AttackDecay(t, 0.003, tau);
            ping[i] = static_cast<float>(e * (Sine(a.Step(notes[k])) + 0.6 * Sine(b.Step(notes[k] * 1.003)) +
                                              0.15 * Sine(c.Step(notes[k] * 2.0)) * std::exp(-t / 0.05)));
        }
        MixInto(s, ping, 0.06 * k, static_cast<float>(std::pow(0.88, k)));
    }
    Signal warm(Samples(0.7));
    Phase w1, w2;
    for (std::size_t i = 0; i < warm.size(); ++i) {
        const double t = At(static_cast<int>(i));
        warm[i] = static_cast<float>(Sine(w1.Step(523.25)) * AttackDecay(t, 0.02, 0.25) +
                                     0.6 * Sine(w2.Step(783.99)) * AttackDecay(t - 0.12, 0.02, 0.22));
    }
    MixInto(s, warm, 0.0, 0.35f);
    for (int g = 0; g < 14; ++g) {
        Biquad glint(Biquad::Type::BandPass, rng.Range(6500.0, 9000.0), 6.0);
        Signal grain(Samples(0.012));
        for (std::size_t i = 0; i < grain.size(); ++i)
            grain[i] =
                glint.Process(rng.Bipolar()) * static_cast<float>(AttackDecay(At(static_cast<int>(i)), 0.001, 0.003));
        MixInto(s, grain, rng.Range(0.05, 0.6), 0.2f);
    }
    s.resize(Samples(0.8), 0.0f);
    return s;
}

Signal MakeBowDraw() {
    // Stick-slip creaks of the bow's wood, quickening as it bends, over the
    // faint rising hum of the string under tension.
    Rng rng(0x1A60);
    const double length = 0.7;
    const Curve rate{{{0.0, 30.0}, {0.6, 85.0}}};
    Signal kicks(Samples(length), 0.0f);
    for (double at = 0.02; at < length - 0.05;) {
        const float gain = static_cast<float>(0.5 + 0.5 * rng.Unit());
        const int start = Samples(at);
        for (int i = 0; i < Samples(0.0015) && start + i < static_cast<int>(kicks.size()); ++i)
            kicks[start + i] += gain * rng.Bipolar() * static_cast<float>(std::exp(-At(i) / 0.0004));
        at += (1.0 / rate(at)) * (1.0 + 0.3 * rng.Bipolar());
    }
    Biquad w1(Biquad::Type::BandPass, 520.0, 10.0), w2(Biquad::Type::BandPass, 1180.0, 14.0),
        w3(Biquad::Type::BandPass, 2350.0, 12.0);
    Signal wood(kicks.size());
    for (std::size_t i = 0; i < kicks.size(); ++i)
        wood[i] = w1.Process(kicks[i]) + 0.7f * w2.Process(kicks[i]) + 0.35f * w3.Process(kicks[i]);
    wood = Normalised(wood);
    Saw saw;
    OnePoleLow dark(900.0);
    const Curve pitch{{{0.0, 170.0}, {0.6, 240.0}}};
    Signal s(kicks.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double hum = 0.12 * SmoothStep(t / 0.5) * dark.Process(saw.Next(pitch(t)));
        s[i] = static_cast<float>((wood[i] + hum) * Gate(t, 0.06, 0.12, length));
    }
    return s;
}

Signal MakeShoot() {
    // The string's twang as it lets go, then the arrow's whoosh: noise through
    // a band that sweeps up as it passes and falls away behind.
    Rng rng(0x5E71);
    PluckedString string(165.0, 0.995, rng);
    OnePoleLow soft(2500.0);
    Biquad band;
    const Curve centre{{{0.0, 450.0}, {0.13, 2600.0}, {0.45, 700.0}}};
    Signal s(Samples(0.5));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double twang = soft.Process(string.Next()) * AttackDecay(t, 0.001, 0.07);
        band.Set(Biquad::Type::BandPass, centre(t), 1.1);
        const double whoosh =
            band.Process(rng.Bipolar()) * SmoothStep(t / 0.11) * std::exp(-std::max(0.0, t - 0.11) / 0.11);
        s[i] = static_cast<float>(1.6 * whoosh + 0.6 * twang);
    }
    return s;
}

Signal MakeFloorHit() {
    // A dull thud into earth: a falling low sine and a burst of muffled noise.
    Rng rng(0x5E21);
    Phase thump;
    Biquad dirt(Biquad::Type::LowPass, 650.0, 0.7), tip(Biquad::Type::BandPass, 2300.0, 2.0);
    Signal s(Samples(0.35));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        s[i] = static_cast<float>(Sine(thump.Step(Glide(t, 110.0, 48.0, 0.05))) * AttackDecay(t, 0.002, 0.06) +
                                  1.2 * dirt.Process(rng.Bipolar()) * AttackDecay(t, 0.001, 0.025) +
                                  0.25 * tip.Process(rng.Bipolar()) * AttackDecay(t, 0.0005, 0.005));
    }
    return s;
}

Signal MakeBoxHit() {
    // A woody "tok": a few wooden modes struck at once, each dying away fast
    // (the higher, the faster), over a small body thump.
    Rng rng(0x5E22);
    struct Mode {
        double hz, tau, gain;
    };
    const Mode modes[] = {{420, 0.035, 1.0}, {980, 0.022, 0.7}, {1750, 0.013, 0.45}, {2900, 0.008, 0.25}};
    Phase phases[4];
    Phase body;
    Biquad knock(Biquad::Type::BandPass, 1500.0, 1.0);
    Signal s(Samples(0.3));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        double x = 0.0;
        for (int k = 0; k < 4; ++k)
            x += modes[k].gain * AttackDecay(t, 0.0008, modes[k].tau) * Sine(phases[k].Step(modes[k].hz));
        x += 0.3 * Sine(body.Step(Glide(t, 190.0, 140.0, 0.04))) * AttackDecay(t, 0.001, 0.04);
        x += 0.4 * knock.Process(rng.Bipolar()) * AttackDecay(t, 0.0005, 0.004);
        s[i] = static_cast<float>(x);
    }
    return s;
}

Signal MakeRicochet() {
    // A metallic ping whose pitch drops as the arrow spins away.
    Rng rng(0x5E23);
    static constexpr double kRatio[] = {1.0, 2.32, 4.25};
    static constexpr double kGain[] = {1.0, 0.4, 0.15};
    static constexpr double kDecay[] = {0.17, 0.1, 0.05};
    Phase p[3];
    Biquad clank(Biquad::Type::HighPass, 3000.0, 0.7);
    Biquad soften(Biquad::Type::LowPass, 9000.0, 0.7);
    Signal s(Samples(0.75));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double f0 = 1250.0 + 1650.0 * std::exp(-t / 0.1);
        double x = 0.0;
        for (int k = 0; k < 3; ++k) x += kGain[k] * AttackDecay(t, 0.0008, kDecay[k]) * Sine(p[k].Step(f0 * kRatio[k]));
        x *= 1.0 - 0.15 * (0.5 - 0.5 * std::cos(kTwoPi * 18.0 * t));
        x += 0.5 * clank.Process(rng.Bipolar()) * AttackDecay(t, 0.0003, 0.004);
        s[i] = soften.Process(static_cast<float>(x));
    }
    return s;
}

Signal MakeCow() {
    // "Mmmoooo": a low hum through closed lips opening into a long "oo".
    const Formant hum[] = {{280, 60, 1.0}, {1100, 150, 0.05}, {2300, 200, 0.02}};
    const Formant oh[] = {{520, 90, 1.0}, {850, 100, 0.55}, {2450, 160, 0.12}};
    const Formant oo[] = {{360, 80, 1.0}, {720, 90, 0.35}, {2300, 160, 0.06}};
    VoiceRecipe v;
    v.length = 1.3;
    v.pitch = Of(Curve{{{0.0, 118.0}, {0.3, 132.0}, {0.9, 112.0}, {1.3, 92.0}}});
    v.formants = [=](double t, Formant* out) {
        for (int k = 0; k < 3; ++k)
            out[k] = t < 0.3 ? Blend(hum[k], oh[k], t / 0.25) : Blend(oh[k], oo[k], (t - 0.35) / 0.8);
    };
    v.amplitude = Of(Curve{{{0.0, 0.0}, {0.18, 0.75}, {0.5, 1.0}, {1.0, 0.8}, {1.3, 0.0}}});
    v.breath = Constant(0.05);
    v.tilt = 700.0;
    v.vibratoHz = 4.0;
    v.vibratoDepth = Constant(0.012);
    v.jitter = 0.006;
    v.seed = 0xC0C0;
    Signal s = Normalised(Voice(v));
    // A little chest under the voice.
    Phase chest;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        s[i] += static_cast<float>(0.3 * v.amplitude(t) * Sine(chest.Step(v.pitch(t))));
    }
    return s;
}

Signal MakeSheep() {
    // "Baa-a-a": the lips part into a bright, wavering "a", pitch and level trembling together.
    const Formant closed[] = {{350, 100, 1.0}, {1300, 130, 0.3}, {2600, 180, 0.1}, {3600, 250, 0.05}};
    const Formant open[] = {{820, 110, 1.0}, {1650, 130, 0.6}, {2700, 180, 0.25}, {3600, 250, 0.1}};
    const Formant eh[] = {{700, 110, 1.0}, {1900, 140, 0.6}, {2700, 180, 0.25}, {3600, 250, 0.1}};
    VoiceRecipe v;
    v.length = 0.9;
    v.pitch = Of(Curve{{{0.0, 300.0}, {0.12, 345.0}, {0.6, 330.0}, {0.9, 290.0}}});
    v.formantCount = 4;
    v.formants = [=](double t, Formant* out) {
        for (int k = 0; k < 4; ++k)
            out[k] = t < 0.1 ? Blend(closed[k], open[k], t / 0.06) : Blend(open[k], eh[k], (t - 0.4) / 0.5);
    };
    v.amplitude = [](double t) { return Gate(t, 0.04, 0.2, 0.9); };
    v.breath = Constant(0.12);
    v.tilt = 2200.0;
    v.vibratoHz = 7.5;
    v.vibratoDepth = [](double t) { return 0.035 * SmoothStep((t - 0.08) / 0.12); };
    v.tremoloHz = 7.5;
    v.tremoloDepth = [](double t) { return 0.45 * SmoothStep((t - 0.08) / 0.12); };
    v.jitter = 0.01;
    v.seed = 0x5EE9;
    return Voice(v);
}

Signal PigGrunt(double length, double pitchScale, std::uint64_t seed) {
    VoiceRecipe v;
    v.length = length;
    v.pitch = Of(Curve{{{0.0, 165.0 * pitchScale}, {0.08, 150.0 * pitchScale}, {length, 105.0 * pitchScale}}});
    const Curve f1{{{0.0, 420.0}, {0.5 * length, 380.0}, {length, 300.0}}};
    const Curve f2{{{0.0, 850.0}, {0.5 * length, 1500.0}, {length, 1200.0}}};
    v.formants = [=](double t, Formant* out) {
        SetFormants(out, {{f1(t), 120, 1.0}, {f2(t), 160, 0.5}, {2400, 220, 0.15}});
    };
    v.amplitude = [length](double t) { return Gate(t, 0.015, 0.08, length) * (1.0 + 0.6 * std::exp(-t / 0.03)); };
    v.breath = [](double t) { return 0.2 + 0.4 * std::exp(-t / 0.02); };  // a snort at the start
    v.tilt = 1200.0;
    v.jitter = 0.06;
    v.subharmonic = 0.6;
    v.seed = seed;
    return Voice(v);
}

Signal MakePig() {
    // "Oink oink": two nasal, gravelly grunts, the second a little lower.
    Signal s;
    MixInto(s, PigGrunt(0.24, 1.0, 0x0171), 0.0);
    MixInto(s, PigGrunt(0.22, 0.93, 0x0172), 0.32, 0.9f);
    s.resize(Samples(0.62), 0.0f);
    return s;
}

Signal MakeHorse() {
    // A whinny: a squeal leaping up, then a breathy, warbling fall that breaks into "ha-ha-ha".
    VoiceRecipe v;
    v.length = 1.35;
    v.pitch = Of(Curve{{{0.0, 520.0}, {0.15, 980.0}, {0.35, 930.0}, {0.7, 700.0}, {1.1, 480.0}, {1.35, 420.0}}});
    v.formantCount = 4;
    v.formants = [](double, Formant* out) {
        SetFormants(out, {{750, 120, 1.0}, {1750, 150, 0.7}, {2900, 220, 0.3}, {3800, 300, 0.12}});
    };
    v.amplitude = Of(Curve{{{0.0, 0.0}, {0.05, 0.9}, {0.3, 1.0}, {1.0, 0.7}, {1.35, 0.0}}});
    v.breath = Constant(0.18);
    v.tilt = 2500.0;
    v.vibratoHz = 11.0;
    v.vibratoDepth = Of(Curve{{{0.0, 0.02}, {0.5, 0.07}, {1.35, 0.05}}});
    v.tremoloHz = 9.0;
    v.tremoloDepth = Of(Curve{{{0.0, 0.0}, {0.45, 0.0}, {0.7, 0.6}, {1.35, 0.8}}});
    v.jitter = 0.01;
    v.seed = 0x4025;
    return Voice(v);
}

Signal Footstep(double pitch, std::uint64_t seed) {
    Rng rng(seed);
    Phase thump;
    Biquad pad(Biquad::Type::LowPass, 1100.0, 0.7), scuff(Biquad::Type::BandPass, 3000.0, 1.5);
    Signal s(Samples(0.16));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        s[i] = static_cast<float>(Sine(thump.Step(Glide(t, 170.0 * pitch, 85.0 * pitch, 0.02))) *
                                      AttackDecay(t, 0.002, 0.018) +
                                  0.9 * pad.Process(rng.Bipolar()) * AttackDecay(t, 0.001, 0.01) +
                                  0.1 * scuff.Process(rng.Bipolar()) * AttackDecay(t, 0.001, 0.004));
    }
    return s;
}

Signal MakeWalk() {
    // Two soft footfalls, left and right, evenly spaced so the clip repeats as a steady patter.
    Signal s;
    MixInto(s, Footstep(1.0, 0x2011), 0.05);
    MixInto(s, Footstep(0.9, 0x2012), 0.30, 0.85f);
    s.resize(Samples(0.5), 0.0f);
    return s;
}

Signal MakeKiss() {
    // "Mwah": a tiny squeak of pursed lips, then the smack.
    Rng rng(0x4155);
    Phase squeak, pop;
    Biquad smack;
    const double t0 = 0.06;
    Signal s(Samples(0.32));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        double x = 0.0;
        if (t < t0) x += 0.25 * Sine(squeak.Step(800.0 + 700.0 * SmoothStep(t / t0))) * Gate(t, 0.01, 0.02, t0);
        const double u = t - t0;
        smack.Set(Biquad::Type::BandPass, u < 0.0 ? 2200.0 : Glide(u, 2200.0, 700.0, 0.015), 2.2);
        const float noise = rng.Bipolar();
        if (u >= 0.0) {
            x += 2.5 * smack.Process(noise) * AttackDecay(u, 0.0008, 0.012);
            x += 0.7 * Sine(pop.Step(Glide(u, 700.0, 320.0, 0.02))) * AttackDecay(u, 0.001, 0.025);
        }
        s[i] = static_cast<float>(x);
    }
    return s;
}

Signal MakeBaby() {
    // A giggle: quick high "hee-hee" chirps, each breathed in with an "h", the last one rising.
    struct Syllable {
        double at, length, hz;
    };
    const Syllable syllables[] = {{0.00, 0.08, 520}, {0.12, 0.08, 500}, {0.24, 0.08, 545},
                                  {0.36, 0.08, 505}, {0.48, 0.09, 480}, {0.62, 0.20, 560}};
    Signal s;
    std::uint64_t seed = 0xBABE;
    for (int k = 0; k < 6; ++k) {
        const Syllable& sy = syllables[k];
        const bool last = k == 5;
        VoiceRecipe v;
        v.length = sy.length;
        v.pitch = last ? Of(Curve{{{0.0, sy.hz}, {0.1, sy.hz * 1.15}, {0.2, sy.hz * 1.05}}})
                       : Of(Curve{{{0.0, sy.hz * 1.08}, {sy.length, sy.hz * 0.9}}});
        v.formants = [](double, Formant* out) {
            SetFormants(out, {{620, 120, 1.0}, {2500, 200, 0.6}, {3600, 300, 0.25}});
        };
        const double len = sy.length;
        v.amplitude = [len](double t) { return Gate(t, 0.008, 0.03, len); };
        v.breath = Of(Curve{{{0.0, 0.7}, {0.02, 0.1}}});
        v.tilt = 2500.0;
        v.jitter = 0.01;
        v.seed = seed++;
        MixInto(s, Voice(v), sy.at, static_cast<float>(1.0 - 0.05 * k));
    }
    s.resize(Samples(0.95), 0.0f);
    return s;
}

// ---- the props -----------------------------------------------------------------------

Signal MakeRopeCut() {
    // A taut rope parting: a sharp crack of fibres, then the freed end whipping
    // away with a falling twang and a short rustle.
    Rng rng(0x2093);
    Biquad crack(Biquad::Type::HighPass, 2500.0, 0.8), rustle(Biquad::Type::BandPass, 3500.0, 1.2);
    Phase twang, twang2;
    Signal s(Samples(0.45));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double f = Glide(t, 420.0, 150.0, 0.08);
        s[i] = static_cast<float>(1.4 * crack.Process(rng.Bipolar()) * AttackDecay(t, 0.0004, 0.008) +
                                  0.55 * (Sine(twang.Step(f)) + 0.4 * Sine(twang2.Step(f * 2.02))) *
                                      AttackDecay(t - 0.004, 0.002, 0.09) +
                                  0.35 * rustle.Process(rng.Bipolar()) * AttackDecay(t - 0.02, 0.02, 0.07));
    }
    return s;
}

Signal MakeSwitch() {
    // A latch thrown: a bright click, a heavier clack 60 ms later, and the
    // little ring of the metal catch.
    Rng rng(0x5717);
    Biquad tick(Biquad::Type::BandPass, 5200.0, 2.5), clack(Biquad::Type::BandPass, 1900.0, 2.0);
    Phase ring, body;
    Signal s(Samples(0.35));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double u = t - 0.06;
        s[i] = static_cast<float>(0.9 * tick.Process(rng.Bipolar()) * AttackDecay(t, 0.0003, 0.004) +
                                  1.2 * clack.Process(rng.Bipolar()) * AttackDecay(u, 0.0004, 0.007) +
                                  0.35 * Sine(ring.Step(3150.0)) * AttackDecay(u, 0.001, 0.06) +
                                  0.5 * Sine(body.Step(Glide(std::max(0.0, u), 420.0, 260.0, 0.01))) *
                                      AttackDecay(u, 0.001, 0.02));
    }
    return s;
}

Signal MakeSeesaw() {
    // The plank slaps down under the stone, then its far end flings up: a
    // woody knock and a springy "boing" climbing away.
    Rng rng(0x5EE5);
    Biquad knock(Biquad::Type::BandPass, 700.0, 1.4);
    Phase wood, spring, spring2;
    Signal s(Samples(0.7));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double u = t - 0.05;
        const double f = 180.0 + 520.0 * SmoothStep(u / 0.4);
        const double wob = 1.0 + 0.03 * std::sin(kTwoPi * 14.0 * t);
        s[i] = static_cast<float>(0.9 * Sine(wood.Step(Glide(t, 240.0, 150.0, 0.03))) * AttackDecay(t, 0.001, 0.05) +
                                  0.8 * knock.Process(rng.Bipolar()) * AttackDecay(t, 0.0005, 0.01) +
                                  0.55 * (Sine(spring.Step(f * wob)) + 0.3 * Sine(spring2.Step(f * wob * 2.0))) *
                                      Gate(u, 0.02, 0.25, 0.6));
    }
    return s;
}

Signal MakeCrateLand() {
    // A wooden crate dropping onto the ground: a deep body thump, the boards'
    // hollow knock, and a rattle as it settles.
    Rng rng(0xC7A7);
    struct Mode {
        double hz, tau, gain;
    };
    const Mode modes[] = {{180, 0.06, 1.0}, {410, 0.04, 0.6}, {760, 0.025, 0.35}};
    Phase phases[3], thump;
    Biquad dust(Biquad::Type::LowPass, 900.0, 0.7), rattle(Biquad::Type::BandPass, 2200.0, 1.5);
    Signal s(Samples(0.5));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        double x = 1.2 * Sine(thump.Step(Glide(t, 95.0, 55.0, 0.04))) * AttackDecay(t, 0.002, 0.08);
        for (int k = 0; k < 3; ++k)
            x += modes[k].gain * Sine(phases[k].Step(modes[k].hz)) * AttackDecay(t, 0.001, modes[k].tau);
        x += 0.8 * dust.Process(rng.Bipolar()) * AttackDecay(t, 0.001, 0.03);
        x += 0.25 * rattle.Process(rng.Bipolar()) * AttackDecay(t - 0.09, 0.002, 0.02);
        s[i] = static_cast<float>(x);
    }
    return s;
}

Signal MakeStoneDrop() {
    // A heavy stone landing: a low boom, a gritty crunch, and pebbles
    // skittering away.
    Rng rng(0x570E);
    Phase boom;
    Biquad grit(Biquad::Type::LowPass, 1400.0, 0.8), crunch(Biquad::Type::BandPass, 900.0, 1.0);
    Signal s(Samples(0.7));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        s[i] = static_cast<float>(1.4 * Sine(boom.Step(Glide(t, 80.0, 38.0, 0.06))) * AttackDecay(t, 0.002, 0.12) +
                                  1.0 * grit.Process(rng.Bipolar()) * AttackDecay(t, 0.001, 0.045) +
                                  0.6 * crunch.Process(rng.Bipolar()) * AttackDecay(t, 0.001, 0.015));
    }
    for (int g = 0; g < 7; ++g) {
        Biquad pebble(Biquad::Type::BandPass, rng.Range(2000.0, 4200.0), 5.0);
        Signal grain(Samples(0.02));
        for (std::size_t i = 0; i < grain.size(); ++i)
            grain[i] =
                pebble.Process(rng.Bipolar()) * static_cast<float>(AttackDecay(At(static_cast<int>(i)), 0.0005, 0.004));
        MixInto(s, grain, 0.08 + 0.06 * g + rng.Range(0.0, 0.03), static_cast<float>(0.5 * std::pow(0.8, g)));
    }
    return s;
}

Signal MakeHeartBar() {
    // A heart landing in its slot: a bright two-note chime (E6 then B6) with a
    // soft glow under it.
    Signal s;
    MixInto(s, Bell(1318.5, 0.5, 0.12), 0.0, 0.8f);
    MixInto(s, Bell(1975.5, 0.7, 0.2, 0.002), 0.08, 1.0f);
    MixInto(s, Bell(659.25, 0.7, 0.25), 0.0, 0.35f);
    s.resize(Samples(0.8), 0.0f);
    return s;
}

Signal MakePop() {
    // A bubbly pop: a quick upward "bloop" with a tiny click at its start.
    Rng rng(0x9092);
    Phase body;
    Biquad click(Biquad::Type::BandPass, 3000.0, 2.0);
    Signal s(Samples(0.22));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = At(static_cast<int>(i));
        const double f = 380.0 + 900.0 * SmoothStep(t / 0.06);
        s[i] = static_cast<float>(Sine(body.Step(f)) * AttackDecay(t, 0.002, 0.045) +
                                  0.4 * click.Process(rng.Bipolar()) * AttackDecay(t, 0.0003, 0.003));
    }
    return s;
}

// ---- music ---------------------------------------------------------------------------

/// A soft mallet note (marimba-like): a sine with a quickly fading fourth-harmonic knock.
Signal Mallet(double hz, double length, double decay) {
    Phase a, b;
    const int n = Samples(length);
    Signal out(n);
    for (int i = 0; i < n; ++i) {
        const double t = At(i);
        out[i] = static_cast<float>((Sine(a.Step(hz)) * AttackDecay(t, 0.003, decay) +
                                     0.25 * Sine(b.Step(hz * 4.0)) * AttackDecay(t, 0.001, decay * 0.15)) *
                                    SmoothStep((length - t) / 0.03));
    }
    return out;
}

/// A warm pad chord: detuned saws through a gentle low-pass, slow in and out.
Signal Pad(std::initializer_list<double> notes, double length, double cutoff) {
    const int n = Samples(length);
    Signal out(n, 0.0f);
    for (double hz : notes) {
        Saw s1, s2;
        OnePoleLow lp1(cutoff), lp2(cutoff);
        for (int i = 0; i < n; ++i) {
            const double t = At(i);
            const double x = lp2.Process(lp1.Process(0.5f * (s1.Next(hz * 0.997) + s2.Next(hz * 1.003))));
            out[i] += static_cast<float>(x * Gate(t, 0.25, 0.35, length));
        }
    }
    return out;
}

/// A round bass note: a sine with a touch of its octave.
Signal Bass(double hz, double length) {
    Phase a, b;
    const int n = Samples(length);
    Signal out(n);
    for (int i = 0; i < n; ++i) {
        const double t = At(i);
        out[i] = static_cast<float>((Sine(a.Step(hz)) + 0.2 * Sine(b.Step(hz * 2.0))) * AttackDecay(t, 0.01, 0.6) *
                                    SmoothStep((length - t) / 0.05));
    }
    return out;
}

/// A shaker tick: a short burst of bright noise.
Signal Shaker(Rng& rng, double gain) {
    Biquad hp(Biquad::Type::HighPass, 6000.0, 0.7);
    Signal out(Samples(0.05));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] =
            static_cast<float>(gain * hp.Process(rng.Bipolar()) * AttackDecay(At(static_cast<int>(i)), 0.002, 0.012));
    return out;
}

/// A soft kick: a sine thump falling in pitch.
Signal Kick() {
    Phase p;
    Signal out(Samples(0.25));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = At(static_cast<int>(i));
        out[i] = static_cast<float>(Sine(p.Step(Glide(t, 120.0, 48.0, 0.03))) * AttackDecay(t, 0.002, 0.07));
    }
    return out;
}

/// Folds everything past `length` seconds back onto the start, so the track
/// repeats with its tails ringing over the join, and cuts it to `length`.
Signal Wrap(Signal s, double length) {
    const std::size_t n = static_cast<std::size_t>(Samples(length));
    if (s.size() < n) s.resize(n, 0.0f);
    for (std::size_t i = n; i < s.size(); ++i) s[(i - n) % n] += s[i];
    s.resize(n);
    return s;
}

/// A chord as a root (Hz) and the pitches of its notes from low to high.
struct Chord {
    double bass;
    double notes[3];
};

constexpr double C4 = 261.63, D4 = 293.66, E4 = 329.63, F4 = 349.23, G4 = 392.00, A4 = 440.00, B4 = 493.88;
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.25, F5 = 698.46, G5 = 783.99, A5 = 880.00;

Signal MakeMenuMusic() {
    // A dreamy lullaby at 84 beats a minute: C, A minor, F, G twice over a
    // warm pad and a soft bass, mallets rocking through the chord, and a
    // bell tune on the second pass.
    const double beat = 60.0 / 84.0, bar = 4 * beat;
    const Chord chords[] = {{C4 / 2, {C4, E4, G4}},
                            {A4 / 4, {A4 / 2, C4, E4}},
                            {F4 / 2, {F4 / 2 * 1.0, A4 / 2, C4}},
                            {G4 / 2, {G4 / 2, B4 / 2, D4}}};
    Signal s;
    for (int b = 0; b < 8; ++b) {
        const Chord& c = chords[b % 4];
        const double at = b * bar;
        MixInto(s, Pad({c.notes[0], c.notes[1], c.notes[2]}, bar + 0.3, 900.0), at, 0.16f);
        MixInto(s, Bass(c.bass, bar * 0.5), at, 0.5f);
        MixInto(s, Bass(c.bass, bar * 0.5), at + 2 * beat, 0.35f);
        const int order[] = {0, 1, 2, 1, 0, 1, 2, 1};
        for (int k = 0; k < 8; ++k)
            MixInto(s, Mallet(c.notes[order[k]] * 2.0, 0.6, 0.25), at + k * beat * 0.5, k % 2 ? 0.16f : 0.22f);
    }
    // The tune (second pass): pairs of (beat from the start of bar 4, pitch).
    const double tune[][2] = {{0, E5}, {1, G5}, {2, E5},  {3, D5},  {4, C5},  {5, E5},  {6, A4 * 1.0},
                              {8, F5}, {9, E5}, {10, C5}, {11, A4}, {12, B4}, {13, D5}, {14, G5}};
    for (const auto& n : tune) MixInto(s, Bell(n[1], 1.2, 0.35, 0.003), 4 * bar + n[0] * beat, 0.3f);
    return Wrap(std::move(s), 8 * bar);
}

Signal MakePlayMusic() {
    // A light, bouncy tune at 112 beats a minute: F, G, E minor, A minor, then
    // F, G, C; plucked mallets in eighths, a walking bass, a soft kick and a
    // shaker, and a skipping bell melody.
    Rng rng(0xB6A1);
    const double beat = 60.0 / 112.0, bar = 4 * beat;
    const Chord chords[] = {{F4 / 2, {F4, A4, C5}},     {G4 / 2, {G4, B4, D5}}, {E4 / 2, {E4, G4, B4}},
                            {A4 / 4, {A4 / 2, C4, E4}}, {F4 / 2, {F4, A4, C5}}, {G4 / 2, {G4, B4, D5}},
                            {C4 / 2, {C4, E4, G4}},     {C4 / 2, {E4, G4, C5}}};
    Signal s;
    const Signal kick = Kick();
    for (int b = 0; b < 8; ++b) {
        const Chord& c = chords[b];
        const double at = b * bar;
        MixInto(s, Pad({c.notes[0], c.notes[1], c.notes[2]}, bar + 0.2, 1200.0), at, 0.08f);
        const double walk[] = {1.0, 1.5, 2.0, 1.5};
        for (int k = 0; k < 4; ++k) MixInto(s, Bass(c.bass * walk[k], beat * 0.9), at + k * beat, k ? 0.3f : 0.42f);
        const int order[] = {0, 2, 1, 2, 0, 2, 1, 2};
        for (int k = 0; k < 8; ++k)
            MixInto(s, Mallet(c.notes[order[k]] * 2.0, 0.35, 0.12), at + k * beat * 0.5, k % 2 ? 0.14f : 0.2f);
        MixInto(s, kick, at, 0.5f);
        MixInto(s, kick, at + 2 * beat, 0.4f);
        for (int k = 0; k < 8; ++k) MixInto(s, Shaker(rng, k % 2 ? 0.5 : 0.3), at + k * beat * 0.5, 0.5f);
    }
    const double tune[][2] = {{0, C5},  {1, A4},  {1.5, C5}, {2, F5},  {4, D5},  {5, B4},  {5.5, D5}, {6, G5},
                              {8, E5},  {9, G5},  {10, B4},  {12, C5}, {13, E5}, {14, A4}, {16, C5},  {17, F5},
                              {18, A5}, {20, G5}, {21, F5},  {22, D5}, {24, E5}, {25, D5}, {26, C5},  {28, G4}};
    for (const auto& n : tune) MixInto(s, Bell(n[1], 0.7, 0.2, 0.002), n[0] * beat, 0.26f);
    return Wrap(std::move(s), 8 * bar);
}

// ---- finishing ---------------------------------------------------------------------

/// Holds every peak of `s` at or below `ceiling` with a smooth gain that
/// sees each peak coming (30 ms either side), so nothing is squared off.
Signal LimitPeaks(Signal s, double ceiling) {
    const std::size_t n = s.size();
    if (n == 0) return s;
    const std::vector<float> env = SymmetricEnvelope(s);
    for (std::size_t i = 0; i < n; ++i)
        if (env[i] > ceiling) s[i] *= static_cast<float>(ceiling / env[i]);
    return s;
}

std::vector<std::int16_t> Finish(Signal s, bool music) {
    if (!music) {
        // Block DC (the formant voices carry a little) and fade the very ends
        // so nothing clicks. A music track joins end to start instead.
        float x1 = 0.0f, y1 = 0.0f;
        for (float& x : s) {
            const float y = x - x1 + 0.999f * y1;
            x1 = x;
            y1 = y;
            x = y;
        }
        const int fadeIn = std::min<int>(Samples(0.003), static_cast<int>(s.size()) / 2);
        const int fadeOut = std::min<int>(Samples(0.02), static_cast<int>(s.size()) / 2);
        for (int i = 0; i < fadeIn; ++i) s[i] *= static_cast<float>(SmoothStep(static_cast<double>(i) / fadeIn));
        for (int i = 0; i < fadeOut; ++i)
            s[s.size() - 1 - i] *= static_cast<float>(SmoothStep(static_cast<double>(i) / fadeOut));
    }
    // Bring the loudness to the target; where that would push a peak over
    // the ceiling, hold the peak down and measure again (a transient clip
    // ends a little quieter rather than clipping).
    const double target = music ? kMusicLoudness : kEffectLoudness;
    const double ceiling = std::pow(10.0, kPeakCeilingDb / 20.0);
    s = Normalised(std::move(s), 0.5);
    for (int pass = 0; pass < 4; ++pass) {
        const double gain = std::pow(10.0, (target - Loudness(s)) / 20.0);
        for (float& x : s) x *= static_cast<float>(gain);
        s = LimitPeaks(std::move(s), ceiling * 0.995);
    }
    std::vector<std::int16_t> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

struct Recipe {
    ClipInfo info;
    Signal (*make)();
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {{"Button", "a soft click", false}, MakeButton},
        {{"success", "a cheerful rising major arpeggio with a sparkle", false}, MakeSuccess},
        {{"lose1", "a sad falling minor \"wah wah waaah\"", false}, MakeLose},
        {{"woman", "a woman's delighted \"oh!\"", false}, MakeWoman},
        {{"Man", "a man's delighted \"oh!\"", false}, MakeMan},
        {{"aixin", "a rising heart sparkle", false}, MakeHeart},
        {{"lagong", "the bow being drawn: creaking wood, a stretching string", false}, MakeBowDraw},
        {{"shejian", "the string's twang and the arrow's whoosh", false}, MakeShoot},
        {{"shez1", "an arrow thudding into the floor", false}, MakeFloorHit},
        {{"shez2", "an arrow knocking into a wooden box", false}, MakeBoxHit},
        {{"shez3", "an arrow glancing off stone or metal: a falling metallic ping", false}, MakeRicochet},
        {{"cow", "a moo", false}, MakeCow},
        {{"sheep", "a wavering baa", false}, MakeSheep},
        {{"pig", "two oinks", false}, MakePig},
        {{"horse", "a whinny", false}, MakeHorse},
        {{"run", "soft footsteps, repeating", true}, MakeWalk},
        {{"kiss", "a little smack", false}, MakeKiss},
        {{"baby", "a baby's giggle", false}, MakeBaby},
        {{"ropecut", "a taut rope snapping and whipping away", false}, MakeRopeCut},
        {{"switch", "a latch thrown: click, clack and a little ring", false}, MakeSwitch},
        {{"seesaw", "a plank slapping down and a springy boing", false}, MakeSeesaw},
        {{"crateland", "a wooden crate thumping onto the ground", false}, MakeCrateLand},
        {{"stonedrop", "a heavy stone landing with a crunch and pebbles", false}, MakeStoneDrop},
        {{"heartbar", "a bright two-note chime as a heart reaches its slot", false}, MakeHeartBar},
        {{"pop", "a bubbly pop", false}, MakePop},
        {{"bgm_menu", "the menu's music: a dreamy lullaby, looping", true, true}, MakeMenuMusic},
        {{"bgm_play", "the levels' music: a light, bouncy tune, looping", true, true}, MakePlayMusic},
    };
    return recipes;
}

}  // namespace

const std::vector<ClipInfo>& AllClips() {
    static const std::vector<ClipInfo> clips = [] {
        std::vector<ClipInfo> out;
        for (const Recipe& r : Recipes()) out.push_back(r.info);
        return out;
    }();
    return clips;
}

const ClipInfo* FindClip(std::string_view name) {
    for (const ClipInfo& c : AllClips())
        if (name == c.name) return &c;
    return nullptr;
}

std::vector<std::int16_t> Render(std::string_view name) {
    for (const Recipe& r : Recipes())
        if (name == r.info.name) return Finish(r.make(), r.info.music);
    return {};
}

}  // namespace synth
