#pragma once
// 2D physics: the per-engine physics scene (a Box2D world behind the
// Rigidbody2D, Collider2D and HingeJoint2D components) and the static facade
// game code calls (Physics2D::Raycast, Physics2D::gravity, ...).
//
// One step per 0.02 s fixed step, after the behaviours' FixedUpdate: the
// scene first picks up what code changed (components, transforms), steps
// Box2D (8 velocity and 3 position iterations), writes the moved bodies back
// to their nodes, then delivers the contacts the step produced: trigger
// enters, then collision enters, then collision exits. Contacts that ended
// because code changed something between steps (a collider disabled, a body
// type changed, a body destroyed) are delivered first, at the next delivery.
// Hooks go to every component of the collider's object, and of its body's
// object when that is an ancestor; never to a destroyed object or one whose
// destruction is pending. Handlers may destroy, change types and joints and
// instantiate freely.
//
// Dynamic bodies with a trigger collider (arrows), and bullet bodies, are
// swept along each step: every trigger their shape centres cross during the
// step is reported as a trigger enter even when the body jumps over it.
// Box2D caps a body's travel at 2 world units per step, so speeds above
// 100 world units per second are slowed to it.
//
// Queries hit triggers, report a collider that contains the ray's origin at
// distance 0 (normal: the reversed ray direction) and see the positions as
// of the call (pending transform changes are picked up first, unless
// autoSyncTransforms is turned off).

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit2D.h"

namespace engine {
class ComponentRegistry;

class Collider2D;
class Rigidbody2D;
namespace detail {
class PhysicsWorld;
}

/// The physics of one engine; an EngineModule, owned by the engine.
class PhysicsScene2D final : public EngineModule {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::Physics;
    PhysicsScene2D();
    ~PhysicsScene2D() override;
    PhysicsScene2D(const PhysicsScene2D&) = delete;
    PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

    /// World units per second squared (default (0, -9.81)).
    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);

    /// The nearest collider on the ray within `distance` world units whose
    /// object's layer is in `layerMask`. `direction` need not be unit length.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask);
    /// Every such collider (one hit each, the nearest point), nearest first,
    /// ties in creation order. Fills `results` (cleared first; no allocation
    /// when its capacity suffices) and returns the count.
    int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results, int layerMask);
    /// A collider containing the point (the oldest when several do), or null.
    Collider2D* OverlapPoint(Vec2 point, int layerMask);

    /// Layers 0-15 collide with each other unless told otherwise.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    /// Picks up component and transform changes now (the step does it anyway).
    void SyncTransforms();
    /// Whether each query first picks up transforms changed by code (default
    /// on). Off, queries see bodies where the last step or SyncTransforms()
    /// left them, which saves a pass over every body and collider per query;
    /// component changes are always picked up.
    bool autoSyncTransforms() const;
    void SetAutoSyncTransforms(bool on);

    /// Box2D bodies, shapes and joints alive once pending changes are picked up (tests and benchmarks).
    int bodyCount() const;
    int shapeCount() const;
    int jointCount() const;
    /// The Rigidbody2Ds taking part (enabled, on active objects), in no set order: what
    /// moves, without a walk over everything a level keeps. Valid until a body joins or leaves.
    const std::vector<Rigidbody2D*>& bodies() const;
    /// Physics steps taken so far.
    std::uint64_t stepCount() const;

    /// Starts over with a new Box2D world, as a fresh process has, once no body, collider or
    /// joint lives (a level's content was cleared): what the next level does then cannot
    /// depend on what the last one left in Box2D's body lists, contact lists and trees.
    /// Gravity, the layer collision table and the transform pick-up setting carry over.
    /// While any physics component lives the world is kept and this returns false.
    bool RenewWorld();
    /// The Box2D world (a const b2World*) after picking up pending changes, for
    /// benchmarks that copy it into a bare Box2D program. Nothing may change it.
    const void* box2dWorldForCopy();

    void OnFixedStep() override;

private:
    friend class Physics2D;
    friend class detail::PhysicsWorld;
    std::unique_ptr<detail::PhysicsWorld> mWorld;
    std::uint64_t mStepsBefore = 0;  // steps taken by the worlds renewed away
};

/// Game code's view of the current engine's physics.
class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Adds the physics scene to `engine` (once; later calls return the same
    /// one) and registers the physics component types. Booting does it.
    static PhysicsScene2D& Install(Engine& engine);
    /// The current engine's physics scene; null without an engine or scene
    /// (physics components then stay out of any world).
    static PhysicsScene2D* Scene();

    static Vec2 gravity();
    static void SetGravity(Vec2 gravity);

    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                int layerMask = LayerMask::kDefaultRaycastLayers);
    static int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results,
                          int layerMask = LayerMask::kDefaultRaycastLayers);
    /// Allocating form, for code that does not keep a buffer.
    static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                                int layerMask = LayerMask::kDefaultRaycastLayers);
    static Collider2D* OverlapPoint(Vec2 point, int layerMask = LayerMask::kDefaultRaycastLayers);

    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static void SyncTransforms();
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool on);
};

/// Registers Rigidbody2D, BoxCollider2D, CircleCollider2D, PolygonCollider2D,
/// EdgeCollider2D and HingeJoint2D with their serialised fields (once; later
/// calls do nothing). Templates can name them after this.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
