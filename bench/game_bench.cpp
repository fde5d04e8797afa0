// The game's budgets: a frame of play while aiming on the heaviest level
// (logic, physics and UI, no drawing) next to a bare Box2D step of the same
// bodies; heap allocations per frame of steady aiming; headless start-up to
// the main menu; and autoplay speed against real time.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "data/LocalData.h"
#include "flow/EventManager.h"
#include "game/GameBoot.h"
#include "game/GameComponents.h"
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
#include "playfield/Cupid.h"

namespace {
std::atomic<long long> gAllocations{0};
}

// Every allocation is counted: the global new and delete are replaced by a malloc and free
// pair (GCC cannot see that the two always meet and warns where it inlines them).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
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

// A bare Box2D copy of the game's own Box2D world: every body with its type,
// pose, velocities, damping, gravity scale, sleep state and mass, every
// fixture with its shape, density, friction, restitution, sensor flag and
// filter, and every hinge as a revolute joint with its anchors, limits and
// motor. So the bare program steps exactly the world the game steps.
struct BareWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Body*> arrows;  // the copies of the game's arrows
    explicit BareWorld(Engine& e) {
        const auto* src = static_cast<const b2World*>(e.GetModule<PhysicsScene2D>()->box2dWorldForCopy());
        world.SetGravity(src->GetGravity());
        std::map<const b2Body*, b2Body*> copies;
        for (const b2Body* b = src->GetBodyList(); b; b = b->GetNext()) {
            b2BodyDef def;
            def.type = b->GetType();
            def.position = b->GetPosition();
            def.angle = b->GetAngle();
            def.linearVelocity = b->GetLinearVelocity();
            def.angularVelocity = b->GetAngularVelocity();
            def.linearDamping = b->GetLinearDamping();
            def.angularDamping = b->GetAngularDamping();
            def.allowSleep = b->IsSleepingAllowed();
            def.awake = b->IsAwake();
            def.fixedRotation = b->IsFixedRotation();
            def.bullet = b->IsBullet();
            def.enabled = b->IsEnabled();
            def.gravityScale = b->GetGravityScale();
            b2Body* copy = world.CreateBody(&def);
            for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();  // Box2D copies the shape
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.restitutionThreshold = f->GetRestitutionThreshold();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                copy->CreateFixture(&fd);
            }
            if (b->GetType() == b2_dynamicBody) {
                b2MassData md;
                b->GetMassData(&md);
                copy->SetMassData(&md);
            }
            copy->SetAwake(b->IsAwake());
            copies[b] = copy;
            if (const auto* rb = reinterpret_cast<const Rigidbody2D*>(const_cast<b2Body*>(b)->GetUserData().pointer);
                rb && rb->gameObject().GetComponent<Arrow>())
                arrows.push_back(copy);
        }
        for (const b2Joint* j = src->GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_revoluteJoint) continue;
            auto* r = const_cast<b2RevoluteJoint*>(static_cast<const b2RevoluteJoint*>(j));
            b2RevoluteJointDef def;
            def.bodyA = copies[r->GetBodyA()];
            def.bodyB = copies[r->GetBodyB()];
            def.localAnchorA = r->GetLocalAnchorA();
            def.localAnchorB = r->GetLocalAnchorB();
            def.referenceAngle = r->GetReferenceAngle();
            def.enableLimit = r->IsLimitEnabled();
            def.lowerAngle = r->GetLowerLimit();
            def.upperAngle = r->GetUpperLimit();
            def.enableMotor = r->IsMotorEnabled();
            def.motorSpeed = r->GetMotorSpeed();
            def.maxMotorTorque = r->GetMaxMotorTorque();
            def.collideConnected = r->GetCollideConnected();
            world.CreateJoint(&def);
        }
    }

    // One of the preview's casts as the game makes it: a collider holding the
    // start is a hit; else the nearest fixture on the ray whose layer is in the mask.
    bool Cast(b2Vec2 from, b2Vec2 to, std::uint16_t mask) {
        struct Inside final : b2QueryCallback {
            b2Vec2 p;
            std::uint16_t mask;
            bool hit = false;
            bool ReportFixture(b2Fixture* f) override {
                if ((f->GetFilterData().categoryBits & mask) && f->TestPoint(p)) hit = true;
                return !hit;
            }
        } inside;
        inside.p = from;
        inside.mask = mask;
        b2AABB box;
        box.lowerBound = from - b2Vec2(1e-4f, 1e-4f);
        box.upperBound = from + b2Vec2(1e-4f, 1e-4f);
        world.QueryAABB(&inside, box);
        if (inside.hit) return true;
        struct Closest final : b2RayCastCallback {
            std::uint16_t mask;
            bool hit = false;
            float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
                if (!(f->GetFilterData().categoryBits & mask)) return -1.0f;
                hit = true;
                return fraction;
            }
        } ray;
        ray.mask = mask;
        if ((to - from).LengthSquared() <= 1e-12f) return false;
        world.RayCast(&ray, from, to);
        return ray.hit;
    }
};

