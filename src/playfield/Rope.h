#pragma once
// A rope built at start-up from segment templates joined by hinge joints,
// hanging from StartPos and holding EndPos; an arrow through a segment cuts it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace engine {
class Rigidbody2D;
class Material;
class Collider2D;
struct Collision2D;
}  // namespace engine

class Rope : public engine::Behaviour {
public:
    engine::Handle<engine::GameObject> StartPos;
    engine::Handle<engine::GameObject> EndPos;
    bool IsTrigger = true;
    bool IsFall = false;
    bool IsKinematic = false;
    float Rate = 0.3f;  ///< segment spacing, world units
    std::vector<engine::Handle<engine::GameObject>> ropes;

    void Start() override;
    bool WantsUpdates() const override { return false; }
    void ClearAll();
    void CreateRope();
    /// An arrow passed through `rope` (one of the segments).
    void OncollisionRope(engine::Transform& rope);
};

/// Launches its target when a stone lands on it (once).
class Seesaw : public engine::Behaviour {
public:
    engine::Handle<engine::GameObject> target;
    engine::Vec3 direction;
    engine::Handle<engine::Rigidbody2D> mRig;
    bool mIsTrigger = false;

    void Start() override;
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
    bool WantsUpdates() const override { return false; }

private:
    engine::Routine SetVelocity();
};

/// Releases a set of bodies (makes them dynamic) when an arrow passes.
class MTrigger : public engine::Behaviour {
public:
    std::vector<engine::Handle<engine::GameObject>> Triggers;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    bool WantsUpdates() const override { return false; }
};

/// Scrolls the own mesh's texture diagonally.
class SetMatOffset : public engine::Behaviour {
public:
    float time = 0.05f;  ///< texture units per second on each axis
    void Start() override;
    void Update() override;

private:
    engine::Material* mat = nullptr;
};

/// A marker on rope knots; reacts to nothing.
class Jiedian : public engine::Behaviour {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    bool WantsUpdates() const override { return false; }
};

void RegisterPropComponents();
