#pragma once
// Pointer input. Positions are screen pixels with the origin at the
// bottom-left and y upward. One finger: while multi-touch is off (the game
// switches it off) a second touch while one is down is ignored.
//
// Everything outside the game speaks screen pixels with the origin at the
// top-left (windows, scripts, the UI root): ScreenToPointer and
// PointerToScreen are the one place where the y axis turns.

#include "platform/core/Math.h"

namespace engine {

class InputState {
public:
    /// Sensitivity of the "Mouse X"/"Mouse Y" axes: axis = pixels moved × this.
    static constexpr float kAxisSensitivity = 0.1f;

    // ---- feeding (SDL events or an automation script) ----------------------
    /// A finger (or the primary button) goes down at `pixels` (origin bottom-left).
    /// `finger` tells touches apart; a second finger is ignored while one is down
    /// and multi-touch is off.
    void PointerDown(Vec2 pixels, int finger = 0);
    void PointerMove(Vec2 pixels, int finger = 0);
    void PointerUp(int finger = 0);
    /// Called by the engine at the start of each frame: turns the fed events into this frame's state.
    void BeginFrame();

    /// Screen pixels (origin top-left) to pointer pixels (origin bottom-left), and back.
    Vec2 ScreenToPointer(Vec2 screen) const { return {screen.x, mScreenHeight - screen.y}; }
    Vec2 PointerToScreen(Vec2 pointer) const { return {pointer.x, mScreenHeight - pointer.y}; }
    /// The screen's height in pixels (the engine keeps it current).
    void SetScreenHeight(float pixels) { mScreenHeight = pixels; }

    // ---- reading ------------------------------------------------------------
    Vec3 mousePosition() const { return {mPosition.x, mPosition.y, 0.0f}; }
    /// Where the current (or the last) press went down: the finger may have
    /// moved on before the frame that reports the press.
    Vec3 pressPosition() const { return {mPressPosition.x, mPressPosition.y, 0.0f}; }
    /// The pointer in screen pixels, origin top-left.
    Vec2 screenPosition() const { return PointerToScreen(mPosition); }
    /// Button 0: held now; went down this frame; came up this frame.
    bool GetMouseButton(int button) const { return button == 0 && mHeld; }
    bool GetMouseButtonDown(int button) const { return button == 0 && mDownThisFrame; }
    bool GetMouseButtonUp(int button) const { return button == 0 && mUpThisFrame; }
    /// "Mouse X" / "Mouse Y": pointer motion since the last frame × sensitivity; 0 for other names.
    float GetAxis(const char* name) const;

    void SetMultiTouchEnabled(bool on) { mMultiTouch = on; }

private:
    Vec2 mPosition;
    Vec2 mPressPosition;
    Vec2 mLastFramePosition;
    float mScreenHeight = 1920.0f;
    Vec2 mMotion;
    bool mHeld = false;
    bool mPendingDown = false;
    bool mPendingUp = false;
    bool mDownThisFrame = false;
    bool mUpThisFrame = false;
    bool mMultiTouch = true;
    int mFinger = -1;
};

/// Game code's view of the current engine's input.
class Input {
public:
    static Vec3 mousePosition();
    static Vec3 pressPosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static float GetAxis(const char* name);
    static void SetMultiTouchEnabled(bool on);
};

}  // namespace engine
