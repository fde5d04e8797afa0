#pragma once
// A placeholder for an attribution SDK: an empty component.

#include "platform/core/Component.h"

class TenjinSDK : public engine::Behaviour {
public:
    bool WantsUpdates() const override { return false; }
};
