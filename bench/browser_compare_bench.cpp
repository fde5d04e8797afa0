// The native side of the browser build's frame-time benchmark
// (tests/web/bench.mjs): level 1 at 1080 x 1920 with the finger held and
// moving as while aiming, the trajectory dots on screen; one frame of play,
// drawn (SDL's software renderer) and not drawn.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"

using namespace engine;

namespace {

// Boots the game without audio and steps it through the menu into level 1, leaving the pointer
// held down in a drag. Both benchmarks build one of these before their timed loop, so start-up is
// not measured, then call Aim once per iteration; the drawn one adds DrawFrame.
struct AimingOnLevel1 {
    std::filesystem::path save = std::filesystem::temp_directory_path() / "cupid-browser-compare-bench";
    std::unique_ptr<Engine> engine;
    int frame = 0;

    AimingOnLevel1() {
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        EngineConfig c;
        c.saveDir = save;
        c.echoLog = false;
        c.screenWidth = 1080;
        c.screenHeight = 1920;
        BootOptions boot;
        boot.openAudio = false;
        engine = BootGame(c, boot);
        engine->Scenes().LoadSceneNow("Loading");
        GRoot& root = GRoot::Of(*engine);
        // At most 600 frames are waited; if the menu never shows, set-up still goes on and the
        // benchmarks' GameUI check reports it.
        for (int n = 0; n < 600 && !root.FindOnScreen("MainUI/bg"); ++n) engine->Frame();
        for (int n = 0; n < 60; ++n) engine->Frame();  // the menu opens
        auto& in = engine->GetInput();
        in.PointerDown({540.0f, 1920.0f - 1500.0f});
        // A frame runs between press and release, so the tap spans two frames.
        engine->Frame();
        in.PointerUp();
        for (int n = 0; n < 120; ++n) engine->Frame();  // level 1 enters
        in.PointerDown({300.0f, 1920.0f - 1300.0f});
        for (int n = 0; n < 60; ++n) Aim();
    }
    ~AimingOnLevel1() {
        // Members outlive the destructor's body, so without this reset the engine would still be
        // alive while its save folder is deleted.
        engine.reset();
        std::filesystem::remove_all(save);
    }
    void Aim() {
        // t runs from 0 to 0.975 over 40 calls, so x goes from 600 to 795 and jumps back. The 60
        // warm-up calls make the first measured x 700.
        const float t = static_cast<float>(frame++ % 40) / 40.0f;
        engine->GetInput().PointerMove({600.0f + 200.0f * t, 1920.0f - 1240.0f});
        engine->Frame();
    }
};

void BM_Level1AimingFrame_Drawn(benchmark::State& state) {
    AimingOnLevel1 g;
    // After SkipWithError the range-for loop runs no iterations.
    if (!GRoot::Of(*g.engine).FindOnScreen("GameUI")) state.SkipWithError("level 1 did not start");
    RenderModule& render = RenderModule::Of(*g.engine);
    for (auto _ : state) {
        g.Aim();
        render.DrawFrame();
    }
}
BENCHMARK(BM_Level1AimingFrame_Drawn)->Unit(benchmark::kMillisecond);

void BM_Level1AimingFrame_NotDrawn(benchmark::State& state) {
    AimingOnLevel1 g;
    if (!GRoot::Of(*g.engine).FindOnScreen("GameUI")) state.SkipWithError("level 1 did not start");
    for (auto _ : state) g.Aim();
}
// Reported in microseconds, the drawn case in milliseconds: convert before subtracting to get the
// cost of drawing.
BENCHMARK(BM_Level1AimingFrame_NotDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
