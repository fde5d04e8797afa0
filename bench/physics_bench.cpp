// The physics layer's cost over bare Box2D, on a sandbox level: a stack of
// ten boxes, a ten-segment rope on a pin, a seesaw plank on a hinge, a
// reflector wall, a floor and a stone.
//   Step/Engine vs Step/BareBox2D: one 0.02 s physics step (the engine's
//     includes picking up transform changes, the trigger sweep, writing
//     moved bodies back to their nodes and contact delivery).
//   Preview/Engine vs Preview/BareBox2D: the cupid's 49 trajectory ray casts
//     (the engine's with and without picking up transform changes first).
// The scenes are rebuilt every 200 steps so the bodies never all fall asleep.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

namespace {

constexpr int kStack = 10;
constexpr int kRopeSegments = 10;
// 200 steps of 0.02 s make 4 simulated seconds between rebuilds.
constexpr int kRebuildEvery = 200;
// Only the Box2D side reads this. OnFixedStep takes no step length, so changing the value here
// alone would have the two sides simulate different spans of time per step.
constexpr float kStep = 0.02f;

// The sandbox's pieces, shared by both builds: centre, size (box) or radius, turn.
struct Piece {
    Vec2 pos;
    Vec2 size;
    float angle;  // degrees
};
const Piece kFloor{{0, -5}, {24, 0.4f}, 0};
const Piece kWall{{9, 0}, {0.3f, 5}, 30};
const Piece kFulcrum{{5, -4.4f}, {0.4f, 0.8f}, 0};
const Piece kPlank{{5, -3.9f}, {4, 0.2f}, 0};
const Vec2 kPin{1, 4};
// Starts above the right half of the plank, which spans x from 3 to 7, so the stone drops towards
// its end and not its hinge.
const Vec2 kStone{6.5f, 1};
constexpr float kStoneRadius = 0.3f;
// The spacing equals the box height of 0.8: box 0 is centred at -4.4 with its underside on the
// floor's top at -4.8, and box 9 is centred at 2.8.
Vec2 StackBox(int i) { return {-5, -4.4f + 0.8f * static_cast<float>(i)}; }
// Gives the segment's centre. Segment 0 sits at 4 - 0.15 = 3.85, so its top is exactly at the pin;
// each next one is a full segment length of 0.3 lower, so its top meets the bottom of the one
// above.
Vec2 RopeSegment(int i) { return {kPin.x, kPin.y - 0.15f - 0.3f * static_cast<float>(i)}; }

// ---- through the component API ----------------------------------------------------

class EngineSandbox {
public:
    EngineSandbox() {
        // The process id keeps benchmark runs going on at the same time out of each other's
        // directory.
        mSave = std::filesystem::temp_directory_path() / ("cupid-physics-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mSave);
        EngineConfig cfg;
        cfg.saveDir = mSave;
        cfg.echoLog = false;
        BootOptions boot;
        boot.openAudio = false;
        mEngine = BootGame(cfg, boot);
        mScene = &Physics2D::Install(*mEngine);
        Build();
    }
    ~EngineSandbox() {
        // The engine goes first, so that it is no longer there to use the save directory when that
        // is deleted.
        mEngine.reset();
        std::error_code ec;
        // The error_code overload reports a failure through ec, which is ignored, where the other
        // one could throw out of a destructor.
        std::filesystem::remove_all(mSave, ec);
    }

    void Rebuild() {
        // Build parents everything it makes to mRoot, so the whole level hangs on this one object.
        // Anything added to Build outside that root would pile up with each rebuild.
        if (mRoot) DestroyImmediate(mRoot);
        Build();
    }
    PhysicsScene2D& scene() { return *mScene; }

private:
    // Needs mRoot set, as the new object becomes its child. With body false the object gets a
    // collider but no Rigidbody2D, and type is then ignored.
    GameObject* Box(const char* name, const Piece& p, RigidbodyType2D type, const char* layer, bool body = true) {
        GameObject* o = mEngine->GetWorld().CreateGameObject(name, &mRoot->transform());
        o->transform().SetPosition(p.pos);
        o->transform().SetEulerAngles({0, 0, p.angle});
        o->SetLayer(layer);
        if (body) o->AddComponent<Rigidbody2D>()->SetBodyType(type);
        o->AddComponent<BoxCollider2D>()->SetSize(p.size);
        return o;
    }

    void Build() {
        World& w = mEngine->GetWorld();
        mRoot = w.CreateGameObject("Level");
        Box("floor", kFloor, RigidbodyType2D::Static, "Floor", false);
        Box("wall", kWall, RigidbodyType2D::Static, "Reflector", false);
        Box("fulcrum", kFulcrum, RigidbodyType2D::Static, "Default", false);
        for (int i = 0; i < kStack; ++i) Box("box", {StackBox(i), {0.8f, 0.8f}, 0}, RigidbodyType2D::Dynamic, "Box");

        GameObject* pin = w.CreateGameObject("pin", &mRoot->transform());
        pin->transform().SetPosition(kPin);
        pin->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
        Rigidbody2D* prev = pin->GetComponent<Rigidbody2D>();
        for (int i = 0; i < kRopeSegments; ++i) {
            GameObject* seg = Box("seg", {RopeSegment(i), {0.1f, 0.3f}, 0}, RigidbodyType2D::Dynamic, "Rope");
            auto* j = seg->AddComponent<HingeJoint2D>();
            // The anchor is in the segment's own space: half its 0.3 height up, so its top edge.
            // For segment 1, centred at 3.55, that is 3.7, the bottom of segment 0.
            j->SetAnchor({0, 0.15f});
            j->SetConnectedBody(prev);
            prev = seg->GetComponent<Rigidbody2D>();
        }
        // After the loop prev is the lowest segment, so the push is at the free end.
        prev->SetVelocity({3, 0});  // the rope swings

        GameObject* plank = Box("plank", kPlank, RigidbodyType2D::Dynamic, "Seesaw");
        plank->AddComponent<HingeJoint2D>();  // on the world, at its centre

        GameObject* stone = w.CreateGameObject("stone", &mRoot->transform());
        stone->transform().SetPosition(kStone);
        stone->SetLayer("Stone");
        stone->AddComponent<Rigidbody2D>();
        stone->AddComponent<CircleCollider2D>()->SetRadius(kStoneRadius);
        // Picks up the new transforms here, in the untimed part, and not in the first measured
        // step after a rebuild.
        mScene->SyncTransforms();
    }

    std::filesystem::path mSave;
    std::unique_ptr<Engine> mEngine;
    PhysicsScene2D* mScene = nullptr;
    GameObject* mRoot = nullptr;
};

// ---- the same bodies straight in Box2D --------------------------------------------

class BareSandbox {
public:
    BareSandbox() { Build(); }
    void Rebuild() {
        // Replacing the world frees its bodies, fixtures and joints with it, so no b2Body pointer
        // may be kept across a rebuild.
        mWorld = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        Build();
    }
    b2World& world() { return *mWorld; }

private:
    // Density chosen so every dynamic body weighs 1, as the component default does.
    b2Body* Box(const Piece& p, b2BodyType type, std::uint16_t layer) {
        b2BodyDef bd;
        bd.type = type;
        bd.position.Set(p.pos.x, p.pos.y);
        bd.angle = p.angle * kDeg2Rad;
        bd.angularDamping = 0.05f;
        b2Body* b = mWorld->CreateBody(&bd);
        b2PolygonShape shape;
        // SetAsBox takes half extents, while Piece holds full sizes.
        shape.SetAsBox(p.size.x / 2, p.size.y / 2);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f / (p.size.x * p.size.y);
        fd.friction = 0.4f;
        fd.filter.categoryBits = static_cast<std::uint16_t>(1u << layer);
        b->CreateFixture(&fd);
        return b;
    }

