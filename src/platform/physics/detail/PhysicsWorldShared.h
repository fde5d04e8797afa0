#pragma once
// Internal to the physics world's sources: conversions, placements and
// Box2D pair rules shared by the world's bodies, colliders, step and queries.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/detail/PhysicsWorld.h"
#include "platform/physics/detail/ShapeBuilder.h"

namespace engine::detail {

// Stands in for an endless ray (world units); the levels are a few dozen units wide.
inline constexpr float kMaxRayDistance = 10000.0f;
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;
inline constexpr float kTwoPi = 6.28318530717958647692f;

inline b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 V2(const b2Vec2& v) { return {v.x, v.y}; }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// A signature of the nodes from `node` up to `stop` (excluded; null: the
// root): their identities and change stamps. It changes whenever any of them
// is moved, turned, scaled or re-parented by code.
inline std::uint64_t ChainStamp(const Transform* node, const Transform* stop) {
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

inline int Depth(const Transform* t) {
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

inline Frame FrameOf(const Transform& t) {
    Vec3 pos = t.position();
    Vec3 r = t.right();
    Frame f;
    f.p = {pos.x, pos.y};
    f.angle = (r.x * r.x + r.y * r.y > 1e-12f) ? std::atan2(r.y, r.x) : 0.0f;
    f.ok = std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(f.angle);
    return f;
}

// The node's full 2D transform relative to a frame.
inline Placement PlacementOf(const Transform& node, const Frame& f) {
    Affine m = node.localToWorldMatrix();
    float cs = std::cos(f.angle), sn = std::sin(f.angle);
    auto inv = [&](float x, float y) { return b2Vec2{cs * x + sn * y, -sn * x + cs * y}; };
    b2Vec2 c0 = inv(m.m[0][0], m.m[0][1]);
    b2Vec2 c1 = inv(m.m[1][0], m.m[1][1]);
    b2Vec2 t = inv(m.t.x - f.p.x, m.t.y - f.p.y);
    return {c0.x, c0.y, c1.x, c1.y, t.x, t.y};
}

inline void Store(const Placement& p, float (&out)[6]) {
    out[0] = p.a;
    out[1] = p.b;
    out[2] = p.c;
    out[3] = p.d;
    out[4] = p.tx;
    out[5] = p.ty;
}

inline bool Near(const Placement& p, const float (&q)[6]) {
    const float v[6] = {p.a, p.b, p.c, p.d, p.tx, p.ty};
    for (int i = 0; i < 6; ++i)
        if (!(std::fabs(v[i] - q[i]) <= 1e-5f * std::max(1.0f, std::fabs(q[i])))) return false;
    return true;
}

// The shapes of a collider, placed in body space.
inline void MakeShapes(const Collider2D& c, const Placement& p, std::vector<ShapeDesc>& out) {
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
inline b2Vec2 WorldCentre(const b2Fixture* f) {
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
inline bool ShouldTouch(const b2Fixture* f, const b2Fixture* g) {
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

inline bool Touching(b2Fixture* f, const b2Fixture* g) {
    for (b2ContactEdge* ce = f->GetBody()->GetContactList(); ce; ce = ce->next) {
        const b2Contact* c = ce->contact;
        if ((c->GetFixtureA() == f && c->GetFixtureB() == g) || (c->GetFixtureA() == g && c->GetFixtureB() == f))
            return c->IsTouching();
    }
    return false;
}

}  // namespace engine::detail
