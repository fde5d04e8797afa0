#pragma once
// The tests' one engine fixture: a fresh game per test, booted as the
// program boots (every module; headless and silent), on the fixed clock,
// with its own temporary save folder (removed afterwards).

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "game/GameBoot.h"
#include "platform/core/Engine.h"

namespace testutil {

/// A new empty folder under the system's temporary folder; removed by the destructor.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("cupid-test-") + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                           "-" + (info ? info->name() : "x");
        for (char& c : name)
            if (c == '/') c = '_';
        mPath = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(mPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

inline engine::EngineConfig TestConfig(const std::filesystem::path& saveDir) {
    engine::EngineConfig c;
    c.saveDir = saveDir;
    c.fixedClock = true;
    c.echoLog = false;
    return c;
}

/// Boot options of a test engine: headless (a software surface) and silent.
inline engine::BootOptions TestBoot() {
    engine::BootOptions o;
    o.openAudio = false;
    return o;
}

/// Fixture: `engine` is a fresh booted engine with a temporary save folder.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() { Restart(); }
    /// Ends the current engine, and the game with it, and boots a fresh one
    /// over the same save folder; `adjust` changes the configuration first
    /// (assets folder, screen size).
    void Restart(const std::function<void(engine::EngineConfig&)>& adjust = {},
                 const engine::BootOptions& options = TestBoot()) {
        engine.reset();
        engine::EngineConfig c = TestConfig(save.path());
        if (adjust) adjust(c);
        engine = BootGame(std::move(c), options);
    }
    /// Restart with the screen `w` × `h` pixels and the assets in `assets`.
    void Restart(int w, int h, const std::filesystem::path& assets) {
        Restart([&](engine::EngineConfig& c) {
            c.screenWidth = w;
            c.screenHeight = h;
            c.assetsDir = assets;
        });
    }
    /// Runs `n` frames on the fixed clock (1/60 s each).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    /// Runs frames until `seconds` of game time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    engine::LogSink& Log() { return engine->Log(); }

    TempDir save;
    std::unique_ptr<engine::Engine> engine;
};

/// The fixtures' folder of small test assets.
inline std::filesystem::path FixtureAssets() { return std::string(CUPID_TEST_FIXTURES) + "/assets"; }

}  // namespace testutil
