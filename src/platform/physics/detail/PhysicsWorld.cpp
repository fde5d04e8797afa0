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

namespace engine::detail {

namespace {

// Stands in for an endless ray (world units); the levels are a few dozen units wide.
constexpr float kMaxRayDistance = 10000.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kTwoPi = 6.28318530717958647692f;

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
Vec2 V2(const b2Vec2& v) { return {v.x, v.y}; }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// A signature of the nodes from `node` up to `stop` (excluded; null: the
// root): their identities and change stamps. It changes whenever any of them
// is moved, turned, scaled or re-parented by code.
std::uint64_t ChainStamp(const Transform* node, const Transform* stop) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t h = 1469598103934665603ull;
    const Transform* t = node;
    for (; t && t != stop; t = t->parent()) {
        h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t))) * kPrime;
        h = (h ^ t->changeStamp()) * kPrime;
    }
    if (t != stop) h ^= 0x9e3779b97f4a7c15ull;  // `stop` is no longer above `node`
    return h;
}

int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

// A node's rigid frame: its world origin and the angle of its x axis (scale
// is left out: the shapes carry it).
struct Frame {
    b2Vec2 p{0, 0};
    float angle = 0.0f;
    bool ok = false;
};

Frame FrameOf(const Transform& t) {
    Vec3 pos = t.position();
    Vec3 r = t.right();
    Frame f;
    f.p = {pos.x, pos.y};
    f.angle = (r.x * r.x + r.y * r.y > 1e-12f) ? std::atan2(r.y, r.x) : 0.0f;
    f.ok = std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(f.angle);
    return f;
}

// The node's full 2D transform relative to a frame.
Placement PlacementOf(const Transform& node, const Frame& f) {
    Affine m = node.localToWorldMatrix();
    float cs = std::cos(f.angle), sn = std::sin(f.angle);
    auto inv = [&](float x, float y) { return b2Vec2{cs * x + sn * y, -sn * x + cs * y}; };
    b2Vec2 c0 = inv(m.m[0][0], m.m[0][1]);
    b2Vec2 c1 = inv(m.m[1][0], m.m[1][1]);
    b2Vec2 t = inv(m.t.x - f.p.x, m.t.y - f.p.y);
    return {c0.x, c0.y, c1.x, c1.y, t.x, t.y};
}

void Store(const Placement& p, float (&out)[6]) {
    out[0] = p.a;
    out[1] = p.b;
    out[2] = p.c;
    out[3] = p.d;
    out[4] = p.tx;
    out[5] = p.ty;
}

bool Near(const Placement& p, const float (&q)[6]) {
    const float v[6] = {p.a, p.b, p.c, p.d, p.tx, p.ty};
    for (int i = 0; i < 6; ++i)
        if (!(std::fabs(v[i] - q[i]) <= 1e-5f * std::max(1.0f, std::fabs(q[i])))) return false;
    return true;
}

// The shapes of a collider, placed in body space.
void MakeShapes(const Collider2D& c, const Placement& p, std::vector<ShapeDesc>& out) {
    out.clear();
    const Vec2 off = c.offset();
    switch (c.shape()) {
        case Collider2D::Shape::Box: {
            Vec2 s = static_cast<const BoxCollider2D&>(c).size();
            float hx = std::fabs(s.x) * 0.5f, hy = std::fabs(s.y) * 0.5f;
            AddOutline({p.Apply({off.x - hx, off.y - hy}), p.Apply({off.x + hx, off.y - hy}),
                        p.Apply({off.x + hx, off.y + hy}), p.Apply({off.x - hx, off.y + hy})},
                       out);
            break;
        }
        case Collider2D::Shape::Circle: {
            float r = std::fabs(static_cast<const CircleCollider2D&>(c).radius());
            float scale = std::max(std::sqrt(p.a * p.a + p.b * p.b), std::sqrt(p.c * p.c + p.d * p.d));
            AddCircle(p.Apply(off), r * scale, out);
            break;
        }
        case Collider2D::Shape::Polygon: {
            const auto& pts = static_cast<const PolygonCollider2D&>(c).points();
            std::vector<b2Vec2> placed;
            placed.reserve(pts.size());
            for (const Vec2& v : pts) placed.push_back(p.Apply(v + off));
            AddOutline(std::move(placed), out);
            break;
        }
        case Collider2D::Shape::Edge: {
            const auto& pts = static_cast<const EdgeCollider2D&>(c).points();
            std::vector<b2Vec2> placed;
            placed.reserve(pts.size());
            for (const Vec2& v : pts) placed.push_back(p.Apply(v + off));
            AddPolyline(placed, out);
            break;
        }
    }
}

