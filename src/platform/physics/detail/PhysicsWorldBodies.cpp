#include "platform/physics/detail/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/detail/ShapeBuilder.h"

#include "platform/physics/detail/PhysicsWorldShared.h"

namespace engine::detail {

// ---- bodies ---------------------------------------------------------------------------

void PhysicsWorld::CreateBody(Rigidbody2D& rb) {
    Frame f = FrameOf(*rb.mNode);
    if (!f.ok) {
        Debug::Log("Physics: " + rb.gameObject().path() + " has no finite position; its body starts at the origin");
        f = Frame{};
    }
    b2BodyDef def;
    def.type = ToB2(rb.mType);
    def.position = f.p;
    def.angle = f.angle;
    if (rb.mType != RigidbodyType2D::Static) {
        def.linearVelocity = B2(rb.mVelocity);
        def.angularVelocity = rb.mAngularVelocity * kDeg2Rad;
    }
    def.linearDamping = rb.mDrag;
    def.angularDamping = rb.mAngularDrag;
    def.gravityScale = rb.mGravityScale;
    def.bullet = rb.mBullet;
    def.fixedRotation = rb.mFreezeRotation;
    def.enabled = rb.mActive && rb.mSimulated;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.mBody = mWorld.CreateBody(&def);
    rb.mChainStamp = ChainStamp(rb.mNode, nullptr);
    rb.mSyncedX = rb.mBody->GetPosition().x;
    rb.mSyncedY = rb.mBody->GetPosition().y;
    rb.mSyncedAngle = rb.mBody->GetAngle();
    rb.mMassDirty = true;
    mMassDirty = true;
    mOrderDirty = true;
    mJointsDirty = true;
}

void PhysicsWorld::SyncBodies() {
    mBodiesDirty = false;
    for (Rigidbody2D* rb : mBodies) {
        if (!rb->mDirty) continue;
        rb->mDirty = false;
        if (!rb->mBody) {
            CreateBody(*rb);
            continue;
        }
        b2Body* b = rb->mBody;
        // Settings a setter could not apply (none normally: setters apply at once).
        if (b->GetType() != ToB2(rb->mType)) {
            b->SetType(ToB2(rb->mType));
            rb->mMassDirty = mMassDirty = true;
        }
        if (b->IsBullet() != rb->mBullet) b->SetBullet(rb->mBullet);
        if (b->IsFixedRotation() != rb->mFreezeRotation) {
            b->SetFixedRotation(rb->mFreezeRotation);
            rb->mMassDirty = mMassDirty = true;
        }
        b->SetGravityScale(rb->mGravityScale);
        b->SetLinearDamping(rb->mDrag);
        b->SetAngularDamping(rb->mAngularDrag);
        const bool enable = rb->mActive && rb->mSimulated;
        if (b->IsEnabled() != enable) b->SetEnabled(enable);
    }
}

void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    b2Body* b = rb.mBody;
    if (!b) return;
    if (mWorld.IsLocked()) {
        rb.mMassDirty = mMassDirty = true;
        return;
    }
    rb.mMassDirty = false;
    if (b->GetType() != b2_dynamicBody) return;
    // The shapes (all of density 1) give the centre and the inertia's shape;
    // the mass setting scales them.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    const float m = rb.mMass;
    const float dd = b2Dot(md.center, md.center);
    if (md.mass > 0.0f) {
        float centred = (md.I - md.mass * dd) * (m / md.mass);
        // Keep the centred inertia clear of rounding when the shapes sit far from the origin.
        centred = std::max(centred, m * dd * 1e-5f + 1e-9f);
        md.I = centred + m * dd;
    } else {
        md.center.SetZero();
        md.I = 0.0f;
    }
    md.mass = m;
    b->SetMassData(&md);
}

void PhysicsWorld::Teleport(b2Body* body, const Transform& node) {
    Frame f = FrameOf(node);
    if (!f.ok) return;
    // Stay on the body's own turn count: joint angles and limits read the raw angle.
    float cur = body->GetAngle();
    float a = cur + std::remainder(f.angle - cur, kTwoPi);
    body->SetTransform(f.p, a);
    if (body->GetType() != b2_staticBody) {
        body->SetAwake(true);
        return;
    }
    // A static body moved under bodies resting on it: they must notice.
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
}

void PhysicsWorld::Turn(Rigidbody2D& rb, float degrees) {
    Transform& t = *rb.mNode;
    // In line with its node before the turn: nothing else is waiting for the next pick-up.
    const bool inLine = rb.mBody && !rb.mDirty && !mWorld.IsLocked() && ChainStamp(&t, nullptr) == rb.mChainStamp;
    t.SetRotation(Quat::Euler({0, 0, degrees}));
    if (!inLine) return;
    // The pose the next pick-up would give it, given now, and only to this
    // body: the turn needs no walk over the world's bodies and colliders, and
    // the shapes keep their placement on the body.
    Teleport(rb.mBody, t);
    rb.mChainStamp = ChainStamp(&t, nullptr);
    rb.mSyncedX = rb.mBody->GetPosition().x;
    rb.mSyncedY = rb.mBody->GetPosition().y;
    rb.mSyncedAngle = rb.mBody->GetAngle();
}

