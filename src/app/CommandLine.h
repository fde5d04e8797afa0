#pragma once
// The command line of `cupid`.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    int width = 0;  // 0: the default for the mode
    int height = 0;
    std::string saveDir;
    std::string assetsDir;
    std::string script;           // a file, or "-" for standard input
    std::optional<int> autoplay;  // levels to play; 0 = all
    std::string autoplayShots;    // folder for a screenshot of each passed level
    bool fps = false;
    std::string effect;             // a screen effect for the main camera
    std::string scene = "Loading";  // the scene the run starts in
    std::optional<long long> maxFrames;
    /// Safe-area insets to take as the platform's, in screen pixels (top,
    /// right, bottom, left), to try a phone with a notch where none reports one.
    std::optional<std::array<int, 4>> safeArea;
};

/// Parses the arguments (without the program name). On a bad command line
/// returns false and sets `error` to a message that names the problem.
bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);

/// The text `--help` prints.
std::string UsageText();

}  // namespace app