// The point a sweep follows: the shape's centre in world space.
b2Vec2 WorldCentre(const b2Fixture* f) {
    const b2Shape* s = f->GetShape();
    b2Vec2 local{0, 0};
    switch (s->GetType()) {
        case b2Shape::e_circle:
            local = static_cast<const b2CircleShape*>(s)->m_p;
            break;
        case b2Shape::e_polygon:
            local = static_cast<const b2PolygonShape*>(s)->m_centroid;
            break;
        case b2Shape::e_edge: {
            const auto* e = static_cast<const b2EdgeShape*>(s);
            local = 0.5f * (e->m_vertex1 + e->m_vertex2);
            break;
        }
        default:
            break;
    }
    return f->GetBody()->GetWorldPoint(local);
}

// Box2D's own pair rules: filters, at least one dynamic body, no joint between
// the bodies that turns their collision off.
bool ShouldTouch(const b2Fixture* f, const b2Fixture* g) {
    const b2Filter& fa = f->GetFilterData();
    const b2Filter& fb = g->GetFilterData();
    if (fa.groupIndex == fb.groupIndex && fa.groupIndex != 0) {
        if (fa.groupIndex < 0) return false;
    } else if ((fa.maskBits & fb.categoryBits) == 0 || (fa.categoryBits & fb.maskBits) == 0) {
        return false;
    }
    const b2Body* a = f->GetBody();
    const b2Body* b = g->GetBody();
    if (a->GetType() != b2_dynamicBody && b->GetType() != b2_dynamicBody) return false;
    for (const b2JointEdge* je = a->GetJointList(); je; je = je->next)
        if (je->other == b && !je->joint->GetCollideConnected()) return false;
    return true;
}

bool Touching(b2Fixture* f, const b2Fixture* g) {
    for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce; ce = ce->next) {
        const b2Contact* c = ce->contact;
        if ((c->GetFixtureA() == f && c->GetFixtureB() == g) || (c->GetFixtureA() == g && c->GetFixtureB() == f))
            return c->IsTouching();
    }
    return false;
}

}  // namespace

