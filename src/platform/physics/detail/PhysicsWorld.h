#pragma once
// Internal to the physics sources: the Box2D world behind one PhysicsScene2D
// and the bookkeeping that keeps it in line with the scene graph.
//
// Components register when they wake and unregister in their destructors
// (which always run, OnDestroy or not); their b2 objects are made lazily by
// Sync(), which runs before each step and each query, and torn down at once
// when a component goes. Nothing here runs game code except Deliver(), and
// nothing touches Box2D while its world is locked (inside b2World::Step only
// the contact listener runs, and it only records).

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit2D.h"

namespace engine {

enum class RigidbodyType2D;

class Collider2D;
class Component;
class GameObject;
class HingeJoint2D;
class Rigidbody2D;
class Transform;

namespace detail {

/// Box2D's body type for ours.
b2BodyType ToB2(RigidbodyType2D type);

/// A 2D affine placement: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Placement {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    b2Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

/// A contact as recorded, delivered after the step.
struct ContactEvent {
    enum class Kind : std::uint8_t { Trigger, Enter, Exit };
    Kind kind = Kind::Trigger;
    Handle<Collider2D> a, b;
    Vec2 velocityA, velocityB;  // body velocities when recorded
    Vec2 normal;                // from a toward b
    int pointCount = 0;
    Vec2 points[2];
    float separations[2] = {0, 0};
};

class PhysicsWorld final : public b2ContactListener {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of the current engine's physics scene (installed on first use); null without an engine.
    static PhysicsWorld* Current();

    b2World& box2d() { return mWorld; }
    const b2World& box2d() const { return mWorld; }
    bool locked() const { return mWorld.IsLocked(); }

    // ---- components --------------------------------------------------------
    void Register(Rigidbody2D& body);
    void Unregister(Rigidbody2D& body);
    void Register(Collider2D& collider);
    void Unregister(Collider2D& collider);
    void Register(HingeJoint2D& joint);
    void Unregister(HingeJoint2D& joint);
    void MarkDirty(Rigidbody2D& body);
    void MarkDirty(Collider2D& collider);
    void MarkDirty(HingeJoint2D& joint);
    /// Turns a body and its node together (Rigidbody2D::SetRotation).
    void Turn(Rigidbody2D& body, float degrees);
    /// Re-derives the body's mass data from its shapes and its mass setting.
    void ApplyMass(Rigidbody2D& body);
    /// Trigger flag, friction and bounciness onto existing shapes.
    void ApplyMaterial(Collider2D& collider);
    /// Rebuilds the collider's shapes now (outside the step).
    void RebuildCollider(Collider2D& collider);
    bool ColliderContains(const Collider2D& collider, Vec2 point) const;

    /// Brings Box2D in line with the components and with transforms changed by code.
    void Sync() { Sync(true); }
    /// What a query runs first: everything, or component changes only when
    /// transform pick-up before queries is off.
    void SyncForQuery() { Sync(mAutoSyncTransforms); }
    bool autoSyncTransforms() const { return mAutoSyncTransforms; }
    void SetAutoSyncTransforms(bool on) { mAutoSyncTransforms = on; }

    // ---- the step ----------------------------------------------------------
    void Step(float dt);

    // ---- queries -----------------------------------------------------------
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask);
    int RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask, std::vector<RaycastHit2D>& out);
    Collider2D* OverlapPoint(Vec2 point, int layerMask);

    Vec2 gravity() const;
    void SetGravity(Vec2 g);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    int bodyCount() const { return mWorld.GetBodyCount() - 1; }  // without the world's own anchor body
    const std::vector<Rigidbody2D*>& bodies() const { return mBodies; }
    int shapeCount() const;
    int jointCount() const { return mWorld.GetJointCount(); }
    std::uint64_t stepCount() const { return mStepIndex; }
    /// No body, collider or joint is registered.
    bool empty() const { return mBodies.empty() && mColliders.empty() && mJoints.empty(); }
    /// Gravity, the layer collision table and the transform pick-up setting of `other`.
    void TakeSettings(const PhysicsWorld& other);

