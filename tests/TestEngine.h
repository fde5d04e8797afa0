#pragma once
// A fresh engine per test, headless, on the fixed clock, with its own
// temporary save folder (removed afterwards).

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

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

/// Fixture: `engine` is a fresh engine with a temporary save folder.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(std::make_unique<engine::Engine>(TestConfig(save.path()))) {}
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

}  // namespace testutil
