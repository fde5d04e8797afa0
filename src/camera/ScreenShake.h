#pragma once
// A shake of the camera it sits on: an offset that swings quickly and dies
// away, put on after everything else has placed the camera and taken off
// again at the start of the next frame, so nothing else sees it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class ScreenShake : public engine::Behaviour {
public:
    /// Starts a shake of up to `strength` world units over `seconds`; a
    /// stronger one under way is kept.
    void Kick(float strength, float seconds);
    /// Offset applied this frame (world units).
    engine::Vec3 offset() const { return mOffset; }
    bool shaking() const { return mLeft > 0.0f; }

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Remove();

    float mStrength = 0.0f;
    float mDuration = 0.0f;
    float mLeft = 0.0f;
    float mPhase = 0.0f;
    engine::Vec3 mOffset;
};
