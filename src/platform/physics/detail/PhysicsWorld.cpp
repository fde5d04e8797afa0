/*
 * Keeps a Box2D world in step with the registered bodies, colliders and joints. Registering or
 * changing a component mostly just raises dirty flags; Sync() later works through them in a fixed
 * order, bodies first and joints last, since each stage relies on the ones before it.
 * Unregistering instead tears the Box2D objects down at once, so no component is left pointing at
 * freed memory. Gravity and layer rules are written straight through to what already exists.
 */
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

// ---- construction -----------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : mWorld(b2Vec2(0.0f, -9.81f)) {
    mWorld.SetContactListener(this);
    b2BodyDef def;
    def.type = b2_staticBody;
    mAnchor = mWorld.CreateBody(&def);
    // All bits set: each layer starts out colliding with all 32, itself included.
    mLayerMasks.fill(0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene graph is cleared before the modules go, so these lists are
    // normally empty; whatever is left forgets its Box2D objects, which the
    // b2World frees with itself.
    for (Rigidbody2D* rb : mBodies) {
        rb->mBody = nullptr;
        // With this cleared, a component destroyed later skips Unregister and does not reach into
        // a dead world.
        rb->mPhysics = nullptr;
        rb->mColliders.clear();
    }
    for (Collider2D* c : mColliders) {
        c->mFixtures.clear();
        c->mOwnBody = nullptr;
        c->mAttached = nullptr;
        c->mPhysics = nullptr;
    }
    for (HingeJoint2D* j : mJoints) {
        j->mJoint = nullptr;
        j->mPhysics = nullptr;
    }
    // mWorld is the first data member and so is destroyed last, after the event lists that the
    // contact callbacks record into.
    mWorld.SetContactListener(nullptr);
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    PhysicsScene2D* scene = e ? e->GetModule<PhysicsScene2D>() : nullptr;
    return scene ? scene->mWorld.get() : nullptr;
}

// ---- registration -------------------------------------------------------------------

void PhysicsWorld::Register(Rigidbody2D& rb) {
    Transform* node = &rb.transform();
    // One body per node. The early return leaves the second one's mPhysics null, so its setters
    // only store values and its destructor has nothing to undo.
    if (mBodyByNode.count(node)) {
        Debug::Log("Physics: a second Rigidbody2D on " + rb.gameObject().path() + " is ignored");
        return;
    }
    rb.mPhysics = this;
    rb.mNode = node;
    // Balanced by the -1 in Unregister, whose opening check keeps a body that was never registered
    // from upsetting the count.
    node->AddPhysicsNodes(1);
    mBodyByNode[node] = &rb;
    mBodies.push_back(&rb);
    MarkDirty(rb);
    mOrderDirty = true;
    mJointsDirty = true;
    // The colliders at and below it now belong to it (or to a body below it).
    for (Collider2D* c : mColliders)
        if (c->mNode->IsChildOf(*node)) MarkDirty(*c);
}

void PhysicsWorld::Unregister(Rigidbody2D& rb) {
    if (rb.mPhysics != this) return;
    rb.mNode->AddPhysicsNodes(-1);
    mBodies.erase(std::remove(mBodies.begin(), mBodies.end(), &rb), mBodies.end());
    auto it = mBodyByNode.find(rb.mNode);
    if (it != mBodyByNode.end() && it->second == &rb) mBodyByNode.erase(it);
    // No remaining body may keep a pointer to the one that is leaving.
    for (Rigidbody2D* other : mBodies)
        if (other->mParentBody == &rb) other->mParentBody = nullptr;
    // Its colliders rejoin the next body up, or become static, at the next sync.
    std::vector<Collider2D*> colliders;
    // Swapped out first, so the loop runs over a list that the calls inside it cannot alter.
    colliders.swap(rb.mColliders);
    for (Collider2D* c : colliders) {
        c->mAttached = nullptr;
        // Must happen before DestroyBody, which frees the body's fixtures and would leave the
        // collider holding dangling pointers.
        DropFixtures(*c);
        MarkDirty(*c);
    }
    if (rb.mBody) {
        // Box2D destroys attached joints along with a body, without telling the HingeJoint2D, so
        // they are taken down here first.
        DestroyJointsOn(rb.mBody);
        mWorld.DestroyBody(rb.mBody);
        rb.mBody = nullptr;
    }
    mOrderDirty = true;
    mJointsDirty = true;
    rb.mPhysics = nullptr;
}

void PhysicsWorld::Register(Collider2D& c) {
    c.mPhysics = this;
    c.mNode = &c.transform();
    c.mNode->AddPhysicsNodes(1);
    c.mSerial = mNextSerial++;
    mColliders.push_back(&c);
    MarkDirty(c);
}

