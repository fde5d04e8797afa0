#include "playfield/WorldEdges.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Arrow.h"

using namespace engine;

namespace {
constexpr float kThickness = 2.0f;
constexpr float kWallHeight = 60.0f;  // from the floor up, far above every level
constexpr int kSweepEvery = 6;        // fixed steps between looks below the floor (0.1 s)
}  // namespace

bool WorldEdges::IsEdgeLayer(int layer) { return layer == LayerMask::kIgnoreRaycast || layer == LayerMask::kEdge; }

void WorldEdges::Awake() {
    // Both layers are left out of default ray casts: the cupid's arc and the animals' scans
    // pass them. No arrow meets either; the animals' walls hold animals only.
    const int animals = LayerMask::NameToLayer("Animal");
    Physics2D::IgnoreLayerCollision(LayerMask::kIgnoreRaycast, LayerMask::NameToLayer("Arrow"));
    for (int layer = 0; layer < 16; ++layer) Physics2D::IgnoreLayerCollision(LayerMask::kEdge, layer, layer != animals);
    const float wallMiddle = kFloorTop + kWallHeight * 0.5f;
    struct Piece {
        const char* name;
        int layer;
        Vec2 at, size;
    };
    const Piece pieces[] = {
        {"AnimalsLeft", LayerMask::kEdge, {-kSideX - kThickness * 0.5f, wallMiddle}, {kThickness, kWallHeight}},
        {"AnimalsRight", LayerMask::kEdge, {kSideX + kThickness * 0.5f, wallMiddle}, {kThickness, kWallHeight}},
        {"OuterLeft", LayerMask::kIgnoreRaycast, {-kOuterX - kThickness * 0.5f, wallMiddle}, {kThickness, kWallHeight}},
        {"OuterRight", LayerMask::kIgnoreRaycast, {kOuterX + kThickness * 0.5f, wallMiddle}, {kThickness, kWallHeight}},
        {"Floor",
         LayerMask::kIgnoreRaycast,
         {0.0f, kFloorTop - kThickness * 0.5f},
         {kOuterX * 2.0f + kThickness * 2.0f, kThickness}},
    };
    for (const Piece& p : pieces) {
        GameObject* o = gameObject().world().CreateGameObject(p.name, &transform());
        o->SetLayer(p.layer);
        o->transform().SetPosition({p.at.x, p.at.y, 0.0f});
        o->AddComponent<BoxCollider2D>()->SetSize(p.size);
    }
}

void WorldEdges::FixedUpdate() {
    if (++mSteps < kSweepEvery) return;
    mSteps = 0;
    const PhysicsScene2D* physics = Physics2D::Scene();
    if (!physics) return;
    // Gathered first: a body taken out of the simulation leaves the list.
    mGone.clear();
    for (Rigidbody2D* b : physics->bodies())
        // An arrow retires by itself further down (it leaves the flight then).
        if (b->bodyType() == RigidbodyType2D::Dynamic && b->simulated() && b->transform().position().y < kGoneBelow &&
            !b->GetComponent<Arrow>())
            mGone.push_back(b);
    for (Rigidbody2D* b : mGone) {
        b->SetVelocity({0.0f, 0.0f});
        b->SetSimulated(false);
    }
}
