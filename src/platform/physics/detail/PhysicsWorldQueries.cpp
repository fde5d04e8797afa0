/*
 * Answers point and ray queries against the fixtures and reports colliders or RaycastHit2D
 * records. Each query first calls SyncForQuery, so pending changes are seen, and then turns away
 * non-finite input. Box2D's ray cast does not report a shape that the ray starts inside, so both
 * ray queries ask ContainingCollider about the origin separately. Accepts applies the layer mask
 * to every candidate.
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

// ---- queries -------------------------------------------------------------------------

bool PhysicsWorld::Accepts(const b2Fixture* f, int layerMask) const {
    const Collider2D* c = ColliderOf(f);
    if (!c) return false;
    const int layer = c->mNode->gameObject().layer();
    // Queries use the node's real layer out of 32, unlike contacts: a collider on layer 20
    // collides as layer 0 but is found here by bit 20.
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(layerMask) >> layer) & 1u) != 0;
}

RaycastHit2D PhysicsWorld::MakeHit(Collider2D& c, b2Vec2 point, b2Vec2 normal, float distance,
                                   float maxDistance) const {
    RaycastHit2D h;
    h.hit = true;
    h.point = V2(point);
    h.normal = V2(normal);
    h.distance = distance;
    // Callers pass a maxDistance of 0 for point tests, which must not divide by zero.
    h.fraction = maxDistance > 0.0f ? distance / maxDistance : 0.0f;
    h.collider = &c;
    h.rigidbody = c.mAttached;
    // For an attached collider this is the rigid body's node, which may be a parent of the
    // collider's own.
    h.transform = c.mAttached ? c.mAttached->mNode : c.mNode;
    return h;
}

// Returns the collider with the lowest mSerial among those containing the point, so the answer
// does not depend on the order in which Box2D visits fixtures. If `all` is given, one hit per
// collider is appended to it as well.
Collider2D* PhysicsWorld::ContainingCollider(b2Vec2 p, int layerMask, std::vector<RaycastHit2D>* all) {
    struct Query final : b2QueryCallback {
        const PhysicsWorld* world = nullptr;
        b2Vec2 p{0, 0};
        int mask = 0;
        Collider2D* oldest = nullptr;
        std::vector<RaycastHit2D>* all = nullptr;
        std::size_t from = 0;
        bool ReportFixture(b2Fixture* f) override {
            // The box query only yields candidates whose bounds are near; TestPoint decides.
            // Returning true keeps the query going.
            if (!world->Accepts(f, mask) || !f->TestPoint(p)) return true;
            Collider2D* c = ColliderOf(f);
            if (!oldest || c->mSerial < oldest->mSerial) oldest = c;
            if (all) {
                // Several fixtures can belong to one collider. Only entries added by this query
                // are searched, from `from` onwards.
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
    // The query needs a box, so the point gets a small margin; the exact test above keeps the
    // margin out of the result.
    box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
    mWorld.QueryAABB(&q, box);
    return q.oldest;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    SyncForQuery();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) return {};
    // An infinite distance is allowed and becomes kMaxRayDistance. NaN had to be refused above
    // because clamp would let it through.
    const float maxD = std::clamp(distance, 0.0f, kMaxRayDistance);
    const Vec2 d = direction.Normalized();
    // Checked before the length test, so even a ray with no direction or length reports a collider
    // around its origin.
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
            // -1 tells Box2D to skip this fixture and carry on with the ray unchanged.
            if (!world->Accepts(f, mask)) return -1.0f;
            fixture = f;
            point = p;
            normal = n;
            fraction = fr;
            // Returning the fraction shortens the ray to this hit, so later reports can only be as
            // near or nearer. After a hit at 0.6, one at 0.4 replaces it, and the last one stored
            // is the closest.
            return fr;
        }
    };
    Closest cb;
    cb.world = this;
    cb.mask = layerMask;
    const b2Vec2 p1 = B2(origin);
    mWorld.RayCast(&cb, p1, p1 + maxD * B2(d));
    if (!cb.fixture) return {};
    // The fraction is of the clamped length: 0.25 on a ray of 20 gives a distance of 5.
    return MakeHit(*ColliderOf(cb.fixture), cb.point, cb.normal, cb.fraction * maxD, maxD);
}

int PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask,
                             std::vector<RaycastHit2D>& out) {
    // Cleared before any early return, so a refused query leaves no old hits behind.
    out.clear();
    SyncForQuery();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) return 0;
    const float maxD = std::clamp(distance, 0.0f, kMaxRayDistance);
    const Vec2 d = direction.Normalized();
    const std::size_t insideFrom = out.size();
    ContainingCollider(B2(origin), layerMask, &out);
    // ContainingCollider leaves the normal at zero; these hits get one facing against the ray, as
    // in Raycast.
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
                // 1 keeps the ray at full length, so hits behind this one are reported too.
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
    // The filter below keeps a collider's first entry, so the nearest must come first. Ties go to
    // the lower mSerial, which keeps the order between colliders stable.
    std::sort(out.begin(), out.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->mSerial < y.collider->mSerial;
    });
    // One hit per collider (a concave polygon or an edge has several shapes): the nearest.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        bool seen = false;
        for (std::size_t k = 0; k < kept && !seen; ++k) seen = out[k].collider == out[i].collider;
        // Compacts in place: kept never exceeds i, so no unread entry is overwritten.
        if (!seen) out[kept++] = out[i];
    }
    out.resize(kept);
    return static_cast<int>(kept);
}

// Where colliders overlap, the one with the lowest mSerial is returned; null means none or a
// non-finite point.
Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, int layerMask) {
    SyncForQuery();
    if (!Finite(point)) return nullptr;
    return ContainingCollider(B2(point), layerMask, nullptr);
}

}  // namespace engine::detail