// The cupid's trajectory preview: up to 49 casts along a thrown arc, stopping at
// the first hit; `cast` makes one cast. Returns the number of segments cast.
template <class Cast>
int Preview(Vec2 p0, Vec2 v, float g, Cast cast) {
    Vec2 last = p0;
    for (int k = 1; k <= 49; ++k) {
        const float t = static_cast<float>(k) * 0.02f * 3.0f;
        const Vec2 c{p0.x + v.x * t, p0.y + v.y * t + t * t * (g * -0.5f)};
        if (cast(last, c)) return k;
        last = c;
    }
    return 49;
}

// What a hand-written Box2D game keeps of its preview: one sprite a dot, placed,
// faded and shrunk along the arc every frame (the game's dots do the same).
struct BareDots {
    struct Dot {
        Vec2 at;
        float alpha = 0, size = 0;
    };
    Dot dots[50];
    int shown = 0;

    // The arc from p0 at velocity v up to the first hit, as the cupid casts it,
    // and its dots. Returns the number of dots shown.
    template <class Cast>
    int Show(Vec2 p0, Vec2 v, float g, Cast cast) {
        Vec2 points[50];
        int n = 0;
        points[n++] = p0;
        for (int k = 1; k <= 49; ++k) {
            const float t = static_cast<float>(k) * 0.02f * 3.0f;
            const Vec2 c{p0.x + v.x * t, p0.y + v.y * t + t * t * (g * -0.5f)};
            if (cast(points[n - 1], c)) break;
            points[n++] = c;
        }
        for (int i = 0; i < n; ++i) {
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            const float nearBow = std::clamp((points[i] - p0).Magnitude() / 0.8f, 0.0f, 1.0f);
            dots[i] = {points[i], (1.0f - 0.75f * t) * nearBow, 0.3f * (1.0f - 0.45f * t)};
        }
        shown = n;
        return n;
    }
};

// The throw the cupid previews in one aiming frame: what the drag handed it.
struct Throw {
    float length = 0;
    Vec3 dir;
};

// Listens to the preview's own event, so the bare copy previews the very
// throws the game does, frame by frame.
struct ThrowRecorder {
    std::vector<Throw> throws;
    void OnDraw(const EventParam& p) { throws.push_back({p.GetFloat(0), p.GetVec3(1)}); }
};

// The velocity the cupid launches (and previews) for a throw.
Vec2 ThrowVelocity(const Cupid& cupid, const Throw& t) {
    const Vec3 dir = t.dir.Normalized();
    const float power = std::clamp(t.length, cupid.minDis, cupid.maxDis);
    return {dir.x * cupid.mSpeed * power, dir.y * cupid.mSpeed * power};
}

// Trajectory dots the game shows now.
int ShownDots(Engine& e) {
    GameObject* points = e.GetWorld().Find("Points");
    int n = 0;
    for (int i = 0; points && i < points->transform().childCount(); ++i)
        n += points->transform().GetChild(i)->gameObject().activeSelf() ? 1 : 0;
    return n;
}

// Figures kept for the ratios printed at the end (mean microseconds per iteration).
std::map<std::string, double> gMeans;
void Keep(const char* name, benchmark::State& state, std::chrono::steady_clock::time_point t0) {
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    if (state.iterations() > 0) gMeans[name] = us / static_cast<double>(state.iterations());
}

