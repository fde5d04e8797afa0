// The mix of every level as a player hears it: each level is played by its
// recorded solution through the real program, with a state line on every
// frame, so every sound (the music too) is known with its start time. Mixed
// at those times from the generated clips, the loudest moment of each level
// must peak below -1 dBFS before the output limiter does anything, and clips
// that start within half a second of each other must be within 3 dB of each
// other's loudness.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/audio/WavFile.h"
#include "synth/Clips.h"
#include "synth/Loudness.h"

namespace {

using json = nlohmann::json;

constexpr int kRate = 44100;
constexpr double kPeakLimitDb = -1.0;
constexpr double kLoudnessSpreadDb = 3.0;
constexpr double kTogether = 0.5;  // seconds between two starts that count as playing together

struct Started {
    double time;
    std::string name;
};

struct Clip {
    std::vector<float> samples;
    double loudness = 0.0;
    bool music = false;
};

const Clip& ClipNamed(const std::string& name) {
    static std::map<std::string, Clip> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Clip c;
    const auto file = std::filesystem::path(CUPID_ASSETS_DIR) / "Audios" / (name + ".wav");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    engine::WavInfo info;
    std::string error;
    if (engine::ParseWav(bytes, info, error) && info.bitsPerSample == 16 && info.channels == 1) {
        std::vector<std::int16_t> pcm(info.frames);
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            const std::uint8_t* p = bytes.data() + info.dataOffset + 2 * i;
            pcm[i] = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            c.samples.push_back(static_cast<float>(pcm[i]) / 32768.0f);
        }
        c.loudness = synth::Loudness(pcm);
    } else {
        ADD_FAILURE() << "no playable clip " << file << " " << error;
    }
    const synth::ClipInfo* info2 = synth::FindClip(name);
    c.music = info2 && info2->music;
    return cache.emplace(name, std::move(c)).first->second;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// The level templates that carry a recorded solution, by level number.
std::map<int, json> SolvedLevels() {
    std::map<int, json> out;
    const auto dir = std::filesystem::path(CUPID_ASSETS_DIR) / "Level";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        const json doc = json::parse(Slurp(entry.path()), nullptr, false);
        if (!doc.is_object() || !doc.contains("solution") || !doc["solution"].is_array()) continue;
        out[std::stoi(entry.path().stem().string())] = doc["solution"];
    }
    return out;
}

/// Plays level `number` by `solution` with a state line after every frame,
/// and returns every sound started, with its time.
std::vector<Started> PlayAndListen(int number, const json& solution, std::string& problem) {
    testutil::TempDir dir;
    const auto save = dir.path() / "save";
    std::filesystem::create_directories(save);
    std::ofstream(save / "settings.json")
        << json{{"format", "cupid-settings/1"}, {"values", {{"Level", number}}}}.dump();
    std::ostringstream script;
    auto frame = [&script] { script << "wait 1\nstate\n"; };
    for (int i = 0; i < 60; ++i) frame();
    script << "tap-ui MainUI/bg\n";
    for (int i = 0; i < 40; ++i) frame();
    for (const auto& step : solution) {
        if (step.contains("drag")) {
            const auto& d = step["drag"];
            const double x1 = d[0].get<double>(), y1 = d[1].get<double>(), x2 = d[2].get<double>(),
                         y2 = d[3].get<double>();
            const int n = step.value("frames", 20);
            script << "down " << x1 << " " << y1 << "\n";
            frame();
            for (int i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                script << "move " << x1 + (x2 - x1) * t << " " << y1 + (y2 - y1) * t << "\n";
                frame();
            }
            script << "up\n";
            frame();
        }
        for (int i = 0; i < step.value("wait", 0); ++i) frame();
    }
    // Long enough for pairs that wander before they meet, the kiss, the baby
    // and the success window.
    for (int i = 0; i < 60 * 30; ++i) frame();
    script << "quit\n";

    const auto scriptFile = dir.path() / "mix.txt", out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    std::ofstream(scriptFile) << script.str();
    const std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(CUPID_BINARY) +
                            "' --headless --save-dir '" + save.string() + "' --script '" + scriptFile.string() +
                            "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        problem = "the game stopped: " + Slurp(err);
        return {};
    }
    std::vector<Started> sounds;
    bool passed = false;
    std::istringstream lines(Slurp(out));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{') continue;
        // Most frames start no sound; such a line matters only until the
        // success window shows (a raw `"sounds":[]` can only be that key:
        // quotes inside JSON strings are escaped).
        if (line.find("\"sounds\":[]") != std::string::npos && (passed || line.find("\"WinUI\"") == std::string::npos))
            continue;
        const json s = json::parse(line);
        for (const auto& name : s["sounds"]) sounds.push_back({s["time"].get<double>(), name.get<std::string>()});
        for (const auto& w : s["windows"]) passed = passed || w == "WinUI";
    }
    if (!passed) problem = "the level was not passed by its solution";
    return sounds;
}

