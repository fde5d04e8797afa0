/*
 * Each call to Script writes its text to a new numbered file, runs the program through the shell
 * and gathers the exit status, both output streams and the parsed state lines into a PlayRun. Runs
 * within one test share a save folder, so a test can probe a screen with one run and act on the
 * result in the next.
 */
#pragma once
// Runs the real `cupid` program headless on an automation script and reads
// back the state lines it prints; each test with a fresh save folder.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestEngine.h"

namespace e2e {

using json = nlohmann::json;

struct PlayRun {
    int status = -1;
    std::vector<json> states;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ScriptTest : public ::testing::Test {
protected:
    /// Runs `text` as a script; `extra` adds command-line options ("--size 1080x2400").
    PlayRun Script(const std::string& text, const std::string& extra = "") {
        const auto script = dir.path() / ("s" + std::to_string(++mRuns) + ".txt");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(script) << text;
        const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        // The paths are quoted but `extra` is not, so the shell splits "--size 1080x2400" into two
        // arguments.
        std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(CUPID_BINARY) +
                          "' --headless --save-dir '" + (dir.path() / "save").string() + "' " + extra + " --script '" +
                          script.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
        int raw = std::system(cmd.c_str());
        PlayRun r;
        // WEXITSTATUS means something only after a normal exit; otherwise the status is -1, which
        // no exit code can equal.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{') r.states.push_back(json::parse(line));
        return r;
    }
    static bool HasWindow(const json& s, const char* name) {
        for (const auto& w : s["windows"])
            if (w == name) return true;
        return false;
    }
    static bool Logged(const std::vector<json>& states, const std::string& fragment) {
        for (const auto& s : states)
            for (const auto& l : s["log"])
                if (l.get<std::string>().find(fragment) != std::string::npos) return true;
        return false;
    }
    // Strings are returned bare and other values as JSON text, so 3 becomes "3".
    static std::vector<std::string> All(const std::vector<json>& states, const char* field) {
        std::vector<std::string> v;
        for (const auto& s : states)
            for (const auto& x : s[field]) v.push_back(x.is_string() ? x.get<std::string>() : x.dump());
        return v;
    }
    testutil::TempDir dir;
    int mRuns = 0;
};

}  // namespace e2e
