/*
 * Turns lifecycle calls into world bookkeeping: Awake joins a world unless already in one, and
 * enabling or disabling sets mActive before calling Changed.
 */
#include "platform/physics/PhysicsComponent2D.h"

#include "platform/physics/detail/PhysicsWorld.h"

namespace engine {

void PhysicsComponent2D::Awake() {
    if (mPhysics) return;
    if (detail::PhysicsWorld* w = detail::PhysicsWorld::Current()) JoinWorld(*w);
}

void PhysicsComponent2D::OnEnable() {
    mActive = true;
    Changed();
}

void PhysicsComponent2D::OnDisable() {
    mActive = false;
    Changed();
}

}  // namespace engine
