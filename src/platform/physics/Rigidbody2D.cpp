/*
 * Keeps a body's settings in plain fields and mirrors them into a Box2D body once the physics
 * world has made one, so setters work with or without it. Type, simulated and freeze-rotation
 * changes that arrive while the world is locked stay in the fields and are flagged through
 * Changed() for a later sync. Pose, collider and force calls run Sync() first, so they see pending
 * changes.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace engine {

using detail::ToB2;

Rigidbody2D::~Rigidbody2D() {
    // mPhysics is null when the component never joined a world, was turned away as a second body
    // on its node, or outlived the world.
    if (mPhysics) mPhysics->Unregister(*this);
}

void Rigidbody2D::JoinWorld(detail::PhysicsWorld& world) { world.Register(*this); }

void Rigidbody2D::Changed() {
    if (mPhysics) mPhysics->MarkDirty(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type != RigidbodyType2D::Dynamic && type != RigidbodyType2D::Kinematic && type != RigidbodyType2D::Static) {
        Debug::Log("Rigidbody2D: unknown body type " + std::to_string(static_cast<int>(type)) + " on " +
                   gameObject().name());
        return;
    }
    if (mType == type) return;
    if (type == RigidbodyType2D::Static) mVelocity = {};
    mType = type;
    if (!mBody) return;
    // Box2D can't change a body's type in the middle of a step; mType already holds the new value
    // for the sync to pick up.
    if (mPhysics->locked()) {
        Changed();
        return;
    }
    mBody->SetType(ToB2(type));
    // SetType makes Box2D recompute the mass from the shapes' densities, so the mass setting must
    // be put back.
    mPhysics->ApplyMass(*this);
}

Vec2 Rigidbody2D::velocity() const {
    // The simulation changes the body's velocity, so the body's own value wins over the stored
    // one.
    if (mBody) return {mBody->GetLinearVelocity().x, mBody->GetLinearVelocity().y};
    return mType == RigidbodyType2D::Static ? Vec2{} : mVelocity;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    if (mType == RigidbodyType2D::Static) return;
    mVelocity = v;
    if (mBody) mBody->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (mBody) return mBody->GetAngularVelocity() * kRad2Deg;
    return mType == RigidbodyType2D::Static ? 0.0f : mAngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond) || mType == RigidbodyType2D::Static) return;
    mAngularVelocity = degreesPerSecond;
    // Box2D works in radians: 180 degrees per second goes in as about 3.14.
    if (mBody) mBody->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetMass(float mass) {
    // Must precede the clamp: std::max with NaN as its first argument returns NaN.
    if (!std::isfinite(mass)) return;
    mMass = std::max(mass, 0.0001f);
    if (mBody) mPhysics->ApplyMass(*this);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) return;
    mGravityScale = scale;
    if (mBody) {
        mBody->SetGravityScale(scale);
        // A sleeping body is not integrated, so without this it would ignore the new scale until
        // something else woke it.
        mBody->SetAwake(true);
    }
}

void Rigidbody2D::SetBullet(bool bullet) {
    mBullet = bullet;
    if (mBody) mBody->SetBullet(bullet);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (mSimulated == simulated) return;
    mSimulated = simulated;
    // Simulated alone is not enough: a body whose component is switched off stays disabled. With
    // no body yet, or during a step, the change waits for a sync.
    if (mBody && !mPhysics->locked())
        mBody->SetEnabled(mActive && mSimulated);
    else
        Changed();
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    if (mFreezeRotation == freeze) return;
    mFreezeRotation = freeze;
    if (!mBody) return;
    if (mPhysics->locked()) {
        Changed();
        return;
    }
    mBody->SetFixedRotation(freeze);
    // SetFixedRotation also resets Box2D's mass data, as SetType does.
    mPhysics->ApplyMass(*this);
}

void Rigidbody2D::SetDrag(float drag) {
    if (!std::isfinite(drag)) return;
    // Box2D divides velocity by 1 + dt * damping, so negative damping would speed the body up; -1
    // becomes 0.
    mDrag = std::max(drag, 0.0f);
    if (mBody) mBody->SetLinearDamping(mDrag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!std::isfinite(drag)) return;
    mAngularDrag = std::max(drag, 0.0f);
    if (mBody) mBody->SetAngularDamping(mAngularDrag);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!std::isfinite(force.x) || !std::isfinite(force.y)) return;
    if (mPhysics) mPhysics->Sync();  // act on the body as it stands, pending colliders included
    // Tested after Sync, which may just have made the body. Without a dynamic body the force is
    // dropped, not kept for later.
    if (!mBody || mBody->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse)
        mBody->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        mBody->ApplyForceToCenter({force.x, force.y}, true);
}

Vec2 Rigidbody2D::position() const {
    if (mPhysics) mPhysics->Sync();  // a node moved by code moves its body first
    if (mBody) return {mBody->GetPosition().x, mBody->GetPosition().y};
    return transform().position().xy();
}

float Rigidbody2D::rotation() const {
    if (mPhysics) mPhysics->Sync();
    // The body's angle counts full turns and may pass 180, while the atan2 fallback stays within
    // -180 to 180; a right axis of (0, 1) gives 90.
    if (mBody) return mBody->GetAngle() * kRad2Deg;
    Vec3 r = transform().right();
    return std::atan2(r.y, r.x) * kRad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!std::isfinite(degrees)) return;
    if (mPhysics)
        mPhysics->Turn(*this, degrees);
    else
        transform().SetRotation(Quat::Euler({0, 0, degrees}));
}

bool Rigidbody2D::IsAwake() const { return mBody && mBody->IsAwake(); }

const std::vector<Collider2D*>& Rigidbody2D::attachedColliders() const {
    if (mPhysics) mPhysics->Sync();
    return mColliders;
}

bool Rigidbody2D::hasBody() const {
    if (mPhysics) mPhysics->Sync();
    return mBody != nullptr;
}

}  // namespace engine