// ---- construction -----------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : mWorld(b2Vec2(0.0f, -9.81f)) {
    mWorld.SetContactListener(this);
    b2BodyDef def;
    def.type = b2_staticBody;
    mAnchor = mWorld.CreateBody(&def);
    mLayerMasks.fill(0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene graph is cleared before the modules go, so these lists are
    // normally empty; whatever is left forgets its Box2D objects, which the
    // b2World frees with itself.
    for (Rigidbody2D* rb : mBodies) {
        rb->mBody = nullptr;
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
    mWorld.SetContactListener(nullptr);
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    return Physics2D::Install(*e).mWorld.get();
}

// ---- registration -------------------------------------------------------------------

void PhysicsWorld::Register(Rigidbody2D& rb) {
    Transform* node = &rb.transform();
    if (mBodyByNode.count(node)) {
        Debug::Log("Physics: a second Rigidbody2D on " + rb.gameObject().path() + " is ignored");
        return;
    }
    rb.mPhysics = this;
    rb.mNode = node;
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
    mBodies.erase(std::remove(mBodies.begin(), mBodies.end(), &rb), mBodies.end());
    auto it = mBodyByNode.find(rb.mNode);
    if (it != mBodyByNode.end() && it->second == &rb) mBodyByNode.erase(it);
    for (Rigidbody2D* other : mBodies)
        if (other->mParentBody == &rb) other->mParentBody = nullptr;
    // Its colliders rejoin the next body up, or become static, at the next sync.
    std::vector<Collider2D*> colliders;
    colliders.swap(rb.mColliders);
    for (Collider2D* c : colliders) {
        c->mAttached = nullptr;
        DropFixtures(*c);
        MarkDirty(*c);
    }
    if (rb.mBody) {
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
    c.mSerial = mNextSerial++;
    mColliders.push_back(&c);
    MarkDirty(c);
}

void PhysicsWorld::Unregister(Collider2D& c) {
    if (c.mPhysics != this) return;
    mColliders.erase(std::remove(mColliders.begin(), mColliders.end(), &c), mColliders.end());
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

// ---- colliders -----------------------------------------------------------------------

b2Filter PhysicsWorld::FilterFor(int layer) const {
    if (layer < 0 || layer >= 16) layer = 0;  // Box2D has 16 category bits
    b2Filter f;
    f.categoryBits = static_cast<std::uint16_t>(1u << layer);
    f.maskBits = static_cast<std::uint16_t>(mLayerMasks[static_cast<std::size_t>(layer)] & 0xFFFFu);
    f.groupIndex = 0;
    return f;
}

void PhysicsWorld::NoteLayer(Collider2D& c, int layer) {
    if (layer >= 16 && c.mLayer != layer)
        Debug::Log("Physics: " + c.gameObject().path() + " is on layer " + std::to_string(layer) +
                   "; contacts treat layers 16-31 as layer 0");
    c.mLayer = layer;
}

void PhysicsWorld::Refilter(Collider2D& c) {
    const int layer = c.mNode->gameObject().layer();
    const b2Filter filter = FilterFor(layer);
    for (b2Fixture* f : c.mFixtures) f->SetFilterData(filter);
    NoteLayer(c, layer);
}

void PhysicsWorld::ApplyMaterial(Collider2D& c) {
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
        PurgeSwept(f);
        f->GetBody()->DestroyFixture(f);
    }
    c.mFixtures.clear();
    if (c.mAttached) c.mAttached->mMassDirty = mMassDirty = true;
}

void PhysicsWorld::DropOwnBody(Collider2D& c) {
    if (!c.mOwnBody) return;
    DropFixtures(c);
    mWorld.DestroyBody(c.mOwnBody);
    c.mOwnBody = nullptr;
}

void PhysicsWorld::Detach(Collider2D& c) {
    Rigidbody2D* rb = c.mAttached;
    if (!rb) return;
    DropFixtures(c);
    rb->mColliders.erase(std::remove(rb->mColliders.begin(), rb->mColliders.end(), &c), rb->mColliders.end());
    rb->mMassDirty = mMassDirty = true;
    c.mAttached = nullptr;
}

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
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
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
    std::vector<b2PolygonShape> polys(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const b2Shape* old = c.mFixtures[i]->GetShape();
        if (old->GetType() != shapes[i].type) return false;
        if (shapes[i].type == b2Shape::e_polygon) {
            polys[i].Set(shapes[i].v, shapes[i].count);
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
    if (target && !target->mBody) CreateBody(*target);

    if (target == c.mAttached && (target || c.mOwnBody) && !c.mFixtures.empty()) {
        // Same body: reshape, keeping the contacts where Box2D allows.
        b2Body* body = target ? target->mBody : c.mOwnBody;
        const Transform& frameNode = target ? *target->mNode : node;
        if (!target) Teleport(c.mOwnBody, node);
        Placement p = PlacementOf(node, FrameOf(frameNode));
        if (!UpdateFixturesInPlace(c, body, p)) {
            DropFixtures(c);
            BuildFixtures(c, body, p);
        }
        ApplyMaterial(c);
        Refilter(c);
        c.mChainStamp = ChainStamp(&node, target ? target->mNode : nullptr);
        return;
    }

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
    for (std::size_t i = 0; i < mColliders.size(); ++i)
        if (mColliders[i]->mDirty) UpdateCollider(*mColliders[i]);
}

void PhysicsWorld::CheckPlacement(Collider2D& c, b2Body* body, const Transform& frameNode) {
    if (c.mFixtures.empty() && !c.mActive) return;
    Placement p = PlacementOf(*c.mNode, FrameOf(frameNode));
    if (Near(p, c.mPlacement) && !c.mFixtures.empty()) return;
    if (c.mFixtures.empty() || !UpdateFixturesInPlace(c, body, p)) {
        DropFixtures(c);
        BuildFixtures(c, body, p);
    }
}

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

// ---- transforms ----------------------------------------------------------------------

void PhysicsWorld::SyncPoses() {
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
        je = je->next;
        auto* owner = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer);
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
        if (other && other->mPhysics != this) other = nullptr;
        b2Body* bodyB = self ? self->mBody : nullptr;
        // A connected body that was destroyed leaves the joint broken, not pinned to the world.
        b2Body* bodyA = other ? other->mBody : (j->mConnectedBody.Expired() ? nullptr : mAnchor);
        const bool want = j->mActive && bodyA && bodyB && bodyA != bodyB;
        if (j->mJoint && (!want || j->mDirty || j->mJointBodyA != bodyA || j->mJointBodyB != bodyB)) DestroyJoint(*j);
        j->mDirty = false;
        if (!want || j->mJoint) continue;

        const Vec3 anchorWorld = j->mNode->TransformPoint(Vec3(j->mAnchor));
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
        if (!Finite(anchorWorld.xy()) || !Finite(connectedWorld.xy())) continue;
        b2RevoluteJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.localAnchorA = bodyA->GetLocalPoint(B2(connectedWorld.xy()));
        def.localAnchorB = bodyB->GetLocalPoint(B2(anchorWorld.xy()));
        def.referenceAngle = j->mReferenceAngle;
        def.enableLimit = j->mUseLimits;
        def.lowerAngle = std::min(j->mLowerAngle, j->mUpperAngle) * kDeg2Rad;
        def.upperAngle = std::max(j->mLowerAngle, j->mUpperAngle) * kDeg2Rad;
        def.collideConnected = j->mEnableCollision;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(j);
        j->mJoint = mWorld.CreateJoint(&def);
        j->mJointBodyA = bodyA;
        j->mJointBodyB = bodyB;
    }
}

// ---- sync ----------------------------------------------------------------------------

void PhysicsWorld::Sync(bool poses) {
    if (mSyncing || mWorld.IsLocked()) return;
    mSyncing = true;
    if (mBodiesDirty) SyncBodies();
    if (mCollidersDirty) SyncColliders();
    if (poses || mJointsDirty) {  // joints are made from up-to-date poses
        SyncPoses();
        if (mCollidersDirty) SyncColliders();
    }
    if (mOrderDirty) SortBodies();
    if (mMassDirty) {
        mMassDirty = false;
        for (Rigidbody2D* rb : mBodies)
            if (rb->mMassDirty) ApplyMass(*rb);
    }
    if (mJointsDirty) SyncJoints();
    mSyncing = false;
}

// ---- the step ------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    Sync();
    BeginSweep();
    mStepEvents.clear();
    ++mStepIndex;
    mInStep = true;
    mWorld.Step(dt, kVelocityIterations, kPositionIterations);
    mInStep = false;
    // Pairs swept in the previous step had their chance to begin in Box2D now.
    mSwept.erase(std::remove_if(mSwept.begin(), mSwept.end(), [&](const SweptPair& s) { return s.step < mStepIndex; }),
                 mSwept.end());
    Sweep();
    Pull();
    for (ContactEvent::Kind kind : {ContactEvent::Kind::Trigger, ContactEvent::Kind::Enter, ContactEvent::Kind::Exit})
        for (const ContactEvent& e : mStepEvents)
            if (e.kind == kind) mQueue.push_back(e);
    mStepEvents.clear();
    Deliver();
}

