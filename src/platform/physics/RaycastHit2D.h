#pragma once
// The answer of a 2D ray cast.

#include "platform/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

/// One collider hit by a ray. The pointers are valid until the objects are
/// destroyed: read them at once, never keep them across frames.
struct RaycastHit2D {
    bool hit = false;
    /// Where the ray met the collider (world units); the ray's origin when it started inside.
    Vec2 point;
    /// The surface normal there (unit length); the ray's reversed direction
    /// when the ray started inside the collider; zero without a hit.
    Vec2 normal;
    /// Distance from the origin along the ray (world units); 0 when it started inside.
    float distance = 0.0f;
    /// `distance` as a fraction of the cast's maximum distance.
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
    /// The body the collider belongs to; null for a collider with no Rigidbody2D.
    Rigidbody2D* rigidbody = nullptr;
    /// The node of the collider's body: the Rigidbody2D's node, or the
    /// collider's own node when it has no Rigidbody2D.
    Transform* transform = nullptr;

    explicit operator bool() const { return hit; }
};

}  // namespace engine