    void Build() {
        // Creates the world only on the constructor's path, as Rebuild has already made one.
        // Gravity is written in both places and has to be changed in both.
        if (!mWorld) mWorld = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        Box(kFloor, b2_staticBody, 3);
        Box(kWall, b2_staticBody, 9);
        Box(kFulcrum, b2_staticBody, 0);
        for (int i = 0; i < kStack; ++i) Box({StackBox(i), {0.8f, 0.8f}, 0}, b2_dynamicBody, 6);

        b2BodyDef pinDef;
        pinDef.position.Set(kPin.x, kPin.y);
        b2Body* prev = mWorld->CreateBody(&pinDef);
        for (int i = 0; i < kRopeSegments; ++i) {
            b2Body* seg = Box({RopeSegment(i), {0.1f, 0.3f}, 0}, b2_dynamicBody, 10);
            b2RevoluteJointDef jd;
            Vec2 top = RopeSegment(i) + Vec2{0, 0.15f};
            // Initialize takes a world point and works out both local anchors from where the
            // bodies are now, so they must already be in place. Joined bodies do not collide with
            // each other by default.
            jd.Initialize(prev, seg, {top.x, top.y});
            mWorld->CreateJoint(&jd);
            prev = seg;
        }
        prev->SetLinearVelocity({3, 0});

        b2Body* plank = Box(kPlank, b2_dynamicBody, 12);
        b2BodyDef groundDef;
        // A joint needs two bodies, so this static body without a fixture stands in for the world;
        // it can hold the hinge but never touch anything.
        b2Body* ground = mWorld->CreateBody(&groundDef);
        b2RevoluteJointDef hinge;
        hinge.Initialize(ground, plank, {kPlank.pos.x, kPlank.pos.y});
        mWorld->CreateJoint(&hinge);

        b2BodyDef sd;
        sd.type = b2_dynamicBody;
        sd.position.Set(kStone.x, kStone.y);
        sd.angularDamping = 0.05f;
        b2Body* stone = mWorld->CreateBody(&sd);
        b2CircleShape circle;
        circle.m_radius = kStoneRadius;
        b2FixtureDef fd;
        fd.shape = &circle;
        // Mass 1 over the circle's area: 1 / (3.1416 * 0.09) is about 3.54.
        fd.density = 1.0f / (b2_pi * kStoneRadius * kStoneRadius);
        fd.friction = 0.4f;
        fd.filter.categoryBits = 1u << 8;
        stone->CreateFixture(&fd);
    }