void PhysicsWorld::BeginSweep() {
    mSweepStarts.clear();
    for (Rigidbody2D* rb : mBodies) {
        b2Body* b = rb->mBody;
        if (!b || !b->IsEnabled() || !b->IsAwake() || b->GetType() != b2_dynamicBody) continue;
        const bool bullet = b->IsBullet();
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (f->IsSensor() || bullet) mSweepStarts.push_back({f, WorldCentre(f)});
    }
}

void PhysicsWorld::Sweep() {
    struct Collect final : b2RayCastCallback {
        std::vector<std::pair<float, b2Fixture*>>* out = nullptr;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
            out->emplace_back(fraction, f);
            return 1.0f;
        }
    };
    for (const SweepStart& s : mSweepStarts) {
        b2Fixture* f = s.fixture;
        const b2Vec2 to = WorldCentre(f);
        if (!(b2DistanceSquared(s.centre, to) > 1e-10f)) continue;
        mRayScratch.clear();
        Collect cb;
        cb.out = &mRayScratch;
        mWorld.RayCast(&cb, s.centre, to);
        std::sort(mRayScratch.begin(), mRayScratch.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& hit : mRayScratch) {
            b2Fixture* g = hit.second;
            if (g->GetBody() == f->GetBody()) continue;
            if (!f->IsSensor() && !g->IsSensor()) continue;  // solid pairs: Box2D's own continuous collision
            if (!ShouldTouch(f, g) || Touching(f, g) || IsSwept(f, g)) continue;
            Collider2D* ca = ColliderOf(f);
            Collider2D* cb2 = ColliderOf(g);
            if (!ca || !cb2) continue;
            mSwept.push_back({f, g, mStepIndex});
            ContactEvent e;
            e.kind = ContactEvent::Kind::Trigger;
            e.a = Handle<Collider2D>(ca);
            e.b = Handle<Collider2D>(cb2);
            e.velocityA = V2(f->GetBody()->GetLinearVelocity());
            e.velocityB = V2(g->GetBody()->GetLinearVelocity());
            mStepEvents.push_back(std::move(e));
        }
    }
    mSweepStarts.clear();
}

