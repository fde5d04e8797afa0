#pragma once
// A hinge between the body on this object and a connected body (or a fixed
// point in the world when no body was ever connected).
//
// The anchor is a point in this node's local space; the connected anchor is
// the same point in the connected body's node space. With
// autoConfigureConnectedAnchor (the default) the connected anchor and the
// rest angle between the bodies are fixed when the connection is made: the
// first time the joint joins the two bodies after `connectedBody` (or
// `anchor`) was set. Disabling the component removes the Box2D joint;
// enabling it again re-creates it from these settings. When the connected
// body is destroyed the joint stays broken (it never falls back to the world).
// Angles are in degrees: the own body's turn relative to the connected one
// since the connection, counter-clockwise positive.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsComponent2D.h"

class b2Body;
class b2Joint;

namespace engine {
class ComponentRegistry;

class Rigidbody2D;
namespace detail {
class PhysicsWorld;
}
void RegisterPhysicsComponents(ComponentRegistry& registry);

class HingeJoint2D final : public PhysicsComponent2D {
public:
    HingeJoint2D() = default;
    ~HingeJoint2D() override;

    Rigidbody2D* connectedBody() const { return mConnectedBody.Get(); }
    /// Connects to `body` (null: to the world at the connected anchor).
    void SetConnectedBody(Rigidbody2D* body);

    Vec2 anchor() const { return mAnchor; }
    void SetAnchor(Vec2 localPoint);
    /// In the connected body's node space (world space when connected to the
    /// world). Before the connection is made it reads what it would be fixed to.
    Vec2 connectedAnchor() const;
    /// While autoConfigureConnectedAnchor is on, the connection overwrites it.
    void SetConnectedAnchor(Vec2 point);
    bool autoConfigureConnectedAnchor() const { return mAutoConfigure; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);

    bool useLimits() const { return mUseLimits; }
    void SetUseLimits(bool useLimits);
    float lowerAngle() const { return mLowerAngle; }
    void SetLowerAngle(float degrees);
    float upperAngle() const { return mUpperAngle; }
    void SetUpperAngle(float degrees);
    /// Whether the two joined bodies still collide with each other (default false).
    bool enableCollision() const { return mEnableCollision; }
    void SetEnableCollision(bool enable);

    /// The current hinge angle in degrees (0 without a joint).
    float jointAngle() const;
    /// Whether the Box2D joint exists now.
    bool hasJoint() const;

private:
    friend class detail::PhysicsWorld;
    friend void RegisterPhysicsComponents(ComponentRegistry& registry);
    void JoinWorld(detail::PhysicsWorld& world) override;
    void Changed() override;
    /// The connected anchor and rest angle were fixed for the current connection.
    bool ConfiguredForCurrent() const;

    Handle<Rigidbody2D> mConnectedBody;
    Vec2 mAnchor;
    Vec2 mConnectedAnchor;
    bool mAutoConfigure = true;
    bool mUseLimits = false;
    float mLowerAngle = 0.0f;
    float mUpperAngle = 359.0f;
    bool mEnableCollision = false;

    // Bookkeeping of the physics world (see detail/PhysicsWorld.h).
    Transform* mNode = nullptr;
    b2Joint* mJoint = nullptr;
    b2Body* mJointBodyA = nullptr;  // the connected body (or the world's)
    b2Body* mJointBodyB = nullptr;  // the own body
    bool mDirty = false;
    bool mConfigured = false;            // connected anchor and rest angle fixed
    Handle<Rigidbody2D> mConfiguredFor;  // ... for this connection
    bool mConfiguredForWorld = false;
    float mReferenceAngle = 0.0f;  // radians, own minus connected at connection
};

}  // namespace engine
