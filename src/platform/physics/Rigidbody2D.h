#pragma once
// A 2D rigid body. Colliders on its object and below it (down to the next
// Rigidbody2D) are its shapes; the body moves its node after each physics
// step (world position and z rotation; the node keeps its parent).
//
// Units: world units, seconds, degrees. The body follows its node when code
// moves or turns the node (picked up before each step and each query). While
// the object is inactive, or the component disabled, or `simulated` is off,
// the body is out of the simulation but keeps its colliders and velocity.
// Destroying the component removes the body at once; its colliders rejoin
// the next Rigidbody2D up, or become static on their own.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsComponent2D.h"

class b2Body;

namespace engine {

class Collider2D;
namespace detail {
class PhysicsWorld;
}

/// Numbers as authored in templates.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class ForceMode2D {
    Force = 0,    ///< newtons, applied over the next step
    Impulse = 1,  ///< newton-seconds, a change of momentum at once
};

class Rigidbody2D final : public PhysicsComponent2D {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return mType; }
    /// Changing the type ends the body's current contacts (they begin again
    /// on a later step when the shapes still touch). Static stops the body.
    void SetBodyType(RigidbodyType2D type);

    /// Linear velocity in world units per second (zero for a static body).
    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    /// Angular velocity in degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Mass in kilograms, independent of the collider sizes (default 1); the
    /// colliders' shapes only set the centre of mass and the inertia. Values
    /// below 0.0001 are raised to it.
    float mass() const { return mMass; }
    void SetMass(float mass);

    /// Multiplier of the world gravity for this body (default 1).
    float gravityScale() const { return mGravityScale; }
    void SetGravityScale(float scale);

    /// Continuous collision against other moving bodies, and the step sweep
    /// that reports every trigger the body crosses.
    bool isBullet() const { return mBullet; }
    void SetBullet(bool bullet);

    /// Whether the body takes part in the simulation at all (default true).
    bool simulated() const { return mSimulated; }
    void SetSimulated(bool simulated);

    bool freezeRotation() const { return mFreezeRotation; }
    void SetFreezeRotation(bool freeze);
    /// Linear and angular damping per second (defaults 0 and 0.05).
    float drag() const { return mDrag; }
    void SetDrag(float drag);
    float angularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float drag);

    /// Force or impulse at the centre of mass (world units); wakes the body.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

    /// The body's world position (its node's origin) and z rotation in degrees.
    Vec2 position() const;
    float rotation() const;
    /// Turns the body and its node to `degrees` (world z rotation) about the
    /// node's origin, at once, without waiting for the pick-up of node changes
    /// before the next step (which would walk every body and collider). A body
    /// whose node was also moved by code since the last step, or one not made
    /// yet, turns with its node at that pick-up instead.
    void SetRotation(float degrees);
    bool IsAwake() const;

    /// The colliders whose shapes this body carries now.
    const std::vector<Collider2D*>& attachedColliders() const;
    /// Whether the physics world holds a body for this component now.
    bool hasBody() const;

private:
    friend class detail::PhysicsWorld;
    void JoinWorld(detail::PhysicsWorld& world) override;
    void Changed() override;

    // Settings; authoritative until the Box2D body exists, then mirrored into it.
    RigidbodyType2D mType = RigidbodyType2D::Dynamic;
    Vec2 mVelocity;
    float mAngularVelocity = 0.0f;  // degrees per second
    float mMass = 1.0f;
    float mGravityScale = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    bool mBullet = false;
    bool mSimulated = true;
    bool mFreezeRotation = false;

    // Bookkeeping of the physics world (see detail/PhysicsWorld.h).
    b2Body* mBody = nullptr;
    Transform* mNode = nullptr;
    bool mDirty = false;
    bool mMassDirty = false;
    bool mWritten = false;  // its node was written from the body in this step's pull
    int mDepth = 0;
    Rigidbody2D* mParentBody = nullptr;  // nearest body strictly above
    std::uint64_t mChainStamp = 0;
    float mSyncedX = 0.0f, mSyncedY = 0.0f, mSyncedAngle = 0.0f;  // radians
    std::vector<Collider2D*> mColliders;
};

}  // namespace engine
