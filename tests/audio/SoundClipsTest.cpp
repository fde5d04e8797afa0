// The generated sound clips: every sound the game names exists as a
// well-formed, audible, unclipped WAV that starts and ends in silence, the
// files are what the synthesiser makes, and each clip has the character of
// what it names (thuds low, pings high, a cow's voice lower than a sheep's).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "data/Constants.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "synth/Clips.h"
#include "synth/Loudness.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// Every sound name the game plays: the Audio constants and the fail window's literal.
const std::vector<std::string>& GameSounds() {
    static const std::vector<std::string> names = {
        Audio::Button,  Audio::Success, Audio::Women,    Audio::Man,        Audio::Heart,
        Audio::Lagong,  Audio::Shoot,   Audio::ShootBox, Audio::ShootFloor, Audio::ShootOther,
        Audio::Cow,     Audio::Sheep,   Audio::Pig,      Audio::Horse,      Audio::Walk,
        Audio::Kiss,    Audio::Baby,    "lose1",         Audio::Pop,        Audio::HeartBar,
        Audio::RopeCut, Audio::Switch,  Audio::Seesaw,   Audio::CrateLand,  Audio::StoneDrop,
    };
    return names;
}

std::filesystem::path ClipFile(const std::string& name) {
    return std::filesystem::path(CUPID_ASSETS_DIR) / "Audios" / (name + ".wav");
}

struct Wav {
    engine::WavInfo info;
    std::vector<std::int16_t> samples;
};

/// Reads a 16-bit WAV; fails the test when it is not one.
bool ReadWav(const std::string& name, Wav& out) {
    std::ifstream in(ClipFile(name), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "no file " << ClipFile(name);
        return false;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    if (!engine::ParseWav(bytes, out.info, error)) {
        ADD_FAILURE() << name << ": " << error;
        return false;
    }
    if (out.info.bitsPerSample != 16) {
        ADD_FAILURE() << name << ": " << out.info.bitsPerSample << " bits";
        return false;
    }
    out.samples.resize(out.info.frames * static_cast<std::size_t>(out.info.channels));
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        const std::uint8_t* p = bytes.data() + out.info.dataOffset + 2 * i;
        out.samples[i] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
    }
    return true;
}

double Db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-12)); }

double PeakOf(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak / 32768.0;
}

double RmsOf(const std::vector<std::int16_t>& s) {
    double sum = 0.0;
    for (std::int16_t v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / std::max<std::size_t>(s.size(), 1)) / 32768.0;
}

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * kPi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

/// The power spectrum of the whole clip, summed over Hann-windowed frames of 4096 samples.
std::vector<double> PowerSpectrum(const std::vector<std::int16_t>& s) {
    constexpr std::size_t kN = 4096;
    std::vector<double> power(kN / 2, 0.0);
    for (std::size_t start = 0; start < s.size(); start += kN / 2) {
        std::vector<std::complex<double>> frame(kN);
        for (std::size_t i = 0; i < kN; ++i) {
            const double x = start + i < s.size() ? s[start + i] / 32768.0 : 0.0;
            frame[i] = x * (0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / kN));
        }
        Fft(frame);
        for (std::size_t k = 0; k < kN / 2; ++k) power[k] += std::norm(frame[k]);
    }
    return power;
}

double BinHz(std::size_t k) { return static_cast<double>(k) * 44100.0 / 4096.0; }

/// Power-weighted mean frequency (Hz).
double Centroid(const std::vector<double>& power) {
    double sum = 0.0, weighted = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        sum += power[k];
        weighted += power[k] * BinHz(k);
    }
    return weighted / sum;
}

TEST(SynthClips, EveryGameSoundIsAGoodClip) {
    for (const std::string& name : GameSounds()) {
        SCOPED_TRACE(name);
        Wav w;
        if (!ReadWav(name, w)) continue;
        EXPECT_EQ(w.info.formatTag, 1);
        EXPECT_EQ(w.info.channels, 1);
        EXPECT_EQ(w.info.sampleRate, 44100);
        const double seconds = w.info.seconds();
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 3.0);

        // Mastered: every effect at the same loudness, its peaks under the ceiling.
        const double peak = PeakOf(w.samples, 0, w.samples.size());
        EXPECT_LE(Db(peak), synth::kPeakCeilingDb + 0.05) << "a peak above the ceiling";
        EXPECT_NEAR(synth::Loudness(w.samples), synth::kEffectLoudness, 0.5) << "not at the effects' loudness";
        EXPECT_GT(Db(RmsOf(w.samples)), -45.0) << "too quiet";

        // Rises from and returns to silence: no step at either end, and a loop joins cleanly.
        const std::size_t edge = 8;  // 0.18 ms
        EXPECT_LT(Db(PeakOf(w.samples, 0, edge)), -40.0) << "starts with a click";
        EXPECT_LT(Db(PeakOf(w.samples, w.samples.size() - edge, w.samples.size())), -40.0) << "ends with a click";
        // And the last 10 ms are quiet: nothing is cut off mid-sound.
        EXPECT_LT(Db(PeakOf(w.samples, w.samples.size() - 441, w.samples.size())), -12.0) << "cut off";
    }
}

