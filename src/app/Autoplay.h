#pragma once
// Autoplay: plays levels with the solutions recorded in their templates,
// through the real input path (the finger on the touch window), printing one
// line per level passed.

#include <functional>
#include <iosfwd>
#include <string>

namespace engine {
class Engine;
}

namespace app {

struct AutoplayOptions {
    int levels = 0;             ///< levels to play; 0: every level of the table
    std::string screenshotDir;  ///< a PNG of each passed level goes here when set
    int levelTimeoutFrames = 60 * 40;
};

/// Runs autoplay; `step` runs one frame and returns false when the run must end.
/// Returns the exit status: 0 when every level passed, 1 otherwise.
int RunAutoplay(engine::Engine& engine, const std::function<bool()>& step, const AutoplayOptions& options,
                std::ostream& out, std::ostream& err);

}  // namespace app
