#pragma once
// What the fuzz targets share: a scratch folder per process, file writing,
// and a quiet engine booted once (the log is emptied after every input, so a
// long run does not grow it without end).

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/GameBoot.h"
#include "platform/Boot.h"
#include "platform/core/Engine.h"

namespace fuzz {

/// A fresh folder under the temporary folder, named after the target and the process.
inline std::filesystem::path ScratchDir(const std::string& target) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("cupid-fuzz-" + target + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

inline void WriteFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// Removes everything in `dir` but the folder itself.
inline void Empty(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry, ec);
}

/// Headless, silent, on the fixed clock; the game's assets unless `assets` is given.
inline std::unique_ptr<engine::Engine> QuietGame(const std::filesystem::path& saveDir,
                                                 const std::filesystem::path& assets = {}) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::EngineConfig c;
    c.saveDir = saveDir;
    c.fixedClock = true;
    c.echoLog = false;
    c.screenWidth = 540;
    c.screenHeight = 960;
    if (!assets.empty()) c.assetsDir = assets;
    engine::BootOptions o;
    o.openAudio = false;
    return BootGame(std::move(c), o);
}

/// Stops the run with a message when a property of the game does not hold.
#define FUZZ_CHECK(cond, what)                                                  \
    do {                                                                        \
        if (!(cond)) {                                                          \
            std::fprintf(stderr, "fuzz: check failed: %s (%s)\n", what, #cond); \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

}  // namespace fuzz