bool PhysicsWorld::IsSwept(const b2Fixture* a, const b2Fixture* b) const {
    for (const SweptPair& s : mSwept)
        if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return true;
    return false;
}

bool PhysicsWorld::ConsumeSwept(const b2Fixture* a, const b2Fixture* b) {
    for (auto it = mSwept.begin(); it != mSwept.end(); ++it)
        if ((it->a == a && it->b == b) || (it->a == b && it->b == a)) {
            mSwept.erase(it);
            return true;
        }
    return false;
}

void PhysicsWorld::PurgeSwept(const b2Fixture* f) {
    mSwept.erase(std::remove_if(mSwept.begin(), mSwept.end(), [f](const SweptPair& s) { return s.a == f || s.b == f; }),
                 mSwept.end());
    for (SweepStart& s : mSweepStarts)
        if (s.fixture == f) s.fixture = nullptr;
    mSweepStarts.erase(std::remove_if(mSweepStarts.begin(), mSweepStarts.end(),
                                      [](const SweepStart& s) { return s.fixture == nullptr; }),
                       mSweepStarts.end());
}

// ---- contacts ------------------------------------------------------------------------

void PhysicsWorld::Record(ContactEvent&& e) { (mInStep ? mStepEvents : mQueue).push_back(std::move(e)); }

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return;
    ContactEvent e;
    e.a = Handle<Collider2D>(ca);
    e.b = Handle<Collider2D>(cb);
    e.velocityA = V2(fa->GetBody()->GetLinearVelocity());
    e.velocityB = V2(fb->GetBody()->GetLinearVelocity());
    if (fa->IsSensor() || fb->IsSensor()) {
        if (ConsumeSwept(fa, fb)) return;  // the sweep reported this overlap a step early
        e.kind = ContactEvent::Kind::Trigger;
    } else {
        e.kind = ContactEvent::Kind::Enter;
        mSolidTouching.insert(contact);
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        e.normal = V2(wm.normal);
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[i] = V2(wm.points[i]);
            e.separations[i] = wm.separations[i];
        }
    }
    Record(std::move(e));
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    if (mSolidTouching.erase(contact) == 0) return;  // a trigger, or a contact that began as one
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return;
    ContactEvent e;
    e.kind = ContactEvent::Kind::Exit;
    e.a = Handle<Collider2D>(ca);
    e.b = Handle<Collider2D>(cb);
    e.velocityA = V2(fa->GetBody()->GetLinearVelocity());
    e.velocityB = V2(fb->GetBody()->GetLinearVelocity());
    Record(std::move(e));
}

void PhysicsWorld::Deliver() {
    // Handlers may end more contacts (destroying, disabling, changing types):
    // those are appended and delivered in the same pass.
    for (std::size_t i = 0; i < mQueue.size(); ++i) {
        const ContactEvent e = mQueue[i];
        DeliverSide(e, true);
        DeliverSide(e, false);
    }
    mQueue.clear();
}

