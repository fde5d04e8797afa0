// A full headless frame with drawing at 1080 x 1920: a scrolling background
// and a level's worth of sprites, some rotated and mirrored.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {

// Built before a benchmark enters its timed loop, so booting the game and filling the world are
// not measured.
struct Scene {
    std::filesystem::path save = std::filesystem::temp_directory_path() / "cupid-render-bench";
    std::unique_ptr<Engine> engine;
    Scene() {
        std::filesystem::create_directories(save);
        EngineConfig c;
        c.saveDir = save;
        c.echoLog = false;
        // The sprite paths below are looked up under this folder.
        c.assetsDir = std::string(CUPID_ASSETS_DIR) + "/../tests/fixtures/assets";
        BootOptions boot;
        boot.openAudio = false;
        engine = BootGame(c, boot);
        World& w = engine->GetWorld();
        GameObject* cam = w.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        // Taken as half the view height, 8.75 gives 17.5 units, the height of bg.
        cam->AddComponent<Camera>()->orthographicSize = 8.75f;
        GameObject* bg = w.CreateGameObject("bg");
        auto* mesh = bg->AddComponent<MeshRenderer>();
        mesh->size = {10, 17.5f};
        mesh->tiling = {2, 3};
        mesh->opaque = true;
        mesh->material().SetTexture(Material::kMainTex, "Sprites/halves.svg");
        // Eight columns by five rows: i = 39 is column 7, row 4, so x = 3.7 and y = 5.
        for (int i = 0; i < 40; ++i) {
            GameObject* o = w.CreateGameObject("s" + std::to_string(i));
            o->transform().SetPosition({-4.0f + (i % 8) * 1.1f, -7.0f + (i / 8) * 3.0f, 0});
            // Every third sprite turns by 25 degrees times its index: i = 3 gives 75, i = 0 stays
            // upright.
            o->transform().SetLocalEulerAngles({0, 0, i % 3 == 0 ? 25.0f * i : 0.0f});
            if (i % 5 == 0) o->transform().SetLocalScale({-1, 1, 1});
            auto* s = o->AddComponent<SpriteRenderer>();
            s->sprite = i % 2 ? "Sprites/red.svg" : "Sprites/halves.svg";
            s->size = {1.0f, 1.0f};
            // i % 4 keeps the parity of i, so each order holds ten sprites of a single picture.
            s->sortingOrder = i % 4;
        }
        engine->Frame();
    }
};

void BM_HeadlessFrameWithDrawing(benchmark::State& state) {
    Scene scene;
    RenderModule& render = RenderModule::Of(*scene.engine);
    for (auto _ : state) {
        scene.engine->Frame();
        render.DrawFrame();
    }
    // Written by hand: keep it equal to the loop count in Scene.
    state.counters["sprites"] = 40;
}
BENCHMARK(BM_HeadlessFrameWithDrawing)->Unit(benchmark::kMillisecond);

// The same scene without DrawFrame(), reported in microseconds; convert before subtracting it from
// the millisecond figure above.
void BM_HeadlessFrameWithoutDrawing(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.engine->Frame();
}
BENCHMARK(BM_HeadlessFrameWithoutDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
