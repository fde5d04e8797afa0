#pragma once
// Keeps its scene object (and so the object's root) alive across scene loads.

#include "platform/core/Component.h"

class DontDestroy : public engine::Behaviour {
public:
    /// Marks the object to survive scene loads as soon as it wakes, so an
    /// object made in the same frame as a scene switch is already safe.
    void Awake() override;
    /// The per-frame hook does nothing.
    bool WantsUpdates() const override { return false; }
};
