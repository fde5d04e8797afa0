#pragma once
// A trigger that releases a set of bodies when an arrow passes.

#include <vector>

#include "platform/core/Component.h"

namespace engine {
class Collider2D;
}  // namespace engine

/// Releases a set of bodies (makes them dynamic) when an arrow passes.
class MTrigger : public engine::Behaviour {
public:
    std::vector<engine::Handle<engine::GameObject>> Triggers;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    bool WantsUpdates() const override { return false; }
};
