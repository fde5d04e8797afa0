#pragma once
// The machine's edge of an on-screen run: the window and its renderer, the
// event pump, the app's lifecycle and the frame pacing. A small interface in
// the manner of an SDL backend: SDL's types stay in Platform.cpp.
//
// The window keeps the portrait proportions it opened with. When the player
// resizes it, the game is drawn into the largest such rectangle in the middle
// (the rest stays black), the engine's screen becomes that rectangle, and
// every pointer position is mapped through it: window → screen pixels with
// the origin at the top-left, in one place (WindowToScreen).
//
//     std::unique_ptr<Platform> platform = Platform::OpenWindow({540, 960}, error);
//     auto engine = BootGame(config, platform->bootOptions());
//     platform->Run(*engine, [&](double dt) { engine->Frame(dt); return true; });
//
// A browser's main loop calls RunOneFrame once per animation frame instead of Run.

#include <functional>
#include <memory>
#include <string>

#include "platform/Boot.h"
#include "platform/core/Math.h"

namespace engine {

class Engine;

struct WindowConfig {
    int width = 540;  ///< window size in points; its proportions are kept
    int height = 960;
    std::string title = "Cupid";
    /// Accept SDL's offscreen video driver (a window with no screen), for the
    /// tests of this backend; the program leaves it off, so a machine with no
    /// display is told so.
    bool allowOffscreen = false;
};

class Platform {
public:
    /// Runs one frame with the real seconds since the previous one; false ends the run.
    using Step = std::function<bool(double seconds)>;

    /// Opens the window and its renderer; null with `error` when this machine
    /// has no display (or SDL's video driver is the dummy or offscreen one).
    static std::unique_ptr<Platform> OpenWindow(const WindowConfig& config, std::string& error);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /// How the engine boots to draw into this window.
    BootOptions bootOptions() const;
    /// The game's rectangle in the window, in output pixels (HiDPI aware).
    int screenWidth() const;
    int screenHeight() const;

    /// Feeds the pending events to `engine`: the left button and touches
    /// become its one finger, resizes its screen size, background and
    /// minimise a pause. False once the player has closed the window.
    bool PumpEvents(Engine& engine);
    /// In the background or minimised: frames do not advance and sound holds.
    bool paused() const;
    /// The app went to the background or came back, told by the host rather
    /// than by SDL's events (a browser tab hidden or shown): as those events.
    void SetBackground(Engine& engine, bool background);
    /// Gives the window a new size in points and takes its proportions as the
    /// game's (a browser page fitting its canvas to the screen).
    void ResizeWindow(Engine& engine, int width, int height);

    /// One frame: the events, then `step` with the real seconds since the
    /// previous frame that ran (the time spent paused never counts). While
    /// paused no frame runs. False when the run is over (the window closed, or
    /// `step` said so).
    bool RunOneFrame(Engine& engine, const Step& step);
    /// Frames until the run is over, paced to the engine's target frame rate;
    /// while paused it waits for events instead of spinning.
    void Run(Engine& engine, const Step& step);

    /// Window points to screen pixels (origin top-left of the game's
    /// rectangle). False when the point lies outside that rectangle (in the
    /// black bars); `screen` is then clamped to its edge.
    bool WindowToScreen(Vec2 windowPoints, Vec2& screen) const;

    /// Where the game goes in an output of `outputW` × `outputH` pixels for a
    /// game of proportions `aspectW` : `aspectH`: the largest such rectangle,
    /// centred. Pure, for the tests.
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    static Rect Letterbox(int outputW, int outputH, int aspectW, int aspectH);

private:
    struct Impl;
    explicit Platform(std::unique_ptr<Impl> impl);
    void Refit(Engine* engine);
    void SetPaused(Engine& engine, bool paused);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
