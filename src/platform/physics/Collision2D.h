#pragma once
// What a collision hook receives (OnCollisionEnter2D / OnCollisionExit2D).

#include "platform/core/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

/// One point of a contact manifold.
struct ContactPoint2D {
    /// World position (world units).
    Vec2 point;
    /// Unit normal pointing from the other collider toward the receiving one
    /// (the direction the receiver is pushed).
    Vec2 normal;
    /// Signed distance between the shapes at the point (negative: overlapping).
    float separation = 0.0f;
};

/// A collision as seen from the receiving side. Built for each delivery; the
/// pointers are valid during the hook only (an object destroyed by an earlier
/// hook of the same step is never passed).
struct Collision2D {
    /// The other collider.
    Collider2D* collider = nullptr;
    /// The other collider's body (null when it has no Rigidbody2D).
    Rigidbody2D* rigidbody = nullptr;
    /// The other object: the one holding the other collider's Rigidbody2D, or
    /// the other collider's own object when it has none.
    GameObject* gameObject = nullptr;
    /// `gameObject`'s node.
    Transform* transform = nullptr;
    /// The receiving side's own collider and body.
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    /// The other body's velocity minus the receiver's when the contact began
    /// (world units per second); current velocities for an exit.
    Vec2 relativeVelocity;
    /// Contact normal of the manifold (as in ContactPoint2D); zero for an exit.
    Vec2 normal;
    /// Manifold points when the contact began: 1 or 2 for an enter, 0 for an exit.
    int contactCount = 0;
    ContactPoint2D contacts[2];

    const ContactPoint2D& GetContact(int index) const { return contacts[index < 0 ? 0 : (index > 1 ? 1 : index)]; }
};

}  // namespace engine
