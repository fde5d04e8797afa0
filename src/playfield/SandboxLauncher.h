#pragma once
// The physics testbed's archer: shoots an arrow every `interval` seconds,
// sweeping its aim across a fan, so props can be watched and tuned.

#include "platform/core/Component.h"

class SandboxLauncher : public engine::Behaviour {
public:
    float interval = 0.8f;                      ///< seconds between arrows
    float speed = 14.0f;                        ///< world units per second
    float fromAngle = -10.0f, toAngle = 50.0f;  ///< degrees
    int steps = 7;

    void Update() override;

private:
    float mTimer = 0.3f;
    int mShot = 0;
};
