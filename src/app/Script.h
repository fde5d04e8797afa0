#pragma once
// Automation scripts: one command a line, "#" starts a comment, coordinates
// in screen pixels with the origin at the top-left. The whole script is
// checked before it runs: an unknown command, a command this build does not
// offer, or bad arguments stop it with a message naming the line.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
    int line = 0;  // 1-based line in the script
    std::string name;
    std::vector<std::string> args;
};

/// What a command asks the runner to do next.
struct CommandResult {
    enum Kind { Continue, Quit, Fail } kind = Continue;
    std::string error;  // for Fail
    static CommandResult Ok() { return {}; }
    static CommandResult Stop() { return {Quit, {}}; }
    static CommandResult Error(std::string e) { return {Fail, std::move(e)}; }
};

class ScriptRunner {
public:
    using Check = std::function<std::string(const ScriptCommand&)>;  // error text, empty when fine
    using Run = std::function<CommandResult(const ScriptCommand&)>;

    /// Offers a command: `check` validates its arguments before the script runs.
    void Define(std::string name, Check check, Run run);
    bool Has(std::string_view name) const { return mCommands.count(std::string(name)) != 0; }

    /// Parses and checks `text`; on failure sets `error` ("FILE:LINE: message").
    bool Load(std::string_view text, const std::string& source, std::string& error);
    /// Runs the loaded commands in order. Returns false (with `error`) when a command fails.
    bool RunAll(std::string& error);
    const std::vector<ScriptCommand>& commands() const { return mScript; }

    // Argument helpers for checks.
    static std::string ExpectArgs(const ScriptCommand& c, std::size_t n, const char* usage);
    static bool ToInt(const std::string& s, long long& out);
    /// A finite number of at most 1e9 either way (a coordinate in pixels).
    static bool ToFloat(const std::string& s, double& out);

private:
    struct Entry {
        Check check;
        Run run;
    };
    std::map<std::string, Entry> mCommands;
    std::vector<ScriptCommand> mScript;
    std::string mSource;
};

}  // namespace app
