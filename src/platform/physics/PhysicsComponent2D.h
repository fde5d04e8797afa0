#pragma once
// What the three physics components (Rigidbody2D, Collider2D, HingeJoint2D)
// share: each joins the current engine's physics world when it wakes (with
// no physics scene it stays out of any world), tells the world when it is
// switched on or off, and leaves the world in its own destructor (which
// always runs, OnDestroy or not, while the component is still whole).

#include "platform/core/Component.h"

namespace engine {

namespace detail {
class PhysicsWorld;
}

class PhysicsComponent2D : public Component {
public:
    // ---- lifecycle (the World calls these) ---------------------------------
    void Awake() final;
    void OnEnable() final;
    void OnDisable() final;
    bool WantsUpdates() const final { return false; }

protected:
    PhysicsComponent2D() = default;
    /// Registers this component with `world` (under its own kind).
    virtual void JoinWorld(detail::PhysicsWorld& world) = 0;
    /// Tells the world (when in one) that this component must be brought up to date.
    virtual void Changed() = 0;

    // Bookkeeping of the physics world (see detail/PhysicsWorld.h).
    detail::PhysicsWorld* mPhysics = nullptr;
    bool mActive = false;  // between OnEnable and OnDisable
};

}  // namespace engine
