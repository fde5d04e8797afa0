/*
 * The setters store a value and push it to the physics world by one of two routes: geometry
 * (offset, size, radius, points) goes through ShapeChanged() to a rebuild, while trigger, friction
 * and bounciness go to ApplyMaterial(). With mPhysics null only the field changes. The attached
 * body, the point test and the shape count call Sync() first, so their answers include changes
 * still pending.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/physics/detail/PhysicsWorld.h"

namespace engine {

Collider2D::~Collider2D() {
    // JoinWorld() handed this object to the world by reference, so the world has to let go of it
    // before the memory does.
    if (mPhysics) mPhysics->Unregister(*this);
}

void Collider2D::JoinWorld(detail::PhysicsWorld& world) { world.Register(*this); }

void Collider2D::Changed() {
    if (mPhysics) mPhysics->MarkDirty(*this);
}

void Collider2D::ShapeChanged() {
    if (mPhysics) mPhysics->RebuildCollider(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (mIsTrigger == trigger) return;
    mIsTrigger = trigger;
    if (mPhysics) mPhysics->ApplyMaterial(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    mOffset = offset;
    ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction)) return;
    // Only the lower end is clamped: -0.2 becomes 0, while 3 stays 3.
    mFriction = friction < 0.0f ? 0.0f : friction;
    if (mPhysics) mPhysics->ApplyMaterial(*this);
}

void Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) return;
    mBounciness = Clamp01(bounciness);
    if (mPhysics) mPhysics->ApplyMaterial(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // mAttached is the world's bookkeeping and may lag behind a changed hierarchy until Sync() has
    // run.
    if (mPhysics) mPhysics->Sync();
    return mAttached;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    if (!mPhysics) return false;
    mPhysics->Sync();
    return mPhysics->ColliderContains(*this, worldPoint);
}

int Collider2D::shapeCount() const {
    if (mPhysics) mPhysics->Sync();
    return static_cast<int>(mFixtures.size());
}

void BoxCollider2D::SetSize(Vec2 size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y)) return;
    mSize = size;
    ShapeChanged();
}

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius)) return;
    mRadius = radius;
    ShapeChanged();
}

PolygonCollider2D::PolygonCollider2D()
    : Collider2D(Shape::Polygon), mPoints{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    mPoints = std::move(points);
    ShapeChanged();
}

EdgeCollider2D::EdgeCollider2D() : Collider2D(Shape::Edge), mPoints{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    mPoints = std::move(points);
    ShapeChanged();
}

}  // namespace engine
