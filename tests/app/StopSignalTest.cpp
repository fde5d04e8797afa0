// SIGTERM and SIGINT end a headless run cleanly: after the frame it is in,
// with the progress saved, one line saying why, and the status a shell gives
// a process that signal ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestEngine.h"

extern char** environ;

namespace {

std::string ReadChildOutput(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts the game with its output in files; the child's id, or -1.
pid_t StartGameProcess(const std::vector<std::string>& args, const std::filesystem::path& out,
                       const std::filesystem::path& err) {
    std::vector<std::string> all{CUPID_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, CUPID_BINARY, &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Waits for `text` in the file the child writes (or the child's end); false after a minute.
bool AwaitChildOutput(pid_t pid, const std::filesystem::path& file, const std::string& text) {
    for (int i = 0; i < 6000; ++i) {
        if (ReadChildOutput(file).find(text) != std::string::npos) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(StopSignal, EndsAHeadlessRunAfterSavingWithOneLineAndTheSignalsStatus) {
    struct Case {
        const char* what;
        int signal;
        bool autoplay;  // else a script that would wait for ever
    };
    for (const Case& c : {Case{"SIGTERM during autoplay", SIGTERM, true}, Case{"SIGINT during a script", SIGINT, false},
                          Case{"SIGTERM during a script", SIGTERM, false}}) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        const auto save = dir.path() / "save", out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        std::vector<std::string> args{"--headless", "--size", "540x960", "--save-dir", save.string()};
        std::string awaited;
        if (c.autoplay) {
            args.push_back("--autoplay");
            awaited = "autoplay: level 1 passed";
        } else {
            const auto script = dir.path() / "forever.txt";
            std::ofstream(script) << "wait 30\nstate\nwait 100000000\n";
            args.insert(args.end(), {"--script", script.string()});
            awaited = "{\"frame\"";
        }
        const pid_t pid = StartGameProcess(args, out, err);
        ASSERT_GT(pid, 0);
        const bool reached = AwaitChildOutput(pid, out, awaited);
        ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(reached) << ReadChildOutput(err);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        const std::string errText = ReadChildOutput(err);
        const std::string name = c.signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_NE(errText.find("cupid: stopped by " + name + " at frame "), std::string::npos) << errText;
        EXPECT_NE(errText.find("; progress saved"), std::string::npos) << errText;
        EXPECT_EQ(errText.find("autoplay: "), std::string::npos) << errText;  // no made-up failure
        // What the run reached is on the disk, whole.
        const nlohmann::json saved = nlohmann::json::parse(ReadChildOutput(save / "settings.json"));
        if (c.autoplay) { EXPECT_GE(saved["values"]["Level"].get<int>(), 2); }
        EXPECT_FALSE(std::filesystem::exists(save / ("settings.json.tmp." + std::to_string(pid))));
    }
}