// The level's cupid (null when none).
Cupid* FindCupid(Engine& e) {
    GameObject* level = e.GetWorld().Find("GameLevel");
    std::vector<Cupid*> found;
    if (level) level->GetComponentsInChildren<Cupid>(found);
    return found.empty() ? nullptr : found[0];
}

// Where the level's cupid stands and the throw the benchmarks preview.
Vec2 CupidPosition(Engine& e) {
    Cupid* cupid = FindCupid(e);
    if (!cupid) return {0, 0};
    const Vec3 p = cupid->transform().position();
    return {p.x, p.y};
}
constexpr Vec2 kThrow{7.0f, 6.0f};

void AimFrame(Game& g, int i) {
    // The finger held down and moving a little every frame, as while aiming.
    g.finger->Move({500.0f + static_cast<float>(i % 40) * 4.0f, 1250.0f});
    g.engine->Frame();
}

// The measured frames, apart from the warm-up ones, so a profiler can count
// them alone (valgrind --tool=callgrind --toggle-collect='*MeasuredAimFrame*').
// The barrier keeps the frame from being a tail call, which callgrind would count outside.
[[gnu::noinline]] void MeasuredAimFrame(Game& g, int i) {
    AimFrame(g, i);
    benchmark::ClobberMemory();
}

void BM_FrameWhileAiming_Level5(benchmark::State& state) {
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    g.finger->Down({300.0f, 1300.0f});
    for (int i = 0; i < 120; ++i) AimFrame(g, i);  // warm up the pools
    int i = 0;
    long long allocs = 0, frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const long long before = gAllocations.load();
        MeasuredAimFrame(g, i++);
        allocs += gAllocations.load() - before;
        ++frames;
    }
    Keep("aiming frame", state, t0);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    std::printf("heap allocations per frame while aiming: %.3f\n", static_cast<double>(allocs) / frames);
}
BENCHMARK(BM_FrameWhileAiming_Level5)->Unit(benchmark::kMicrosecond);

// One bare aiming frame: the fixed steps of a 1/60 s frame (0.02 s each,
// accumulated), then the preview of this frame's throw and its dots.
[[gnu::noinline]] void BareAimFrame(BareWorld& bare, BareDots& dots, double& acc, Vec2 p0, Vec2 v, float g,
                                    std::uint16_t mask) {
    for (acc += 1.0 / 60.0; acc >= 0.02 - 1e-9; acc -= 0.02) bare.world.Step(0.02f, 8, 3);
    dots.Show(p0, v, g, [&](Vec2 a, Vec2 b) { return bare.Cast(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), mask); });
    benchmark::DoNotOptimize(dots);
}

void BM_BareBox2DAimingFrame_Level5(benchmark::State& state) {
    // What the aiming frame asks of Box2D, in a bare program: the same steps,
    // and the preview of the same throws, one a frame, with the same hits.
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    g.finger->Down({300.0f, 1300.0f});
    // The aiming frames' throws repeat every 40 frames; the last 40 warm-up
    // frames record them and how many dots each showed.
    ThrowRecorder rec;
    std::vector<int> gameDots;
    EventManager& bus = EventManager::Instace();
    for (int i = 0; i < 120; ++i) {
        if (i == 80) bus.AddEvent(EventKey::DrawPos, CallBack::Bind<&ThrowRecorder::OnDraw>(&rec));
        AimFrame(g, i);  // the same world the aiming frames step
        if (i >= 80) gameDots.push_back(ShownDots(*g.engine));
    }
    bus.RemoveEvent(EventKey::DrawPos, CallBack::Bind<&ThrowRecorder::OnDraw>(&rec));
    Cupid* cupid = FindCupid(*g.engine);
    if (!cupid || rec.throws.size() != 40) {
        state.SkipWithError("no cupid, or the aiming frames previewed no throws");
        return;
    }
    BareWorld bare(*g.engine);
    const Vec2 p0 = CupidPosition(*g.engine);
    const float grav = bare.world.GetGravity().Length();
    const std::uint16_t mask = static_cast<std::uint16_t>(LayerMask::kDefaultRaycastLayers & 0xFFFF);
    std::vector<Vec2> velocities;
    for (const Throw& t : rec.throws) velocities.push_back(ThrowVelocity(*cupid, t));
    // The same dots for every throw (checked on a copy, so the timed world is untouched).
    int same = 0;
    {
        BareWorld check(*g.engine);
        BareDots dots;
        for (std::size_t k = 0; k < velocities.size(); ++k)
            same += dots.Show(p0, velocities[k], grav, [&](Vec2 a, Vec2 b) {
                return check.Cast(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), mask);
            }) == gameDots[k];
    }
    std::printf("bare preview shows the game's dots for %d of %zu throws\n", same, velocities.size());
    auto awake = [](const b2World& w) {
        int n = 0;
        for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) n += b->IsAwake() && b->GetType() != b2_staticBody;
        return n;
    };
    const auto* src = static_cast<const b2World*>(g.engine->GetModule<PhysicsScene2D>()->box2dWorldForCopy());
    std::printf("moving bodies awake: game %d, bare copy %d\n", awake(*src), awake(bare.world));
    BareDots dots;
    double acc = 0;
    int i = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        BareAimFrame(bare, dots, acc, p0, velocities[static_cast<std::size_t>(i % 40)], grav, mask);
        ++i;
    }
    Keep("bare aiming frame", state, t0);
    state.counters["bodies"] = bare.world.GetBodyCount();
    state.counters["joints"] = bare.world.GetJointCount();
    state.counters["same_dots"] = same;
}
BENCHMARK(BM_BareBox2DAimingFrame_Level5)->Unit(benchmark::kMicrosecond);

