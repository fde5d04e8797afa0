#pragma once
// The one automated finger: the script runner, autoplay, the level checker
// and the benchmarks press, drag and tap through it, exactly as a player's
// finger reaches the engine. Positions are screen pixels with the origin at
// the top-left (what scripts write and the UI root reports).
//
//     Finger finger(engine, [&] { engine.Frame(); return true; });
//     finger.Drag({540, 1400}, {300, 1700}, 20);
//     finger.TapUi("MainUI/bg");

#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace engine {

class Engine;

class Finger {
public:
    /// Runs one frame; false when the run must end (a frame budget ran out).
    using Step = std::function<bool()>;

    Finger(Engine& engine, Step step) : mEngine(engine), mStep(std::move(step)) {}

    /// The finger goes down, moves, lifts (no frame runs).
    void Down(Vec2 screen);
    void Move(Vec2 screen);
    void Up();
    /// Down, one frame, up, one frame. False when a frame ended the run.
    bool Tap(Vec2 screen);
    /// Down at `from` and a frame; then `frames` moves evenly to `to`, each
    /// followed by a frame; then up and a frame (`frames` below 1 counts as 1).
    /// False when a frame ended the run.
    bool Drag(Vec2 from, Vec2 to, long long frames);
    /// Taps the centre of the UI object at `path` ("MainUI/bg"). Nothing
    /// when it is not on screen (see UiCentre); false when a frame ended the run.
    bool TapUi(std::string_view path);

    /// The centre, in screen pixels, of the UI object at `path` when it is on screen.
    static std::optional<Vec2> UiCentre(Engine& engine, std::string_view path);

private:
    Engine& mEngine;
    Step mStep;
};

}  // namespace engine
