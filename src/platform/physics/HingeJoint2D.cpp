/*
 * Holds the settings of a hinge and brings them to Box2D in two ways. Most setters store the value
 * and call Changed(), which marks the joint for the world to update; the angle limits, and
 * useLimits while the world is not locked, are written straight to a live b2RevoluteJoint. The
 * mConfigured fields record which connection the automatic anchor was fixed for, and
 * connectedAnchor() uses them to choose between the stored point and a computed one.
 */
#include "platform/physics/HingeJoint2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace engine {

HingeJoint2D::~HingeJoint2D() {
    if (mPhysics) mPhysics->Unregister(*this);
}

void HingeJoint2D::JoinWorld(detail::PhysicsWorld& world) { world.Register(*this); }

void HingeJoint2D::Changed() {
    if (mPhysics) mPhysics->MarkDirty(*this);
}

bool HingeJoint2D::ConfiguredForCurrent() const {
    if (!mConfigured) return false;
    // A live body must be the one recorded. With no body the record must be for the world, and an
    // expired handle (its body destroyed) matches nothing, so a broken hinge does not pass for one
    // fixed to the world.
    if (Rigidbody2D* other = mConnectedBody.Get()) return mConfiguredFor.Get() == other;
    return mConfiguredForWorld && !mConnectedBody.Expired();
}

void HingeJoint2D::SetConnectedBody(Rigidbody2D* body) {
    // A null body also equals the handle of a destroyed one, so without the Expired() test a
    // broken hinge could not be connected to the world.
    if (body == mConnectedBody.Get() && !mConnectedBody.Expired()) return;
    mConnectedBody = body;
    Changed();
}

void HingeJoint2D::SetAnchor(Vec2 localPoint) {
    if (!std::isfinite(localPoint.x) || !std::isfinite(localPoint.y)) return;
    mAnchor = localPoint;
    if (mAutoConfigure) mConfigured = false;
    Changed();
}

Vec2 HingeJoint2D::connectedAnchor() const {
    if (!mAutoConfigure || ConfiguredForCurrent() || mConnectedBody.Expired()) return mConnectedAnchor;
    // Not connected yet: what the connection would fix it to, from the transforms as they are.
    Vec3 world = transform().TransformPoint(Vec3(mAnchor));
    // With the anchor at (1, 0) on an unrotated, unscaled node at (2, 3), the world point is (3,
    // 3); a connected node at (1, 1) then reads (2, 2).
    if (Rigidbody2D* other = mConnectedBody.Get()) return other->transform().InverseTransformPoint(world).xy();
    return world.xy();
}

void HingeJoint2D::SetConnectedAnchor(Vec2 point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    mConnectedAnchor = point;
    Changed();
}

void HingeJoint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    if (mAutoConfigure == autoConfigure) return;
    mAutoConfigure = autoConfigure;
    if (autoConfigure) mConfigured = false;
    Changed();
}

void HingeJoint2D::SetUseLimits(bool useLimits) {
    mUseLimits = useLimits;
    if (mJoint && !mPhysics->locked())
        static_cast<b2RevoluteJoint*>(mJoint)->EnableLimit(useLimits);
    else
        Changed();
}

void HingeJoint2D::SetLowerAngle(float degrees) {
    if (!std::isfinite(degrees)) return;
    mLowerAngle = degrees;
    // Box2D requires lower <= upper, but the two arrive one at a time, so they are sorted for the
    // call only: lower 90 and upper 45 give a range of 45 to 90 degrees, and both fields keep what
    // was set.
    if (mJoint)
        static_cast<b2RevoluteJoint*>(mJoint)->SetLimits(std::fmin(mLowerAngle, mUpperAngle) * kDeg2Rad,
                                                         std::fmax(mLowerAngle, mUpperAngle) * kDeg2Rad);
}

void HingeJoint2D::SetUpperAngle(float degrees) {
    if (!std::isfinite(degrees)) return;
    mUpperAngle = degrees;
    if (mJoint)
        static_cast<b2RevoluteJoint*>(mJoint)->SetLimits(std::fmin(mLowerAngle, mUpperAngle) * kDeg2Rad,
                                                         std::fmax(mLowerAngle, mUpperAngle) * kDeg2Rad);
}

void HingeJoint2D::SetEnableCollision(bool enable) {
    if (mEnableCollision == enable) return;
    mEnableCollision = enable;
    Changed();
}

float HingeJoint2D::jointAngle() const {
    if (!mJoint) return 0.0f;
    return static_cast<const b2RevoluteJoint*>(mJoint)->GetJointAngle() * kRad2Deg;
}

bool HingeJoint2D::hasJoint() const {
    if (mPhysics) mPhysics->Sync();
    return mJoint != nullptr;
}

}  // namespace engine
