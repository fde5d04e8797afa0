#pragma once
// 2D colliders: the shapes that collide, sense (triggers) and answer ray casts.
//
// A collider joins the body of the nearest Rigidbody2D on its own object or
// an ancestor; without one it gets a static body of its own at its node.
// Its shape is placed by its node's transform relative to the body's node,
// scale included (negative scale mirrors; a circle's radius scales by the
// larger of |x| and |y|). Contacts and query masks go by the layer of the
// collider's own object; contacts use layers 0-15 only.
//
// A trigger senses without colliding (OnTriggerEnter2D on both sides); a
// disabled collider (SetEnabled(false)) or one on an inactive object takes
// part in no contact and no query. Contacts need a dynamic body on one side.
// Setter changes apply at once; transform changes are picked up before each
// physics step and each query.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsComponent2D.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;
namespace detail {
class PhysicsWorld;
}

class Collider2D : public PhysicsComponent2D {
public:
    enum class Shape { Box, Circle, Polygon, Edge };

    ~Collider2D() override;

    Shape shape() const { return mShape; }

    bool isTrigger() const { return mIsTrigger; }
    void SetIsTrigger(bool trigger);
    /// Shift of the shape in the node's local space (world units before scale).
    Vec2 offset() const { return mOffset; }
    void SetOffset(Vec2 offset);
    /// Surface friction (default 0.4) and bounciness, 0..1 (default 0).
    float friction() const { return mFriction; }
    void SetFriction(float friction);
    float bounciness() const { return mBounciness; }
    void SetBounciness(float bounciness);

    /// The body whose shapes include this collider; null when it has no
    /// Rigidbody2D (a static body of its own) or takes part in nothing.
    Rigidbody2D* attachedRigidbody() const;
    /// Whether the world point lies inside the shape (false for edges and
    /// for a collider that takes part in nothing).
    bool OverlapPoint(Vec2 worldPoint) const;
    /// Box2D shapes held now: 0 while disabled, inactive or degenerate (a zero
    /// scale); a concave polygon gives several; an edge one per segment.
    int shapeCount() const;

protected:
    explicit Collider2D(Shape shape) : mShape(shape) {}
    /// The shape's own values changed: rebuilt at once.
    void ShapeChanged();

private:
    friend class detail::PhysicsWorld;
    void JoinWorld(detail::PhysicsWorld& world) final;
    void Changed() final;

    Shape mShape;
    bool mIsTrigger = false;
    Vec2 mOffset;
    float mFriction = 0.4f;
    float mBounciness = 0.0f;

    // Bookkeeping of the physics world (see detail/PhysicsWorld.h).
    Transform* mNode = nullptr;
    bool mDirty = false;
    Rigidbody2D* mAttached = nullptr;
    b2Body* mOwnBody = nullptr;  // the static body of a collider without Rigidbody2D
    std::vector<b2Fixture*> mFixtures;
    float mPlacement[6] = {1, 0, 0, 1, 0, 0};  // node relative to the body frame, as built
    std::uint64_t mChainStamp = 0;
    int mLayer = -1;       // the layer the fixtures' filters were made for
    unsigned mSerial = 0;  // creation order: ties in queries go to the older collider
};

/// An axis-aligned box in the node's space.
class BoxCollider2D final : public Collider2D {
public:
    BoxCollider2D() : Collider2D(Shape::Box) {}
    /// Full width and height (world units before scale; default 1 x 1).
    Vec2 size() const { return mSize; }
    void SetSize(Vec2 size);

private:
    friend class detail::PhysicsWorld;
    Vec2 mSize{1.0f, 1.0f};
};

class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D() : Collider2D(Shape::Circle) {}
    /// World units before scale (default 0.5).
    float radius() const { return mRadius; }
    void SetRadius(float radius);

private:
    friend class detail::PhysicsWorld;
    float mRadius = 0.5f;
};

/// A closed outline in the node's space, convex or not (a concave or long
/// outline is split into convex pieces). Default: the 1 x 1 square.
class PolygonCollider2D final : public Collider2D {
public:
    PolygonCollider2D();
    const std::vector<Vec2>& points() const { return mPoints; }
    void SetPoints(std::vector<Vec2> points);

private:
    friend class detail::PhysicsWorld;
    std::vector<Vec2> mPoints;
};

/// An open polyline of two-sided segments in the node's space; it has no
/// inside (point queries never find it). Default: (-0.5, 0) to (0.5, 0).
class EdgeCollider2D final : public Collider2D {
public:
    EdgeCollider2D();
    const std::vector<Vec2>& points() const { return mPoints; }
    void SetPoints(std::vector<Vec2> points);

private:
    friend class detail::PhysicsWorld;
    std::vector<Vec2> mPoints;
};

}  // namespace engine