void PhysicsWorld::DeliverSide(const ContactEvent& e, bool toA) {
    const Handle<Collider2D>& selfH = toA ? e.a : e.b;
    const Handle<Collider2D>& otherH = toA ? e.b : e.a;
    Collider2D* self = selfH.Get();
    if (!self || !otherH) return;

    Handle<GameObject> recipients[2];
    recipients[0] = &self->gameObject();
    if (self->mAttached && &self->mAttached->gameObject() != &self->gameObject())
        recipients[1] = &self->mAttached->gameObject();

    std::vector<Handle<Component>> components;
    for (Handle<GameObject>& target : recipients) {
        GameObject* o = target.Get();
        if (!o) continue;
        components.clear();
        for (const auto& c : o->components()) components.emplace_back(c.get());
        for (Handle<Component>& hc : components) {
            // Anything may have been destroyed by the previous hook.
            if (!target || !selfH || !otherH) break;
            if (target->destroyPending() || !target->activeInHierarchy()) break;
            Component* c = hc.Get();
            if (!c) continue;
            Collider2D* other = otherH.Get();
            if (e.kind == ContactEvent::Kind::Trigger) {
                c->OnTriggerEnter2D(*other);
                continue;
            }
            Collision2D col;
            col.collider = other;
            col.rigidbody = other->mAttached;
            col.gameObject = col.rigidbody ? &col.rigidbody->gameObject() : &other->gameObject();
            col.transform = &col.gameObject->transform();
            col.otherCollider = selfH.Get();
            col.otherRigidbody = col.otherCollider->mAttached;
            col.relativeVelocity = toA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            col.normal = toA ? -e.normal : e.normal;
            col.contactCount = e.pointCount;
            for (int i = 0; i < e.pointCount; ++i) col.contacts[i] = {e.points[i], col.normal, e.separations[i]};
            if (e.kind == ContactEvent::Kind::Enter)
                c->OnCollisionEnter2D(col);
            else
                c->OnCollisionExit2D(col);
        }
    }
}

// ---- queries -------------------------------------------------------------------------

bool PhysicsWorld::Accepts(const b2Fixture* f, int layerMask) const {
    const Collider2D* c = ColliderOf(f);
    if (!c) return false;
    const int layer = c->mNode->gameObject().layer();
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(layerMask) >> layer) & 1u) != 0;
}

RaycastHit2D PhysicsWorld::MakeHit(Collider2D& c, b2Vec2 point, b2Vec2 normal, float distance,
                                   float maxDistance) const {
    RaycastHit2D h;
    h.hit = true;
    h.point = V2(point);
    h.normal = V2(normal);
    h.distance = distance;
    h.fraction = maxDistance > 0.0f ? distance / maxDistance : 0.0f;
    h.collider = &c;
    h.rigidbody = c.mAttached;
    h.transform = c.mAttached ? c.mAttached->mNode : c.mNode;
    return h;
}

