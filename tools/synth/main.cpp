// cupid-synth: writes the game's sound clips as WAV files.
//
//   cupid-synth OUTPUT_DIR [NAME...]   the named clips (all of them when none is named)
//   cupid-synth --list                 the clip names, one a line, with what each sounds like
//   cupid-synth --levels               each clip's loudness and peak, as mastered

#include <cstdio>
#include <filesystem>
#include <string>

#include "synth/Clips.h"
#include "synth/Dsp.h"
#include "synth/Loudness.h"
#include "synth/Wav.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [NAME...] | --list | --levels\n", argv[0]);
        return 2;
    }
    if (std::string(argv[1]) == "--list") {
        for (const auto& c : synth::AllClips()) std::printf("%-8s %s\n", c.name, c.description);
        return 0;
    }
    if (std::string(argv[1]) == "--levels") {
        for (const auto& c : synth::AllClips()) {
            const auto samples = synth::Render(c.name);
            std::printf("%-10s loudness %6.1f dB  peak %6.1f dBFS  %5.2f s\n", c.name, synth::Loudness(samples),
                        synth::PeakDb(samples), static_cast<double>(samples.size()) / synth::kSampleRate);
        }
        return 0;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cupid-synth: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
    if (names.empty())
        for (const auto& c : synth::AllClips()) names.emplace_back(c.name);
    for (const std::string& name : names) {
        if (!synth::FindClip(name)) {
            std::fprintf(stderr, "cupid-synth: no recipe for a clip called \"%s\"\n", name.c_str());
            return 2;
        }
        const auto samples = synth::Render(name);
        std::string error;
        if (!synth::WriteFileAtomically(dir / (name + ".wav"), synth::EncodeWav(samples, synth::kSampleRate), error)) {
            std::fprintf(stderr, "cupid-synth: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
