/*
 * Maintains the Box2D revolute joint behind each HingeJoint2D. SyncJoints works out which two
 * bodies a hinge should link, destroys a joint that no longer fits and creates its replacement
 * from the nodes' current transforms. Bodies have to exist by then, since a hinge whose body is
 * null gets no joint.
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

// ---- joints --------------------------------------------------------------------------

void PhysicsWorld::DestroyJoint(HingeJoint2D& j) {
    if (j.mJoint) mWorld.DestroyJoint(j.mJoint);
    j.mJoint = nullptr;
    j.mJointBodyA = nullptr;
    j.mJointBodyB = nullptr;
}

void PhysicsWorld::DestroyJointsOn(b2Body* body) {
    for (b2JointEdge* je = body->GetJointList(); je;) {
        b2Joint* joint = je->joint;
        // The edge is stored inside the joint, so the next one is read before the joint is
        // destroyed.
        je = je->next;
        auto* owner = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer);
        // Going through the owner also clears its cached pointers, so SyncJoints sees that the
        // joint is gone.
        if (owner) {
            DestroyJoint(*owner);
        } else {
            mWorld.DestroyJoint(joint);
        }
    }
}

void PhysicsWorld::SyncJoints() {
    mJointsDirty = false;
    for (HingeJoint2D* j : mJoints) {
        auto own = mBodyByNode.find(j->mNode);
        Rigidbody2D* self = own == mBodyByNode.end() ? nullptr : own->second;
        Rigidbody2D* other = j->mConnectedBody.Get();
        // A joint cannot span two Box2D worlds, so a body from another one counts as no connection
        // and mAnchor is used.
        if (other && other->mPhysics != this) other = nullptr;
        b2Body* bodyB = self ? self->mBody : nullptr;
        // A connected body that was destroyed leaves the joint broken, not pinned to the world.
        b2Body* bodyA = other ? other->mBody : (j->mConnectedBody.Expired() ? nullptr : mAnchor);
        // Box2D requires two different bodies, which rules out a hinge connected to its own body.
        const bool want = j->mActive && bodyA && bodyB && bodyA != bodyB;
        if (j->mJoint && (!want || j->mDirty || j->mJointBodyA != bodyA || j->mJointBodyB != bodyB)) DestroyJoint(*j);
        j->mDirty = false;
        if (!want || j->mJoint) continue;

        const Vec3 anchorWorld = j->mNode->TransformPoint(Vec3(j->mAnchor));
        // Done once per connection. A joint rebuilt after a settings change keeps its rest angle,
        // so limits are still measured from the original pose. With B at 0.5 rad and A at 0.2, the
        // reference is 0.3 and the joint angle starts at 0.
        if (!j->ConfiguredForCurrent()) {
            // The connection is made now: fix the connected anchor and the rest angle.
            if (j->mAutoConfigure)
                j->mConnectedAnchor = other ? other->mNode->InverseTransformPoint(anchorWorld).xy() : anchorWorld.xy();
            j->mReferenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
            j->mConfigured = true;
            j->mConfiguredFor = other;
            j->mConfiguredForWorld = other == nullptr;
        }
        const Vec3 connectedWorld =
            other ? other->mNode->TransformPoint(Vec3(j->mConnectedAnchor)) : Vec3(j->mConnectedAnchor);
        // No joint is made from non-finite anchors; mJoint stays null, so a later run tries again.
        if (!Finite(anchorWorld.xy()) || !Finite(connectedWorld.xy())) continue;
        b2RevoluteJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = bodyA->GetLocalPoint(B2(connectedWorld.xy()));
        def.localAnchorB = bodyB->GetLocalPoint(B2(anchorWorld.xy()));
        def.referenceAngle = j->mReferenceAngle;
        def.enableLimit = j->mUseLimits;
        // Limits may be given in either order: 45 and -30 become -30 to 45 degrees, about -0.52 to
        // 0.79 rad.
        def.lowerAngle = std::min(j->mLowerAngle, j->mUpperAngle) * kDeg2Rad;
        def.upperAngle = std::max(j->mLowerAngle, j->mUpperAngle) * kDeg2Rad;
        def.collideConnected = j->mEnableCollision;
        // DestroyJointsOn finds the owning component through this pointer.
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(j);
        j->mJoint = mWorld.CreateJoint(&def);
        j->mJointBodyA = bodyA;
        j->mJointBodyB = bodyB;
    }
}

}  // namespace engine::detail
