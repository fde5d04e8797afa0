#pragma once
// Autoplay: plays levels with the solutions recorded in their templates,
// through the real input path (the finger on the touch window), printing one
// line per level passed.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace app {

struct AutoplayOptions {
    int levels = 0;             ///< levels to play; 0: every level of the table
    std::string screenshotDir;  ///< a PNG of each passed level goes here when set
    int levelTimeoutFrames = 60 * 40;
};

/// A recorded drag (pixels of the 1080 x 1920 reference screen, origin top-left)
/// on a screen of `width` x `height` pixels whose UI scale is `uiScale`: the
/// press keeps its place relative to the screen and the drag vector is scaled
/// by the UI scale, since aiming divides it by that scale. Both points are
/// screen pixels with the origin at the top-left.
struct ScreenDrag {
    float fromX = 0, fromY = 0, toX = 0, toY = 0;
};
ScreenDrag ReferenceDragToScreen(float x1, float y1, float x2, float y2, int width, int height, float uiScale);

/// True when `window` is on screen and nothing on it is animated any more
/// (no tween runs on it or on anything inside it).
bool WindowSettled(engine::Engine& engine, std::string_view window);

/// Runs autoplay; `step` runs one frame and returns false when the run must end.
/// Returns the exit status: 0 when every level passed, 1 otherwise.
int RunAutoplay(engine::Engine& engine, const std::function<bool()>& step, const AutoplayOptions& options,
                std::ostream& out, std::ostream& err);

}  // namespace app
