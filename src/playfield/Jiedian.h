#pragma once
// A marker on rope knots.

#include "platform/core/Component.h"

namespace engine {
class Collider2D;
}  // namespace engine

/// A marker on rope knots; reacts to nothing.
class Jiedian : public engine::Behaviour {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    bool WantsUpdates() const override { return false; }
};