Rigidbody2D* PhysicsWorld::FindBody(const Transform& node) const {
    for (const Transform* t = &node; t; t = t->parent()) {
        auto it = mBodyByNode.find(t);
        if (it != mBodyByNode.end()) return it->second;
    }
    return nullptr;
}

Rigidbody2D* PhysicsWorld::BodyAbove(const Transform& node) const {
    return node.parent() ? FindBody(*node.parent()) : nullptr;
}

void PhysicsWorld::SortBodies() {
    mOrderDirty = false;
    for (Rigidbody2D* rb : mBodies) {
        rb->mDepth = Depth(rb->mNode);
        rb->mParentBody = BodyAbove(*rb->mNode);
    }
    // Parents before children, otherwise in registration order (an insertion sort: stable, no allocation).
    for (std::size_t i = 1; i < mBodies.size(); ++i) {
        Rigidbody2D* rb = mBodies[i];
        std::size_t j = i;
        while (j > 0 && mBodies[j - 1]->mDepth > rb->mDepth) {
            mBodies[j] = mBodies[j - 1];
            --j;
        }
        mBodies[j] = rb;
    }
}

// ---- transforms ----------------------------------------------------------------------

void PhysicsWorld::SyncPoses() {
    // Nothing at or above a body or collider changed since the last walk: every chain stamp still holds.
    const std::uint64_t changes = Transform::physicsChanges();
    if (changes == mPosesSeen) return;
    for (Rigidbody2D* rb : mBodies) {
        if (!rb->mBody) continue;
        const std::uint64_t s = ChainStamp(rb->mNode, nullptr);
        if (s == rb->mChainStamp) continue;
        rb->mChainStamp = s;
        Teleport(rb->mBody, *rb->mNode);
        rb->mSyncedX = rb->mBody->GetPosition().x;
        rb->mSyncedY = rb->mBody->GetPosition().y;
        rb->mSyncedAngle = rb->mBody->GetAngle();
        // A scale change on the body's node or above reshapes its colliders.
        for (Collider2D* c : rb->mColliders)
            if (!c->mDirty) CheckPlacement(*c, rb->mBody, *rb->mNode);
        // A new parent may have put another body above this one.
        if (BodyAbove(*rb->mNode) != rb->mParentBody || Depth(rb->mNode) != rb->mDepth) mOrderDirty = true;
    }
    for (Collider2D* c : mColliders) {
        if (!c->mActive || c->mDirty) continue;
        const std::uint64_t s = ChainStamp(c->mNode, c->mAttached ? c->mAttached->mNode : nullptr);
        if (s != c->mChainStamp) {
            if (FindBody(*c->mNode) != c->mAttached) {
                MarkDirty(*c);  // re-parented into or out of a body
                continue;
            }
            c->mChainStamp = s;
            if (c->mAttached) {
                CheckPlacement(*c, c->mAttached->mBody, *c->mAttached->mNode);
            } else if (c->mOwnBody) {
                Teleport(c->mOwnBody, *c->mNode);
                CheckPlacement(*c, c->mOwnBody, *c->mNode);
            }
        }
        if (c->mNode->gameObject().layer() != c->mLayer) Refilter(*c);
    }
    mPosesSeen = changes;
}

void PhysicsWorld::Pull() {
    for (Rigidbody2D* rb : mBodies) {
        rb->mWritten = false;
        b2Body* b = rb->mBody;
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
        const b2Vec2 p = b->GetPosition();
        const float a = b->GetAngle();
        const bool turned = a != rb->mSyncedAngle;
        const bool moved = turned || p.x != rb->mSyncedX || p.y != rb->mSyncedY;
        // A body whose node hangs below a body that just moved must be put back where it is.
        const bool dragged = rb->mParentBody && rb->mParentBody->mWritten;
        if (!moved && !dragged) continue;
        Transform& t = *rb->mNode;
        t.SetPosition({p.x, p.y, t.position().z});
        if (turned || dragged) {
            Vec3 r = t.right();
            float delta = std::remainder(a - std::atan2(r.y, r.x), kTwoPi);
            if (std::fabs(delta) > 1e-7f) t.SetRotation(Quat::AngleAxis(delta * kRad2Deg, {0, 0, 1}) * t.rotation());
        }
        rb->mSyncedX = p.x;
        rb->mSyncedY = p.y;
        rb->mSyncedAngle = a;
        rb->mWritten = true;
    }
    for (Rigidbody2D* rb : mBodies)
        if (rb->mWritten) rb->mChainStamp = ChainStamp(rb->mNode, nullptr);
}

}  // namespace engine::detail