void BM_Preview_Level5(benchmark::State& state) {
    // The preview's 49 casts alone, through the engine and in the bare copy: the same casts, the same hits.
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    BareWorld bare(*g.engine);
    const Vec2 p0 = CupidPosition(*g.engine);
    const float grav = bare.world.GetGravity().Length();
    const std::uint16_t mask = static_cast<std::uint16_t>(LayerMask::kDefaultRaycastLayers & 0xFFFF);
    auto engineCast = [](Vec2 a, Vec2 b) {
        return static_cast<bool>(Physics2D::Raycast(a, b - a, (b - a).Magnitude()));
    };
    auto bareCast = [&](Vec2 a, Vec2 b) { return bare.Cast(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y), mask); };
    const int engineSegments = Preview(p0, kThrow, grav, engineCast);
    const int bareSegments = Preview(p0, kThrow, grav, bareCast);
    const bool isBare = state.range(0) == 1;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(isBare ? Preview(p0, kThrow, grav, bareCast) : Preview(p0, kThrow, grav, engineCast));
    Keep(isBare ? "bare preview" : "engine preview", state, t0);
    state.counters["segments_engine"] = engineSegments;
    state.counters["segments_bare"] = bareSegments;
}
BENCHMARK(BM_Preview_Level5)->Arg(0)->Arg(1)->ArgName("bare")->Unit(benchmark::kMicrosecond);

// A volley of arrows in flight far to the right of the level, where they
// meet nothing: 100 arrows launched together, then the 60 frames after.
constexpr int kVolley = 100;
constexpr int kVolleyFrames = 60;

std::vector<Handle<GameObject>> LaunchVolley(Engine& e) {
    GameObject* level = e.GetWorld().Find("GameLevel");
    std::vector<Handle<GameObject>> out;
    for (int i = 0; level && i < kVolley; ++i) {
        const Vec3 at{40.0f + static_cast<float>(i % 10) * 2.0f, static_cast<float>(i / 10) * 2.0f, 0};
        if (Arrow* a = Arrow::Launch(&level->transform(), at, {0.2f, 1, 0}, {6, 30}))
            out.emplace_back(&a->gameObject());
    }
    e.Frame();  // they start
    return out;
}

void DropVolley(Engine& e, std::vector<Handle<GameObject>>& volley) {
    for (auto& h : volley)
        if (h) DestroyImmediate(h.Get());
    volley.clear();
    e.Frame();
}

[[gnu::noinline]] void FlyingArrowsFrame(Game& g) {
    g.engine->Frame();
    benchmark::ClobberMemory();
}

