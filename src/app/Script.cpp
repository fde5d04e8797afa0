/*
 * Reads automation text into a list of commands and runs them through handlers registered by name.
 * Define has to come before Load, since Load looks up each name and calls its check, and RunAll
 * relies on that lookup having succeeded. Errors in a script are reported with the source name and
 * line number in front.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace app {

void ScriptRunner::Define(std::string name, Check check, Run run) {
    mCommands[std::move(name)] = Entry{std::move(check), std::move(run)};
}

std::string ScriptRunner::ExpectArgs(const ScriptCommand& c, std::size_t n, const char* usage) {
    if (c.args.size() != n) return std::string("expected \"") + usage + "\"";
    return {};
}

bool ScriptRunner::ToInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ScriptRunner::ToFloat(const std::string& s, double& out) {
    // On an empty string strtod converts nothing and leaves end at the start, which is also the
    // end of the text, so without this test it would pass as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // Past a billion pixels a coordinate means nothing and only breeds infinities.
    return end == s.c_str() + s.size() && std::isfinite(out) && std::fabs(out) <= 1e9;
}

bool ScriptRunner::Load(std::string_view text, const std::string& source, std::string& error) {
    mScript.clear();
    mSource = source;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Cuts at the first # wherever it stands, so no argument can contain one. A line left
        // blank is skipped below but still counted, which keeps later line numbers right.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        ScriptCommand cmd;
        cmd.line = lineNo;
        if (!(words >> cmd.name)) continue;
        for (std::string w; words >> w;) cmd.args.push_back(w);
        auto it = mCommands.find(cmd.name);
        const std::string where = source + ":" + std::to_string(lineNo) + ": ";
        if (it == mCommands.end()) {
            error = where + "unknown command \"" + cmd.name + "\"";
            return false;
        }
        if (it->second.check) {
            std::string e = it->second.check(cmd);
            if (!e.empty()) {
                error = where + cmd.name + ": " + e;
                return false;
            }
        }
        mScript.push_back(std::move(cmd));
    }
    return true;
}

bool ScriptRunner::RunAll(std::string& error) {
    for (const auto& cmd : mScript) {
        CommandResult r = mCommands[cmd.name].run(cmd);
        // Quit counts as success and leaves the remaining commands unrun.
        if (r.kind == CommandResult::Quit) return true;
        if (r.kind == CommandResult::Fail) {
            error = mSource + ":" + std::to_string(cmd.line) + ": " + cmd.name + ": " + r.error;
            return false;
        }
    }
    return true;
}

}  // namespace app