void PhysicsWorld::Unregister(Collider2D& c) {
    if (c.mPhysics != this) return;
    c.mNode->AddPhysicsNodes(-1);
    mColliders.erase(std::remove(mColliders.begin(), mColliders.end(), &c), mColliders.end());
    // Fixtures go while the body carrying them still exists; DropOwnBody comes after.
    DropFixtures(c);
    DropOwnBody(c);
    Detach(c);
    c.mPhysics = nullptr;
}

void PhysicsWorld::Register(HingeJoint2D& j) {
    j.mPhysics = this;
    j.mNode = &j.transform();
    mJoints.push_back(&j);
    MarkDirty(j);
}

void PhysicsWorld::Unregister(HingeJoint2D& j) {
    if (j.mPhysics != this) return;
    mJoints.erase(std::remove(mJoints.begin(), mJoints.end(), &j), mJoints.end());
    DestroyJoint(j);
    j.mPhysics = nullptr;
}

// The component's flag says what to update; the world's flag lets Sync skip the whole pass when
// nothing changed.
void PhysicsWorld::MarkDirty(Rigidbody2D& rb) {
    rb.mDirty = true;
    mBodiesDirty = true;
}

void PhysicsWorld::MarkDirty(Collider2D& c) {
    c.mDirty = true;
    mCollidersDirty = true;
}

void PhysicsWorld::MarkDirty(HingeJoint2D& j) {
    j.mDirty = true;
    mJointsDirty = true;
}

// ---- sync ----------------------------------------------------------------------------

void PhysicsWorld::Sync(bool poses) {
    // Returns on re-entry and during a Box2D step; the dirty flags stay set, so the work is done
    // by a later call.
    if (mSyncing || mWorld.IsLocked()) return;
    mSyncing = true;
    if (mBodiesDirty) SyncBodies();
    if (mCollidersDirty) SyncColliders();
    // With poses false, moved nodes are not picked up unless a joint is waiting. Walking the poses
    // can leave colliders dirty again, hence the second SyncColliders.
    if (poses || mJointsDirty) {  // joints are made from up-to-date poses
        SyncPoses();
        if (mCollidersDirty) SyncColliders();
    }
    if (mOrderDirty) SortBodies();
    // Comes after the colliders because mass data is derived from the finished shapes.
    if (mMassDirty) {
        mMassDirty = false;
        for (Rigidbody2D* rb : mBodies)
            if (rb->mMassDirty) ApplyMass(*rb);
    }
    if (mJointsDirty) SyncJoints();
    mSyncing = false;
}

// ---- settings ------------------------------------------------------------------------

Vec2 PhysicsWorld::gravity() const { return V2(mWorld.GetGravity()); }

void PhysicsWorld::SetGravity(Vec2 g) {
    if (!Finite(g)) return;
    mWorld.SetGravity(B2(g));
    // Sleeping bodies would otherwise stay at rest under the old gravity.
    for (Rigidbody2D* rb : mBodies)
        if (rb->mBody) rb->mBody->SetAwake(true);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
        Debug::Log("Physics: IgnoreLayerCollision needs layers 0-31");
        return;
    }
    // Both directions are kept equal. Ignoring layers 3 and 5 clears bit 5 of mask 3 (0xFFFFFFDF)
    // and bit 3 of mask 5 (0xFFFFFFF7); for a single layer the same bit is simply cleared twice.
    auto set = [&](int a, int b) {
        auto& m = mLayerMasks[static_cast<std::size_t>(a)];
        if (ignore)
            m &= ~(1u << b);
        else
            m |= 1u << b;
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Existing fixtures carry their own copy of the filter, so a changed table has to be pushed to
    // them.
    for (Collider2D* c : mColliders)
        if (!c->mFixtures.empty()) Refilter(*c);
}

// Copies values only: shapes already here are not refiltered and sleeping bodies are not woken,
// unlike in the individual setters.
void PhysicsWorld::TakeSettings(const PhysicsWorld& other) {
    mWorld.SetGravity(other.mWorld.GetGravity());
    mLayerMasks = other.mLayerMasks;
    mAutoSyncTransforms = other.mAutoSyncTransforms;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // A layer out of range counts as not ignored.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return (mLayerMasks[static_cast<std::size_t>(layerA)] & (1u << layerB)) == 0;
}

// A plain cast would be wrong: Dynamic is 0 and Static 2 here, while Box2D numbers static 0 and
// dynamic 2. Values outside the enum become dynamic.
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

}  // namespace engine::detail
