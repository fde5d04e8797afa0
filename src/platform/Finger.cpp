/*
 * Turns scripted gestures into pointer calls on the engine's input and runs the frames between
 * them through the step callback. Screen pixels go through ScreenToPointer just before a press or
 * move, and a gesture stops at once when a step returns false. TapUi gets its point from the UI
 * root and then taps it like any other.
 */
#include "platform/Finger.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/GRoot.h"

namespace engine {

void Finger::Down(Vec2 screen) {
    InputState& in = mEngine.GetInput();
    in.PointerDown(in.ScreenToPointer(screen));
}

void Finger::Move(Vec2 screen) {
    InputState& in = mEngine.GetInput();
    in.PointerMove(in.ScreenToPointer(screen));
}

void Finger::Up() { mEngine.GetInput().PointerUp(); }

bool Finger::Tap(Vec2 screen) {
    Down(screen);
    if (!mStep()) return false;
    Up();
    return mStep();
}

bool Finger::Drag(Vec2 from, Vec2 to, long long frames) {
    Down(from);
    if (!mStep()) return false;
    frames = std::max(frames, 1LL);
    // The path is worked out in double precision, so a drag lands on the same
    // pixels whatever its length.
    const double x1 = from.x, y1 = from.y, x2 = to.x, y2 = to.y;
    // Counting from 1 makes t end at exactly 1, so the last move is at `to`: x from 100 to 200 in
    // 4 frames gives 125, 150, 175, 200.
    for (long long i = 1; i <= frames; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(frames);
        Move({static_cast<float>(x1 + (x2 - x1) * t), static_cast<float>(y1 + (y2 - y1) * t)});
        if (!mStep()) return false;
    }
    Up();
    return mStep();
}

bool Finger::TapUi(std::string_view path) {
    std::optional<Vec2> centre = UiCentre(mEngine, path);
    return centre ? Tap(*centre) : true;
}

std::optional<Vec2> Finger::UiCentre(Engine& engine, std::string_view path) {
    GRoot* root = engine.GetModule<GRoot>();
    GObject* target = root ? root->FindOnScreen(path) : nullptr;
    if (!target) return std::nullopt;
    return root->ScreenCentre(*target);
}

}  // namespace engine
