/*
 * Turns pointer events, which may arrive at any moment between frames, into input that stays
 * steady for a whole frame. Events update the position and raise pending flags; BeginFrame then
 * publishes the flags and measures the motion. One finger is tracked at a time, with -1 for none,
 * so finger numbers must be 0 or more.
 */
#include "platform/core/Input.h"

#include <cstring>

#include "platform/core/Engine.h"

namespace engine {

void InputState::PointerDown(Vec2 pixels, int finger) {
    if (mFinger >= 0) {
        // Another finger is already down: with one finger only, ignore it.
        if (!mMultiTouch || finger != mFinger) return;
    }
    mFinger = finger;
    mPosition = pixels;
    // A repeated down of the held finger moves the position but starts no new press.
    if (!mHeld) {
        mPendingDown = true;
        mPressPosition = pixels;
    }
    mHeld = true;
}

void InputState::PointerMove(Vec2 pixels, int finger) {
    // With no finger down, moves from any source are accepted, as when a mouse hovers.
    if (mFinger >= 0 && finger != mFinger) return;
    mPosition = pixels;
}

void InputState::PointerUp(int finger) {
    if (mFinger < 0 || finger != mFinger) return;
    mFinger = -1;
    if (mHeld) mPendingUp = true;
    mHeld = false;
}

void InputState::BeginFrame() {
    // A tap that starts and ends between two frames sets both flags in the same frame, so it is
    // not lost.
    mDownThisFrame = mPendingDown;
    mUpThisFrame = mPendingUp;
    mPendingDown = mPendingUp = false;
    // Several moves add up: from (100, 200) to (130, 190) gives (30, -10).
    mMotion = mPosition - mLastFramePosition;
    mLastFramePosition = mPosition;
}

float InputState::GetAxis(const char* name) const {
    if (std::strcmp(name, "Mouse X") == 0) return mMotion.x * kAxisSensitivity;
    if (std::strcmp(name, "Mouse Y") == 0) return mMotion.y * kAxisSensitivity;
    // Names must match exactly, case included; others read as no motion.
    return 0.0f;
}

static InputState* Cur() {
    Engine* e = Engine::Current();
    return e ? &e->GetInput() : nullptr;
}

Vec3 Input::mousePosition() { return Cur() ? Cur()->mousePosition() : Vec3{}; }
Vec3 Input::pressPosition() { return Cur() ? Cur()->pressPosition() : Vec3{}; }
bool Input::GetMouseButton(int b) { return Cur() && Cur()->GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return Cur() && Cur()->GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return Cur() && Cur()->GetMouseButtonUp(b); }
float Input::GetAxis(const char* name) { return Cur() ? Cur()->GetAxis(name) : 0.0f; }
void Input::SetMultiTouchEnabled(bool on) {
    if (InputState* s = Cur()) s->SetMultiTouchEnabled(on);
}

}  // namespace engine