    // ---- b2ContactListener (inside Box2D; records only) --------------------
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

private:
    struct SweepStart {
        b2Fixture* fixture;
        b2Vec2 centre;
    };
    struct SweptPair {
        const b2Fixture* a;
        const b2Fixture* b;
        std::uint64_t step;
    };

    // Sync parts.
    void Sync(bool poses);
    void SyncBodies();
    void SyncColliders();
    void SyncPoses();
    void SyncJoints();
    void SortBodies();
    void CreateBody(Rigidbody2D& rb);
    void UpdateCollider(Collider2D& c);
    void CheckPlacement(Collider2D& c, b2Body* body, const Transform& frameNode);
    void BuildFixtures(Collider2D& c, b2Body* body, const Placement& p);
    bool UpdateFixturesInPlace(Collider2D& c, b2Body* body, const Placement& p);
    void DropFixtures(Collider2D& c);
    void DropOwnBody(Collider2D& c);
    void Detach(Collider2D& c);
    void Refilter(Collider2D& c);
    void NoteLayer(Collider2D& c, int layer);
    b2Filter FilterFor(int layer) const;
    Rigidbody2D* FindBody(const Transform& node) const;
    Rigidbody2D* BodyAbove(const Transform& node) const;
    void DestroyJointsOn(b2Body* body);
    void DestroyJoint(HingeJoint2D& j);
    void Teleport(b2Body* body, const Transform& node);
    void Pull();

    // Step parts.
    void BeginSweep();
    void Sweep();
    bool ConsumeSwept(const b2Fixture* a, const b2Fixture* b);
    bool IsSwept(const b2Fixture* a, const b2Fixture* b) const;
    void PurgeSwept(const b2Fixture* f);
    void Deliver();
    void DeliverSide(const ContactEvent& e, bool toA);
    /// Fills in the event's kind, colliders and body velocities for the pair
    /// of fixtures; false when either fixture has no collider.
    static bool StartEvent(ContactEvent::Kind kind, const b2Fixture* fa, const b2Fixture* fb, ContactEvent& e);
    void Record(ContactEvent&& e);

    // Queries.
    Collider2D* ContainingCollider(b2Vec2 p, int layerMask, std::vector<RaycastHit2D>* all);
    bool Accepts(const b2Fixture* f, int layerMask) const;
    RaycastHit2D MakeHit(Collider2D& c, b2Vec2 point, b2Vec2 normal, float distance, float maxDistance) const;

    b2World mWorld;
    b2Body* mAnchor = nullptr;  // static body for joints connected to the world

    std::vector<Rigidbody2D*> mBodies;  // parents before children once sorted
    std::vector<Collider2D*> mColliders;
    std::vector<HingeJoint2D*> mJoints;
    std::unordered_map<const Transform*, Rigidbody2D*> mBodyByNode;
    bool mBodiesDirty = false;
    bool mCollidersDirty = false;
    bool mJointsDirty = false;
    bool mMassDirty = false;
    bool mOrderDirty = false;
    bool mSyncing = false;
    bool mAutoSyncTransforms = true;
    std::uint64_t mPosesSeen = ~0ull;  // Transform::physicsChanges() at the last walk over the poses
    unsigned mNextSerial = 1;

    std::array<std::uint32_t, 32> mLayerMasks;  // bit j of [i]: layer i collides with layer j

    bool mInStep = false;
    std::uint64_t mStepIndex = 0;
    std::vector<ContactEvent> mStepEvents;                // recorded during the step
    std::vector<ContactEvent> mQueue;                     // waiting for delivery
    std::unordered_set<const b2Contact*> mSolidTouching;  // collision enters not yet ended
    std::vector<SweepStart> mSweepStarts;
    std::vector<SweptPair> mSwept;
    std::vector<std::pair<float, b2Fixture*>> mRayScratch;
};

}  // namespace detail
}  // namespace engine