TEST(SynthClips, MusicLoopsSeamlesslyUnderTheEffects) {
    for (const char* name : {Audio::BgmMenu, Audio::BgmPlay}) {
        SCOPED_TRACE(name);
        Wav w;
        if (!ReadWav(name, w)) continue;
        const synth::ClipInfo* info = synth::FindClip(name);
        ASSERT_TRUE(info && info->loops && info->music);
        EXPECT_GT(w.info.seconds(), 10.0);
        EXPECT_LT(w.info.seconds(), 30.0);
        EXPECT_NEAR(synth::Loudness(w.samples), synth::kMusicLoudness, 0.5);
        EXPECT_LE(Db(PeakOf(w.samples, 0, w.samples.size())), synth::kPeakCeilingDb + 0.05);
        // The join: the last sample runs on into the first as smoothly as any
        // two neighbours inside the track (no click when it repeats).
        int largestStep = 0;
        for (std::size_t i = 1; i < w.samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(w.samples[i] - w.samples[i - 1]));
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), largestStep);
        // It plays from the first moment: no silence at the start of a repeat.
        EXPECT_GT(Db(PeakOf(w.samples, 0, 4410)), -50.0);
    }
}

TEST(SynthClips, GameSoundsLoadAsClips) {
    testutil::TempDir save;
    auto booted = BootGame(testutil::TestConfig(save.path()), testutil::TestBoot());
    engine::Engine& engine = *booted;
    for (const std::string& name : GameSounds()) {
        auto clip = engine::AudioClip::Load("Audios/" + name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.05f) << name;
    }
    EXPECT_TRUE(engine.Log().Lines().empty());
}

TEST(SynthClips, FilesAreWhatTheSynthesiserMakes) {
    for (const auto& c : synth::AllClips()) {
        SCOPED_TRACE(c.name);
        const auto once = synth::Render(c.name);
        EXPECT_EQ(synth::Render(c.name), once) << "not deterministic";
        Wav w;
        if (!ReadWav(c.name, w)) continue;
        EXPECT_TRUE(w.samples == once) << "stale file: rebuild to regenerate it";
    }
    EXPECT_TRUE(synth::Render("no-such-clip").empty());
}

TEST(SynthClips, EffectsHaveTheirCharacter) {
    // Where the power of each effect sits (power-weighted mean frequency, Hz):
    // the floor thud below the box's woody knock, below the metallic ping.
    struct Band {
        const char* name;
        double low, high;
    };
    const Band bands[] = {
        {Audio::ShootFloor, 0, 250},
        {Audio::ShootBox, 300, 1500},
        {Audio::ShootOther, 1500, 6000},
        {Audio::Walk, 0, 600},
        {Audio::Heart, 1200, 6000},
        {Audio::Button, 600, 3000},
        {Audio::Shoot, 1500, 8000},
        // The props: the stone's boom below the crate's thump, the seesaw's
        // boing and the rope's twang in the middle, the pop and the chime
        // above them, the latch's click highest.
        {Audio::StoneDrop, 0, 150},
        {Audio::CrateLand, 0, 250},
        {Audio::Seesaw, 250, 1000},
        {Audio::RopeCut, 300, 2500},
        {Audio::Pop, 500, 2000},
        {Audio::HeartBar, 1200, 3000},
        {Audio::Switch, 1200, 4000},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.name);
        Wav w;
        if (!ReadWav(b.name, w)) continue;
        const double centroid = Centroid(PowerSpectrum(w.samples));
        EXPECT_GE(centroid, b.low);
        EXPECT_LE(centroid, b.high);
    }
}

/// The median pitch (Hz) of the voiced part of a clip, by autocorrelation
/// over 60-1200 Hz in frames of 2048 samples; frames under a fifth of the
/// loudest frame's level are skipped.
double MedianPitch(const std::vector<std::int16_t>& s) {
    constexpr std::size_t kFrame = 2048;
    const std::size_t minLag = 44100 / 1200, maxLag = 44100 / 60;
    std::vector<double> rms;
    for (std::size_t start = 0; start + kFrame <= s.size(); start += kFrame / 2) {
        double e = 0.0;
        for (std::size_t i = 0; i < kFrame; ++i) e += static_cast<double>(s[start + i]) * s[start + i];
        rms.push_back(std::sqrt(e / kFrame));
    }
    const double loudest = rms.empty() ? 0.0 : *std::max_element(rms.begin(), rms.end());
    std::vector<double> pitches;
    for (std::size_t f = 0; f < rms.size(); ++f) {
        if (rms[f] < 0.2 * loudest) continue;
        const std::int16_t* x = s.data() + f * (kFrame / 2);
        std::vector<double> r(maxLag + 1, 0.0);
        for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
            double sum = 0.0, e1 = 0.0, e2 = 0.0;
            for (std::size_t i = 0; i + lag < kFrame; ++i) {
                sum += static_cast<double>(x[i]) * x[i + lag];
                e1 += static_cast<double>(x[i]) * x[i];
                e2 += static_cast<double>(x[i + lag]) * x[i + lag];
            }
            r[lag] = sum / std::sqrt(e1 * e2 + 1e-9);
        }
        // The shortest lag within 10% of the best: the fundamental, not a multiple of its period.
        const double best = *std::max_element(r.begin() + minLag, r.end());
        std::size_t lag = minLag;
        while (lag < maxLag && !(r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])) ++lag;
        pitches.push_back(44100.0 / static_cast<double>(lag));
    }
    if (pitches.empty()) return 0.0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

TEST(SynthClips, VoicesHaveTheirSpeakersPitch) {
    struct Voice {
        const char* name;
        double low, high;  // Hz
    };
    const Voice voices[] = {
        {Audio::Cow, 85, 140},    {Audio::Pig, 90, 180},   {Audio::Man, 110, 200},    {Audio::Women, 250, 450},
        {Audio::Sheep, 260, 380}, {Audio::Baby, 420, 650}, {Audio::Horse, 400, 1000},
    };
    for (const Voice& v : voices) {
        SCOPED_TRACE(v.name);
        Wav w;
        if (!ReadWav(v.name, w)) continue;
        const double pitch = MedianPitch(w.samples);
        EXPECT_GE(pitch, v.low);
        EXPECT_LE(pitch, v.high);
    }
}

}  // namespace
