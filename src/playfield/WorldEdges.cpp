#include "playfield/WorldEdges.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"

using namespace engine;

namespace {
constexpr float kThickness = 2.0f;
constexpr float kWallHeight = 60.0f;  // from the floor up, far above every level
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
