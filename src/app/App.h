#pragma once
// The `cupid` program: command line, window or headless run, the frame loop
// and the automation interface.

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// Runs the program; returns the process exit status (0 ok, 1 cannot run
/// here, 2 bad command line or script).
int Main(int argc, char** argv);
/// Same, with the arguments (without the program name) and the output streams given.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
