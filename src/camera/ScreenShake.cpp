/*
 * Adds a fading sine offset to the camera position in LateUpdate and subtracts the same stored
 * offset in Update or on disable, so offsets do not pile up from frame to frame.
 */
#include "camera/ScreenShake.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

using namespace engine;

void ScreenShake::Kick(float strength, float seconds) {
    if (!(strength > 0.0f) || !(seconds > 0.0f)) return;
    // What is left of the running shake, taken linearly: strength 0.4 halfway through counts as
    // 0.2, so a kick of 0.3 replaces it and one of 0.2 is ignored.
    const float now = mDuration > 0.0f ? mStrength * (mLeft / mDuration) : 0.0f;
    if (now >= strength) return;
    mStrength = strength;
    mDuration = mLeft = seconds;
}

void ScreenShake::Remove() {
    if (mOffset.x != 0.0f || mOffset.y != 0.0f) transform().SetPosition(transform().position() - mOffset);
    mOffset = {};
}

void ScreenShake::Update() { Remove(); }

void ScreenShake::LateUpdate() {
    if (mLeft <= 0.0f) return;
    const float dt = Time::deltaTime();
    mLeft = std::max(0.0f, mLeft - dt);
    mPhase += dt;
    // Two detuned swings per axis: irregular enough to read as a jolt, and
    // the same in every run (no random draw).
    const float fade = mDuration > 0.0f ? (mLeft / mDuration) * (mLeft / mDuration) : 0.0f;
    const float a = mStrength * fade;
    mOffset = {a * (0.7f * std::sin(mPhase * 71.0f) + 0.3f * std::sin(mPhase * 113.0f)),
               a * (0.7f * std::sin(mPhase * 89.0f + 1.3f) + 0.3f * std::sin(mPhase * 131.0f)), 0.0f};
    transform().SetPosition(transform().position() + mOffset);
}

void ScreenShake::OnDisable() { Remove(); }
