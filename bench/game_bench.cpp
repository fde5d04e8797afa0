// The game's budgets: a frame of play while aiming on the heaviest level
// (logic, physics and UI, no drawing) next to a bare Box2D step of the same
// bodies; heap allocations per frame of steady aiming; headless start-up to
// the main menu; and autoplay speed against real time.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include "data/LocalData.h"
#include "flow/GameBoot.h"
#include "flow/GameComponents.h"
#include "platform/Finger.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/ui/GRoot.h"
#include "playfield/Arrow.h"

namespace {
std::atomic<long long> gAllocations{0};
}

void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

struct Game {
    std::filesystem::path save;
    std::unique_ptr<Engine> engine;

    explicit Game(int level) {
        save = std::filesystem::temp_directory_path() / ("cupid-game-bench-" + std::to_string(level));
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        EngineConfig c;
        c.saveDir = save;
        c.echoLog = false;
        BootOptions boot;
        boot.openAudio = false;
        engine = BootGame(c, boot);
        finger.emplace(*engine, [this] {
            engine->Frame();
            return true;
        });
        LocalData::Instance().SetLevel(level);
        engine->Scenes().LoadSceneNow("Loading");
    }
    ~Game() {
        engine.reset();
        std::filesystem::remove_all(save);
    }
    bool OnScreen(const char* path) { return GRoot::Of(*engine).FindOnScreen(path) != nullptr; }
    /// Runs frames until the main menu shows; returns the frames it took.
    int ToMenu() {
        int n = 0;
        while (!OnScreen("MainUI/bg") && n < 600) {
            engine->Frame();
            ++n;
        }
        return n;
    }
    void TapMenuAndSettle() {
        // The menu takes taps once the transition over it has played.
        for (int i = 0; i < 120 && OnScreen("TransitionUI"); ++i) engine->Frame();
        finger->TapUi("MainUI/bg");
        for (int i = 0; i < 89; ++i) engine->Frame();
    }
    std::optional<Finger> finger;
};

// A bare Box2D world holding the same bodies and shapes as the game's level.
struct BareWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    explicit BareWorld(Engine& e) {
        std::vector<Collider2D*> colliders;
        for (const auto& root : e.GetWorld().roots()) root->GetComponentsInChildren<Collider2D>(colliders, false);
        for (Collider2D* c : colliders) {
            Rigidbody2D* rb = c->attachedRigidbody();
            b2BodyDef def;
            const Vec3 p = c->transform().position();
            def.position.Set(p.x, p.y);
            def.angle = c->transform().eulerAngles().z * kDeg2Rad;
            def.type = !rb || rb->bodyType() == RigidbodyType2D::Static ? b2_staticBody
                       : rb->bodyType() == RigidbodyType2D::Kinematic   ? b2_kinematicBody
                                                                        : b2_dynamicBody;
            b2Body* body = world.CreateBody(&def);
            const Vec3 s = c->transform().lossyScale();
            b2FixtureDef fd;
            fd.density = 1.0f;
            fd.isSensor = c->isTrigger();
            b2PolygonShape box;
            b2CircleShape circle;
            if (auto* bc = dynamic_cast<BoxCollider2D*>(c)) {
                box.SetAsBox(std::max(0.01f, bc->size().x * std::fabs(s.x) * 0.5f),
                             std::max(0.01f, bc->size().y * std::fabs(s.y) * 0.5f));
                fd.shape = &box;
            } else if (auto* cc = dynamic_cast<CircleCollider2D*>(c)) {
                circle.m_radius = cc->radius() * std::fabs(s.x);
                fd.shape = &circle;
            } else {
                continue;
            }
            body->CreateFixture(&fd);
        }
    }
};

void AimFrame(Game& g, int i) {
    // The finger held down and moving a little every frame, as while aiming.
    g.finger->Move({500.0f + static_cast<float>(i % 40) * 4.0f, 1250.0f});
    g.engine->Frame();
}

void BM_FrameWhileAiming_Level5(benchmark::State& state) {
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    g.finger->Down({300.0f, 1300.0f});
    for (int i = 0; i < 120; ++i) AimFrame(g, i);  // warm up the pools
    int i = 0;
    long long allocs = 0, frames = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load();
        AimFrame(g, i++);
        allocs += gAllocations.load() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    std::printf("heap allocations per frame while aiming: %.3f\n", static_cast<double>(allocs) / frames);
}
BENCHMARK(BM_FrameWhileAiming_Level5)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DStep_Level5(benchmark::State& state) {
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    BareWorld bare(*g.engine);
    for (auto _ : state) bare.world.Step(0.02f, 8, 3);
    state.counters["bodies"] = bare.world.GetBodyCount();
}
BENCHMARK(BM_BareBox2DStep_Level5)->Unit(benchmark::kMicrosecond);

void BM_FrameWithMissedArrows_Level5(benchmark::State& state) {
    // Arrows that missed everything, fallen far below the level: they stay,
    // but a frame with 1000 of them costs what a frame with none does.
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    GameObject* level = g.engine->GetWorld().Find("GameLevel");
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* a = Instantiate("Prefab/jian", &level->transform());
        a->transform().SetPosition({20.0f + static_cast<float>(i % 10), 0, 0});
        auto* body = a->GetComponent<Rigidbody2D>();
        body->SetMass(1);
        body->SetVelocity({1, -8});
        a->AddComponent<Arrow>();
    }
    for (int i = 0; i < 60 * 4; ++i) g.engine->Frame();  // all fall past the level
    for (auto _ : state) g.engine->Frame();
    state.counters["arrows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithMissedArrows_Level5)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_StartUpToMainMenu(benchmark::State& state) {
    for (auto _ : state) {
        Game g(1);
        benchmark::DoNotOptimize(g.ToMenu());
    }
}
BENCHMARK(BM_StartUpToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoplaySpeed(benchmark::State& state) {
    // Plays level 1 through its solution: game seconds per real second.
    double ratio = 0;
    for (auto _ : state) {
        Game g(1);
        g.ToMenu();
        const auto t0 = std::chrono::steady_clock::now();
        const double game0 = g.engine->GetTime().timeAsDouble();
        g.TapMenuAndSettle();
        g.finger->Drag({300.0f, 1300.0f}, {860.0f, 1230.0f}, 24);
        int n = 0;
        while (!g.OnScreen("WinUI/AnimCom/n2") && n++ < 1200) g.engine->Frame();
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ratio = (g.engine->GetTime().timeAsDouble() - game0) / real;
    }
    state.counters["x_real_time"] = ratio;
}
BENCHMARK(BM_AutoplaySpeed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