Collider2D* PhysicsWorld::ContainingCollider(b2Vec2 p, int layerMask, std::vector<RaycastHit2D>* all) {
    struct Query final : b2QueryCallback {
        const PhysicsWorld* world = nullptr;
        b2Vec2 p{0, 0};
        int mask = 0;
        Collider2D* oldest = nullptr;
        std::vector<RaycastHit2D>* all = nullptr;
        std::size_t from = 0;
        bool ReportFixture(b2Fixture* f) override {
            if (!world->Accepts(f, mask) || !f->TestPoint(p)) return true;
            Collider2D* c = ColliderOf(f);
            if (!oldest || c->mSerial < oldest->mSerial) oldest = c;
            if (all) {
                for (std::size_t i = from; i < all->size(); ++i)
                    if ((*all)[i].collider == c) return true;
                all->push_back(world->MakeHit(*c, p, b2Vec2(0, 0), 0.0f, 0.0f));
            }
            return true;
        }
    };
    Query q;
    q.world = this;
    q.p = p;
    q.mask = layerMask;
    q.all = all;
    q.from = all ? all->size() : 0;
    b2AABB box;
    box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
    mWorld.QueryAABB(&q, box);
    return q.oldest;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    SyncForQuery();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) return {};
    const float maxD = std::clamp(distance, 0.0f, kMaxRayDistance);
    const Vec2 d = direction.Normalized();
    if (Collider2D* inside = ContainingCollider(B2(origin), layerMask, nullptr))
        return MakeHit(*inside, B2(origin), B2(-d), 0.0f, maxD);
    if (d.SqrMagnitude() == 0.0f || maxD <= 1e-6f) return {};

    struct Closest final : b2RayCastCallback {
        const PhysicsWorld* world = nullptr;
        int mask = 0;
        b2Fixture* fixture = nullptr;
        b2Vec2 point{0, 0}, normal{0, 0};
        float fraction = 1.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            if (!world->Accepts(f, mask)) return -1.0f;
            fixture = f;
            point = p;
            normal = n;
            fraction = fr;
            return fr;
        }
    };
    Closest cb;
    cb.world = this;
    cb.mask = layerMask;
    const b2Vec2 p1 = B2(origin);
    mWorld.RayCast(&cb, p1, p1 + maxD * B2(d));
    if (!cb.fixture) return {};
    return MakeHit(*ColliderOf(cb.fixture), cb.point, cb.normal, cb.fraction * maxD, maxD);
}

int PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask,
                             std::vector<RaycastHit2D>& out) {
    out.clear();
    SyncForQuery();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) return 0;
    const float maxD = std::clamp(distance, 0.0f, kMaxRayDistance);
    const Vec2 d = direction.Normalized();
    const std::size_t insideFrom = out.size();
    ContainingCollider(B2(origin), layerMask, &out);
    for (std::size_t i = insideFrom; i < out.size(); ++i) {
        out[i].normal = -d;
        out[i].fraction = 0.0f;
    }
    if (d.SqrMagnitude() > 0.0f && maxD > 1e-6f) {
        struct All final : b2RayCastCallback {
            const PhysicsWorld* world = nullptr;
            int mask = 0;
            float maxD = 0.0f;
            std::vector<RaycastHit2D>* out = nullptr;
            float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
                if (!world->Accepts(f, mask)) return -1.0f;
                out->push_back(world->MakeHit(*ColliderOf(f), p, n, fr * maxD, maxD));
                return 1.0f;
            }
        };
        All cb;
        cb.world = this;
        cb.mask = layerMask;
        cb.maxD = maxD;
        cb.out = &out;
        const b2Vec2 p1 = B2(origin);
        mWorld.RayCast(&cb, p1, p1 + maxD * B2(d));
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->mSerial < y.collider->mSerial;
    });
    // One hit per collider (a concave polygon or an edge has several shapes): the nearest.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool seen = false;
        for (std::size_t k = 0; k < kept && !seen; ++k) seen = out[k].collider == out[i].collider;
        if (!seen) out[kept++] = out[i];
    }
    out.resize(kept);
    return static_cast<int>(kept);
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, int layerMask) {
    SyncForQuery();
    if (!Finite(point)) return nullptr;
    return ContainingCollider(B2(point), layerMask, nullptr);
}

// ---- settings ------------------------------------------------------------------------

Vec2 PhysicsWorld::gravity() const { return V2(mWorld.GetGravity()); }

void PhysicsWorld::SetGravity(Vec2 g) {
    if (!Finite(g)) return;
    mWorld.SetGravity(B2(g));
    for (Rigidbody2D* rb : mBodies)
        if (rb->mBody) rb->mBody->SetAwake(true);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) {
        Debug::Log("Physics: IgnoreLayerCollision needs layers 0-31");
        return;
    }
    auto set = [&](int a, int b) {
        auto& m = mLayerMasks[static_cast<std::size_t>(a)];
        if (ignore)
            m &= ~(1u << b);
        else
            m |= 1u << b;
    };
    set(layerA, layerB);
    set(layerB, layerA);
    for (Collider2D* c : mColliders)
        if (!c->mFixtures.empty()) Refilter(*c);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return false;
    return (mLayerMasks[static_cast<std::size_t>(layerA)] & (1u << layerB)) == 0;
}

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