// Times `frame` over the frames after each volley, on level 5; `copy` makes
// what the frames run on from the game with the volley in flight. Returns
// the mean microseconds per frame.
template <class Copy, class Frame>
double TimeVolleys(benchmark::State& state, Copy copy, Frame frame) {
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    double us = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto volley = LaunchVolley(*g.engine);
        auto target = copy(g);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kVolleyFrames; ++f) frame(g, *target);
        us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        frames += kVolleyFrames;
        state.PauseTiming();
        target.reset();
        DropVolley(*g.engine, volley);
        state.ResumeTiming();
    }
    state.counters["arrows"] = kVolley;
    return frames > 0 ? us / static_cast<double>(frames) : 0.0;
}

void BM_FrameWithFlyingArrows_Level5(benchmark::State& state) {
    // The whole frame: physics, the arrows' turn along their flight, their trails.
    gMeans["flying arrows frame"] = TimeVolleys(
        state, [](Game&) { return std::make_unique<int>(0); }, [](Game& g, int&) { FlyingArrowsFrame(g); });
}
BENCHMARK(BM_FrameWithFlyingArrows_Level5)->Unit(benchmark::kMillisecond);

// The same volley in a bare copy of the world: the steps of each frame, each
// arrow's tip swept along its step (so a fast arrow cannot pass a thin
// trigger unseen) and the arrows turned along their flight once a frame.
[[gnu::noinline]] void BareFlyingArrowsFrame(BareWorld& bare, double& acc, std::vector<b2Vec2>& tips) {
    struct Collect final : b2RayCastCallback {
        int hits = 0;
        float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override {
            ++hits;
            return 1.0f;
        }
    } collect;
    auto tip = [](const b2Body* b) {
        const b2Fixture* f = b->GetFixtureList();
        return f ? b->GetWorldPoint(static_cast<const b2PolygonShape*>(f->GetShape())->m_centroid) : b->GetPosition();
    };
    for (acc += 1.0 / 60.0; acc >= 0.02 - 1e-9; acc -= 0.02) {
        for (std::size_t k = 0; k < bare.arrows.size(); ++k) tips[k] = tip(bare.arrows[k]);
        bare.world.Step(0.02f, 8, 3);
        for (std::size_t k = 0; k < bare.arrows.size(); ++k) {
            const b2Vec2 to = tip(bare.arrows[k]);
            if (b2DistanceSquared(tips[k], to) > 1e-10f) bare.world.RayCast(&collect, tips[k], to);
        }
    }
    for (b2Body* b : bare.arrows) {
        const b2Vec2 v = b->GetLinearVelocity();
        b->SetTransform(b->GetPosition(), std::atan2(v.y, v.x));
    }
    benchmark::DoNotOptimize(collect.hits);
}

void BM_BareFlyingArrows_Level5(benchmark::State& state) {
    struct Copy {
        BareWorld bare;
        double acc = 0;
        std::vector<b2Vec2> tips;
        explicit Copy(Engine& e) : bare(e), tips(bare.arrows.size()) {}
    };
    std::size_t copied = 0;
    gMeans["bare flying arrows"] = TimeVolleys(
        state,
        [&](Game& g) {
            auto c = std::make_unique<Copy>(*g.engine);
            copied = c->bare.arrows.size();
            return c;
        },
        [](Game&, Copy& c) { BareFlyingArrowsFrame(c.bare, c.acc, c.tips); });
    state.counters["arrows"] = static_cast<double>(copied);
}
BENCHMARK(BM_BareFlyingArrows_Level5)->Unit(benchmark::kMillisecond);

