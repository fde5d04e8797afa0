#pragma once
// The automation interface's `state` line: one JSON object describing the game.

#include <string>

namespace engine {
class Engine;
}

namespace app {

/// Builds the line (without a newline). Takes the log lines written since the
/// previous call.
std::string BuildStateLine(engine::Engine& engine);

}  // namespace app
