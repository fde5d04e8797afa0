/*
 * Keeps each collider's Box2D fixtures matched to its node. UpdateCollider chooses the body,
 * either that of the Rigidbody2D found by FindBody or a static body owned by the collider, and
 * places the shapes relative to that body's frame. While the body stays the same, new shapes are
 * written into the existing fixtures if possible, since rebuilding ends their contacts.
 * SyncColliders works through the dirty flags, while CheckPlacement compares a node with the
 * placement stored at the last build. Fixture changes on an attached collider also flag its
 * Rigidbody2D's mass as stale.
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

// ---- colliders -----------------------------------------------------------------------

b2Filter PhysicsWorld::FilterFor(int layer) const {
    if (layer < 0 || layer >= 16) layer = 0;  // Box2D has 16 category bits
    b2Filter f;
    f.categoryBits = static_cast<std::uint16_t>(1u << layer);
    // Only the low 16 mask bits are kept, so bits for layers 16-31 have no effect here. Layer 3
    // gets category 8, while layer 20 has become 0 above and gets category 1 and layer 0's mask.
    f.maskBits = static_cast<std::uint16_t>(mLayerMasks[static_cast<std::size_t>(layer)] & 0xFFFFu);
    f.groupIndex = 0;
    return f;
}

// Compares before storing, so the message appears when a collider's layer changes to a high one
// and not again on each refilter.
void PhysicsWorld::NoteLayer(Collider2D& c, int layer) {
    if (layer >= 16 && c.mLayer != layer)
        Debug::Log("Physics: " + c.gameObject().path() + " is on layer " + std::to_string(layer) +
                   "; contacts treat layers 16-31 as layer 0");
    c.mLayer = layer;
}

void PhysicsWorld::Refilter(Collider2D& c) {
    const int layer = c.mNode->gameObject().layer();
    const b2Filter filter = FilterFor(layer);
    // SetFilterData also makes Box2D re-examine the fixture's existing contacts, so a layer change
    // affects pairs that already touch.
    for (b2Fixture* f : c.mFixtures) f->SetFilterData(filter);
    NoteLayer(c, layer);
}

void PhysicsWorld::ApplyMaterial(Collider2D& c) {
    // While Box2D is inside its step the change is put off: the collider is marked dirty and
    // UpdateCollider applies the values later.
    if (mWorld.IsLocked()) {
        MarkDirty(c);
        return;
    }
    for (b2Fixture* f : c.mFixtures) {
        f->SetSensor(c.mIsTrigger);
        f->SetFriction(c.mFriction);
        f->SetRestitution(c.mBounciness);
    }
}

void PhysicsWorld::RebuildCollider(Collider2D& c) { MarkDirty(c); }

void PhysicsWorld::DropFixtures(Collider2D& c) {
    if (c.mFixtures.empty()) return;
    for (b2Fixture* f : c.mFixtures) {
        // mSwept and mSweepStarts hold raw fixture pointers, so they must forget this one before
        // it is destroyed.
        PurgeSwept(f);
        // Box2D ends touching contacts here, so EndContact can queue Exit events during this call.
        f->GetBody()->DestroyFixture(f);
    }
    c.mFixtures.clear();
    if (c.mAttached) c.mAttached->mMassDirty = mMassDirty = true;
}

void PhysicsWorld::DropOwnBody(Collider2D& c) {
    if (!c.mOwnBody) return;
    // Destroying a body frees its fixtures too, so they go first; otherwise mFixtures would keep
    // dangling pointers.
    DropFixtures(c);
    mWorld.DestroyBody(c.mOwnBody);
    c.mOwnBody = nullptr;
}

void PhysicsWorld::Detach(Collider2D& c) {
    Rigidbody2D* rb = c.mAttached;
    if (!rb) return;
    // Must come before mAttached is cleared, because the fixtures belong to that body.
    DropFixtures(c);
    rb->mColliders.erase(std::remove(rb->mColliders.begin(), rb->mColliders.end(), &c), rb->mColliders.end());
    rb->mMassDirty = mMassDirty = true;
    c.mAttached = nullptr;
}

// Appends to mFixtures, so callers empty it first. The order of the shapes is the order of the
// fixtures, which UpdateFixturesInPlace relies on when it pairs them by index.
void PhysicsWorld::BuildFixtures(Collider2D& c, b2Body* body, const Placement& p) {
    std::vector<ShapeDesc> shapes;
    MakeShapes(c, p, shapes);
    const int layer = c.mNode->gameObject().layer();
    const b2Filter filter = FilterFor(layer);
    NoteLayer(c, layer);
    for (const ShapeDesc& s : shapes) {
        b2PolygonShape poly;
        b2EdgeShape edge;
        b2CircleShape circle;
        b2FixtureDef def;
        switch (s.type) {
            case b2Shape::e_polygon:
                poly.Set(s.v, s.count);
                def.shape = &poly;
                break;
            case b2Shape::e_edge:
                edge.SetTwoSided(s.v[0], s.v[1]);
                def.shape = &edge;
                break;
            default:
                circle.m_p = s.centre;
                circle.m_radius = s.radius;
                def.shape = &circle;
                break;
        }
        def.density = 1.0f;
        def.friction = c.mFriction;
        def.restitution = c.mBounciness;
        def.isSensor = c.mIsTrigger;
        def.filter = filter;
        // ColliderOf reads this pointer back, which is how contacts and queries get from a fixture
        // to its collider.
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
        // CreateFixture clones the shape, so the locals above may go out of scope.
        c.mFixtures.push_back(body->CreateFixture(&def));
    }
    Store(p, c.mPlacement);
    if (c.mAttached) c.mAttached->mMassDirty = mMassDirty = true;
}

bool PhysicsWorld::UpdateFixturesInPlace(Collider2D& c, b2Body* body, const Placement& p) {
    // Box2D lets a shape be changed in place as long as its vertex count stays;
    // the contacts then carry on (a flipped or resized collider does not end
    // and begin its contacts again).
    std::vector<ShapeDesc> shapes;
    MakeShapes(c, p, shapes);
    if (shapes.size() != c.mFixtures.size() || shapes.empty()) return false;
    // The first pass only checks and prepares. A false return therefore leaves every fixture as it
    // was, and the caller can rebuild from a consistent state.
    std::vector<b2PolygonShape> polys(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const b2Shape* old = c.mFixtures[i]->GetShape();
        if (old->GetType() != shapes[i].type) return false;
        if (shapes[i].type == b2Shape::e_polygon) {
            polys[i].Set(shapes[i].v, shapes[i].count);
            // Counts are compared after Set because it can weld close vertices and drop those not
            // on the hull, leaving fewer than were passed in.
            if (polys[i].m_count != static_cast<const b2PolygonShape*>(old)->m_count) return false;
        }
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        b2Shape* shape = c.mFixtures[i]->GetShape();
        switch (shapes[i].type) {
            case b2Shape::e_polygon:
                *static_cast<b2PolygonShape*>(shape) = polys[i];
                break;
            case b2Shape::e_edge:
                static_cast<b2EdgeShape*>(shape)->SetTwoSided(shapes[i].v[0], shapes[i].v[1]);
                break;
            default: {
                auto* circle = static_cast<b2CircleShape*>(shape);
                circle->m_p = shapes[i].centre;
                circle->m_radius = shapes[i].radius;
                break;
            }
        }
    }
    // Refresh the broad-phase boxes of the changed shapes.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    // A sleeping body would not react to its new shape, for instance when it no longer reaches the
    // ground.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    Store(p, c.mPlacement);
    if (c.mAttached) c.mAttached->mMassDirty = mMassDirty = true;
    return true;
}

void PhysicsWorld::UpdateCollider(Collider2D& c) {
    c.mDirty = false;
    if (!c.mActive) {
        DropOwnBody(c);
        Detach(c);
        DropFixtures(c);
        return;
    }
    Transform& node = *c.mNode;
    Rigidbody2D* target = FindBody(node);
    // The collider may be reached before its Rigidbody2D has a body, and fixtures need one to live
    // on.
    if (target && !target->mBody) CreateBody(*target);

    if (target == c.mAttached && (target || c.mOwnBody) && !c.mFixtures.empty()) {
        // Same body: reshape, keeping the contacts where Box2D allows.
        b2Body* body = target ? target->mBody : c.mOwnBody;
        const Transform& frameNode = target ? *target->mNode : node;
        // The own body moves first, so that the placement computed next is relative to where the
        // body now stands.
        if (!target) Teleport(c.mOwnBody, node);
        Placement p = PlacementOf(node, FrameOf(frameNode));
        if (!UpdateFixturesInPlace(c, body, p)) {
            DropFixtures(c);
            BuildFixtures(c, body, p);
        }
        // An in-place update changes geometry alone, so trigger flag, friction, bounciness and
        // layer are brought up to date separately.
        ApplyMaterial(c);
        Refilter(c);
        c.mChainStamp = ChainStamp(&node, target ? target->mNode : nullptr);
        return;
    }

    // The body changes or there were no fixtures. Old fixtures go while mAttached still names the
    // old body, so that body's mass is flagged.
    DropFixtures(c);
    b2Body* body = nullptr;
    const Transform* frameNode = nullptr;
    if (target) {
        DropOwnBody(c);
        if (c.mAttached != target) {
            Detach(c);
            c.mAttached = target;
            target->mColliders.push_back(&c);
        }
        body = target->mBody;
        frameNode = target->mNode;
    } else {
        Detach(c);
        if (!c.mOwnBody) {
            Frame f = FrameOf(node);
            // Box2D asserts that a new body's position and angle are finite, so a bad frame is
            // replaced by the origin with no rotation.
            if (!f.ok) f = Frame{};
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = f.p;
            def.angle = f.angle;
            c.mOwnBody = mWorld.CreateBody(&def);
        } else {
            Teleport(c.mOwnBody, node);
        }
        body = c.mOwnBody;
        frameNode = &node;
    }
    BuildFixtures(c, body, PlacementOf(node, FrameOf(*frameNode)));
    c.mChainStamp = ChainStamp(&node, target ? target->mNode : nullptr);
}

void PhysicsWorld::SyncColliders() {
    mCollidersDirty = false;
    // Indexing and rereading the size keeps the loop valid even if mColliders grows during an
    // update.
    for (std::size_t i = 0; i < mColliders.size(); ++i)
        if (mColliders[i]->mDirty) UpdateCollider(*mColliders[i]);
}

void PhysicsWorld::CheckPlacement(Collider2D& c, b2Body* body, const Transform& frameNode) {
    if (c.mFixtures.empty() && !c.mActive) return;
    Placement p = PlacementOf(*c.mNode, FrameOf(frameNode));
    // The tolerance is relative above 1: with a stored offset of 50, shifts up to about 0.0005 are
    // ignored. An active collider without fixtures goes on regardless, so building is tried again.
    if (Near(p, c.mPlacement) && !c.mFixtures.empty()) return;
    if (c.mFixtures.empty() || !UpdateFixturesInPlace(c, body, p)) {
        DropFixtures(c);
        BuildFixtures(c, body, p);
    }
}

// Box2D's edge shapes contain no point, so an edge collider gives false everywhere.
bool PhysicsWorld::ColliderContains(const Collider2D& c, Vec2 point) const {
    const b2Vec2 p = B2(point);
    for (const b2Fixture* f : c.mFixtures)
        if (f->TestPoint(p)) return true;
    return false;
}

int PhysicsWorld::shapeCount() const {
    int n = 0;
    for (const b2Body* b = mWorld.GetBodyList(); b; b = b->GetNext())
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

}  // namespace engine::detail