    std::unique_ptr<b2World> mWorld;
};

// ---- the step -----------------------------------------------------------------------

void BM_Step_Engine(benchmark::State& state) {
    EngineSandbox sandbox;
    int steps = 0;
    for (auto _ : state) {
        // The count goes up before the test, so the first level runs 199 steps and each later one
        // 200. The pause keeps the rebuild out of the measured time.
        if (++steps % kRebuildEvery == 0) {
            state.PauseTiming();
            sandbox.Rebuild();
            state.ResumeTiming();
        }
        sandbox.scene().OnFixedStep();
    }
}
BENCHMARK(BM_Step_Engine)->Name("Step/Engine")->Unit(benchmark::kMicrosecond);

void BM_Step_Bare(benchmark::State& state) {
    BareSandbox sandbox;
    int steps = 0;
    for (auto _ : state) {
        if (++steps % kRebuildEvery == 0) {
            state.PauseTiming();
            sandbox.Rebuild();
            state.ResumeTiming();
        }
        // 8 velocity and 3 position iterations. The solver's cost grows with both, so they bear
        // directly on the comparison.
        sandbox.world().Step(kStep, 8, 3);
    }
}
BENCHMARK(BM_Step_Bare)->Name("Step/BareBox2D")->Unit(benchmark::kMicrosecond);

// ---- the preview ------------------------------------------------------------------

// The cupid's trajectory points for a strong shot up and to the right.
std::vector<Vec2> PreviewPoints() {
    std::vector<Vec2> pts{{-8, -2}};
    const Vec2 v{9, 7};
    const float g = 9.81f;
    for (int k = 1; k <= 49; ++k) {
        float t = static_cast<float>(k) * 0.06f;
        // Every point is computed from the launch point, so rounding errors do not add up. For k =
        // 1, t = 0.06 gives about (-7.46, -1.60); for k = 49, t = 2.94 gives about (18.46, -23.8),
        // far below the floor.
        pts.push_back({pts[0].x + v.x * t, pts[0].y + v.y * t - 0.5f * g * t * t});
    }
    return pts;
}

void BM_Preview_Engine(benchmark::State& state) {
    EngineSandbox sandbox;
    sandbox.scene().SetAutoSyncTransforms(state.range(0) != 0);
    for (int i = 0; i < 50; ++i) sandbox.scene().OnFixedStep();  // a settled level
    const std::vector<Vec2> pts = PreviewPoints();
    int hits = 0;
    for (auto _ : state) {
        // Starts at 1 because each cast joins a point to the one before: 50 points, 49 casts. A
        // hit does not end the loop, so every preview costs the same number of casts.
        for (std::size_t k = 1; k < pts.size(); ++k) {
            Vec2 d = pts[k] - pts[k - 1];
            RaycastHit2D hit = Physics2D::Raycast(pts[k - 1], d, d.Magnitude());
            hits += hit ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    // The level is not stepped while casting, so each preview should find the same hits. Comparing
    // this counter with the bare one shows whether both sides cast against a like scene.
    state.counters["hits/preview"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
// Arg 1: each cast first picks up transforms changed by code (the default); 0: it does not.
BENCHMARK(BM_Preview_Engine)->Name("Preview/Engine/autoSync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Preview_Bare(benchmark::State& state) {
    BareSandbox sandbox;
    for (int i = 0; i < 50; ++i) sandbox.world().Step(kStep, 8, 3);
    // Box2D reports fixtures in no fixed order. Returning the fraction cuts the ray off at that
    // hit, so only nearer ones can follow; returning -1 skips the fixture and leaves the ray as it
    // was.
    struct Closest final : b2RayCastCallback {
        bool hit = false;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
            // The default query mask: everything but layer 2.
            if (f->GetFilterData().categoryBits & (1u << 2)) return -1.0f;
            hit = true;
            return fraction;
        }
    };
    const std::vector<Vec2> pts = PreviewPoints();
    int hits = 0;
    for (auto _ : state) {
        for (std::size_t k = 1; k < pts.size(); ++k) {
            // A fresh callback for each cast, since hit is never set back to false.
            Closest cb;
            sandbox.world().RayCast(&cb, {pts[k - 1].x, pts[k - 1].y}, {pts[k].x, pts[k].y});
            hits += cb.hit ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/preview"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Preview_Bare)->Name("Preview/BareBox2D")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