void BM_AimingFrameAfterMissedArrows_Level5(benchmark::State& state) {
    // Arrows that missed everything, fallen far below the level: they stay in
    // it (drawn nowhere, touching nothing), and the aiming frame after 1,000 of
    // them costs what it costs after none. The figures sit beside the bare
    // copy's aiming frame (BM_BareBox2DAimingFrame_Level5).
    const int missed = static_cast<int>(state.range(0));
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    GameObject* level = g.engine->GetWorld().Find("GameLevel");
    for (int i = 0; i < missed; ++i) {
        GameObject* a = Instantiate("Prefab/jian", &level->transform());
        a->transform().SetPosition({20.0f + static_cast<float>(i % 10), 0, 0});
        auto* body = a->GetComponent<Rigidbody2D>();
        body->SetMass(1);
        body->SetVelocity({1, -8});
        a->AddComponent<Arrow>();
    }
    for (int i = 0; i < 60 * 4; ++i) g.engine->Frame();  // all fall past the level
    std::vector<Arrow*> arrows;
    level->GetComponentsInChildren<Arrow>(arrows, true);
    int retired = 0;
    for (const Arrow* a : arrows) retired += a->state() == Arrow::State::Retired;
    g.finger->Down({300.0f, 1300.0f});
    for (int i = 0; i < 120; ++i) AimFrame(g, i);  // warm up, as the plain aiming frame does
    int i = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) MeasuredAimFrame(g, i++);
    Keep(("aiming after " + std::to_string(missed) + " missed").c_str(), state, t0);
    state.counters["missed"] = missed;
    state.counters["retired"] = retired;
}
BENCHMARK(BM_AimingFrameAfterMissedArrows_Level5)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Arrows shot one after another into a floor in one level (level 5, far to
// the right of its props), 100 against 10,000: a level keeps a bounded number
// of arrows (the oldest fade out), so what the arrows hold and what a frame
// costs after 10,000 stay where they are after a few hundred.
// Bytes of the heap in use (what the game holds, whatever the allocator keeps cached).
long long HeapBytesInUse() { return static_cast<long long>(mallinfo2().uordblks); }

void BM_FrameAfterArrowsShotInOneLevel_Level5(benchmark::State& state) {
    const int shots = static_cast<int>(state.range(0));
    Game g(5);
    g.ToMenu();
    g.TapMenuAndSettle();
    GameObject* level = g.engine->GetWorld().Find("GameLevel");
    if (GameObject* floor = Instantiate("Prefab/floor", &level->transform()))
        floor->transform().SetPosition({44, -1, 0});
    for (int i = 0; i < 120; ++i) g.engine->Frame();
    const long long heap0 = HeapBytesInUse();
    const std::size_t components0 = g.engine->GetWorld().componentCount();
    for (int i = 0; i < shots; ++i) {
        // Two frames apart, as fast as a finger can shoot; each sticks in the floor.
        Arrow::Launch(&level->transform(), {40.0f + static_cast<float>(i % 7) * 0.3f, 1.5f, 0}, {1, -0.2f, 0},
                      {12, -2});
        g.engine->Frame();
        g.engine->Frame();
    }
    for (int i = 0; i < 180; ++i) g.engine->Frame();  // the last ones settle, the taken-out ones fade away
    std::vector<Arrow*> arrows;
    level->GetComponentsInChildren<Arrow>(arrows, true);
    const double grownMb = static_cast<double>(HeapBytesInUse() - heap0) / (1024.0 * 1024.0);
    const auto t0 = std::chrono::steady_clock::now();
    long long frames = 0;
    for (auto _ : state) {
        g.engine->Frame();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    gMeans["frame after " + std::to_string(shots) + " arrows"] = frames > 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["shot"] = shots;
    state.counters["kept"] = static_cast<double>(arrows.size());
    state.counters["components_added"] =
        static_cast<double>(g.engine->GetWorld().componentCount()) - static_cast<double>(components0);
    state.counters["heap_growth_mb"] = grownMb;
}
BENCHMARK(BM_FrameAfterArrowsShotInOneLevel_Level5)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// In this (already warm) process, with no window or sound: the boot's own cost.
// The start-up a player waits for, a fresh process in a window up to the
// first presented menu frame, is play_bench's "menu_ms".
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto ratio = [](const char* a, const char* b) {
        if (gMeans.count(a) && gMeans.count(b) && gMeans[b] > 0)
            std::printf("%-16s %8.2f us   %-18s %8.2f us   ratio %5.2f\n", a, gMeans[a], b, gMeans[b],
                        gMeans[a] / gMeans[b]);
    };
    ratio("aiming frame", "bare aiming frame");
    ratio("engine preview", "bare preview");
    ratio("flying arrows frame", "bare flying arrows");
    ratio("frame after 10000 arrows", "frame after 100 arrows");
    ratio("aiming after 1000 missed", "aiming after 0 missed");
    ratio("aiming after 0 missed", "bare aiming frame");
    ratio("aiming after 1000 missed", "bare aiming frame");
    benchmark::Shutdown();
    return 0;
}
