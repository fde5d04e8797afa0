#pragma once
// A seesaw that launches its target when a stone lands on it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace engine {
class Rigidbody2D;
struct Collision2D;
}  // namespace engine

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
