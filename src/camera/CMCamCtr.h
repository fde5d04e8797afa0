#pragma once
// The marker on the game's camera.

#include "platform/core/Component.h"

/// A marker for the game's camera; no fields and no behaviour.
class CMCamCtr : public engine::Behaviour {
public:
    bool WantsUpdates() const override { return false; }
};