/// Every sound mixed at its start time (music looping from its start until
/// the next track starts); the result's peak in dBFS and when it happens.
std::pair<double, double> MixPeak(const std::vector<Started>& sounds) {
    double end = 0.0;
    for (const auto& s : sounds) end = std::max(end, s.time + ClipNamed(s.name).samples.size() / double(kRate));
    std::vector<float> mix(static_cast<std::size_t>(end * kRate) + 1, 0.0f);
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const Clip& c = ClipNamed(sounds[k].name);
        if (c.samples.empty()) continue;
        const std::size_t start = static_cast<std::size_t>(std::lround(sounds[k].time * kRate));
        std::size_t stop = start + c.samples.size();
        if (c.music) {
            stop = mix.size();
            for (std::size_t j = k + 1; j < sounds.size(); ++j)
                if (ClipNamed(sounds[j].name).music) {
                    stop = std::min(stop, static_cast<std::size_t>(std::lround(sounds[j].time * kRate)));
                    break;
                }
        }
        for (std::size_t i = start; i < stop && i < mix.size(); ++i)
            mix[i] += c.samples[(i - start) % c.samples.size()];
    }
    float peak = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
        if (std::fabs(mix[i]) > peak) {
            peak = std::fabs(mix[i]);
            at = i;
        }
    return {20.0 * std::log10(std::max(peak, 1e-9f)), static_cast<double>(at) / kRate};
}

TEST(Mix, EveryLevelsLoudestMomentPeaksBelowMinusOneDbfsAndClipsTogetherAreLevel) {
    const auto levels = SolvedLevels();
    ASSERT_FALSE(levels.empty());
    for (const auto& [number, solution] : levels) {
        SCOPED_TRACE("level " + std::to_string(number));
        std::string problem;
        const auto sounds = PlayAndListen(number, solution, problem);
        ASSERT_TRUE(problem.empty()) << problem;
        // The reward moment is part of the mix being measured.
        auto played = [&](const char* name) {
            return std::any_of(sounds.begin(), sounds.end(), [&](const Started& s) { return s.name == name; });
        };
        EXPECT_TRUE(played("kiss") && played("success") && played("heartbar") && played("bgm_play"));

        const auto [peakDb, at] = MixPeak(sounds);
        std::string near;
        for (const auto& s : sounds)
            if (std::fabs(s.time - at) < 1.5) near += " " + s.name + "@" + std::to_string(s.time);
        EXPECT_LT(peakDb, kPeakLimitDb) << "peak at " << at << " s among" << near;
        std::printf("level %d: loudest moment %.1f dBFS at %.2f s (%zu sounds)\n", number, peakDb, at, sounds.size());

        for (std::size_t i = 0; i < sounds.size(); ++i)
            for (std::size_t j = i + 1; j < sounds.size() && sounds[j].time - sounds[i].time <= kTogether; ++j) {
                const Clip& a = ClipNamed(sounds[i].name);
                const Clip& b = ClipNamed(sounds[j].name);
                if (a.music || b.music) continue;  // the music is a bed mastered under the effects
                EXPECT_LE(std::fabs(a.loudness - b.loudness), kLoudnessSpreadDb)
                    << sounds[i].name << " and " << sounds[j].name << " at " << sounds[i].time << " s";
            }
    }
}

}  // namespace
