// The `cupid` program's command line and automation script, run as a real process.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestEngine.h"
#include "app/CommandLine.h"

namespace {

// Tests the cupid program in two ways: one test calls the option parser directly, and the rest
// start the real binary through a shell and judge it by its exit status and its two output
// streams. Each process test makes its own temporary folder, writes any script it needs there, and
// gets back a Result once the child has ended. The folder also holds the captured output, which
// the next run in it overwrites, so runs within a test must follow one another.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened inserts nothing, so the caller gets an empty string rather than
    // an error.
    ss << in.rdbuf();
    return ss.str();
}

// Runs cupid with `args` (already shell-quoted where needed) in a clean environment.
Result RunCupid(const std::string& args, const testutil::TempDir& dir, const std::string& extraEnv = "") {
    const auto outFile = dir.path() / "stdout.txt";
    const auto errFile = dir.path() / "stderr.txt";
    // The redirections apply to the child alone, and /dev/null makes any read of standard input
    // end at once instead of waiting on the terminal. Paths are wrapped in single quotes, so one
    // containing a single quote would break the command. `extraEnv` lands among the arguments of
    // `env`, before the binary, and so must have the form NAME=value.
    std::string cmd = "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + extraEnv + " '" + CUPID_BINARY + "' " +
                      args + " >'" + outFile.string() + "' 2>'" + errFile.string() + "' </dev/null";
    int raw = std::system(cmd.c_str());
    Result r;
    // std::system returns a wait status, not an exit code, so it has to be unpacked. -1 stands for
    // a shell that did not exit normally and cannot be mistaken for a real code, which is 0 to
    // 255.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    return r;
}

std::string WriteScript(const testutil::TempDir& dir, const std::string& name, const std::string& text) {
    auto p = dir.path() / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a child process can read it.
    std::ofstream(p) << text;
    return p.string();
}

}  // namespace

TEST(CommandLine, ParsesEveryOptionAndRejectsBadOnes) {
    app::Options o;
    std::string err;
    ASSERT_TRUE(app::ParseCommandLine({"--headless", "--size", "720x1280", "--save-dir", "/tmp/s", "--script", "-",
                                       "--autoplay", "3", "--fps", "--max-frames", "90"},
                                      o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.saveDir, "/tmp/s");
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.autoplay, 3);
    EXPECT_TRUE(o.fps);
    EXPECT_EQ(o.maxFrames, 90);

    app::Options fx;
    ASSERT_TRUE(app::ParseCommandLine({"--effect", "blur", "--sandbox"}, fx, err)) << err;
    EXPECT_EQ(fx.effect, "blur");
    EXPECT_EQ(fx.scene, "Sandbox");

    app::Options all;
    ASSERT_TRUE(app::ParseCommandLine({"--autoplay"}, all, err));
    EXPECT_EQ(all.autoplay, 0);  // 0: every level

    // Covers malformed and too small sizes, a negative count, missing values, an unknown option
    // and an unknown effect. An explicit 0 for --autoplay is refused even though 0 is what the
    // bare option stores.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "big"}, {"--size", "10x10"}, {"--max-frames", "-1"}, {"--max-frames"},
        {"--save-dir"},    {"--frobnicate"},    {"--autoplay", "0"},    {"--effect", "sparkle"},
    };
    for (const auto& args : bad) {
        // Fresh options and a fresh message for each case, so text left by an earlier failure
        // cannot satisfy the check for a non-empty error.
        app::Options x;
        std::string e;
        EXPECT_FALSE(app::ParseCommandLine(args, x, e)) << args[0];
        EXPECT_FALSE(e.empty());
    }
}

TEST(CommandLine, HelpVersionAndBadOptions) {
    testutil::TempDir dir;
    Result help = RunCupid("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);

    Result version = RunCupid("--version", dir);
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(version.out.rfind("cupid ", 0), 0u);

    Result bad = RunCupid("--frobnicate", dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option \"--frobnicate\""), std::string::npos);
}

TEST(CommandLine, WithoutADisplayTheWindowedGameSaysSo) {
    testutil::TempDir dir;
    // RunCupid selects SDL's dummy video driver, so leaving out --headless asks for a window where
    // none can be shown. The expected status is 1, distinct from the 2 for bad options and
    // scripts.
    Result r = RunCupid("--save-dir '" + (dir.path() / "save").string() + "'", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(CommandLine, ScriptPrintsStateLines) {
    testutil::TempDir dir;
    // The waits add up: the first state comes at frame 3 and the second at 3 + 57 = 60. The long
    // wait after `quit` must never be run.
    const std::string script = WriteScript(dir, "s.txt",
                                           "# a comment line\n"
                                           "wait 3\n"
                                           "state   # trailing comment\n"
                                           "\n"
                                           "wait 57\n"
                                           "state\n"
                                           "quit\n"
                                           "wait 100000\n");
    // Only the save folder varies between the two runs, so the second also starts without earlier
    // progress.
    auto args = [&](const char* save) {
        return "--headless --save-dir '" + (dir.path() / save).string() + "' --script '" + script + "'";
    };
    Result r = RunCupid(args("save"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    // A third line must not exist: each `state` prints exactly one.
    EXPECT_FALSE(std::getline(lines, extra));

    auto a = nlohmann::json::parse(first);
    EXPECT_EQ(a["frame"], 3);
    // At 60 frames a second, 3 frames are 3/60 = 0.05 s, which binary floating point cannot hold
    // exactly, hence the tolerance. The 1.0 s at frame 60 is compared exactly.
    EXPECT_NEAR(a["time"].get<double>(), 0.05, 1e-9);
    EXPECT_EQ(a["saved"]["Level"], 1);
    EXPECT_EQ(a["saved"]["Money"], 0);
    EXPECT_EQ(a["saved"]["ArrowState"], 0);
    EXPECT_EQ(a["saved"]["ActiveBgm"], 1);
    // The main menu created the collection record on its first showing.
    EXPECT_EQ(a["saved"]["BabyList"], R"({"stageBabyFiles":[{"babyId":[]}]})");
    EXPECT_EQ(a["windows"], nlohmann::json::parse(R"(["TouchUI","MainUI","TransitionUI","TipsUI"])"));
    EXPECT_EQ(a["ads"], nlohmann::json::parse(R"(["InitSDK"])"));
    EXPECT_TRUE(a["cupid"].is_null());
    EXPECT_TRUE(a["log"].is_array());
    EXPECT_TRUE(a["windows"].is_array());
    auto b = nlohmann::json::parse(second);
    EXPECT_EQ(b["frame"], 60);
    EXPECT_EQ(b["time"].get<double>(), 1.0);

    // The same run (from the same fresh start) prints the same lines.
    Result again = RunCupid(args("save2"), dir);
    // The whole text is compared, so a state line must not contain anything that differs between
    // runs, such as the save folder's path.
    EXPECT_EQ(again.out, r.out);
}

TEST(CommandLine, BadScriptsStopWithAMessageNamingTheLine) {
    testutil::TempDir dir;
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"wait 1\nfly 3\n", "s.txt:2: unknown command \"fly\""},
        {"wait\n", "s.txt:1: wait: expected \"wait N\""},
        {"wait -4\n", "s.txt:1: wait:"},
        {"state now\n", "s.txt:1: state: expected \"state\""},
        {"wait 1\n\nhost-call Nope\n", "s.txt:3: host-call: the game has no host entry point \"Nope\""},
        {"tap 10\n", "s.txt:1: tap: expected \"tap X Y\""},
        {"drag 1 2 3 4 0\n", "s.txt:1: drag: N in"},
        {"tap 1e300 5\n", "s.txt:1: tap: expected numbers"},
        {"tap-ui NoSuchWindow/bg\n", "s.txt:1: tap-ui: \"NoSuchWindow/bg\" is not on screen"},
    };
    for (const auto& c : cases) {
        const std::string script = WriteScript(dir, "s.txt", c.text);
        Result r =
            RunCupid("--headless --save-dir '" + (dir.path() / "save").string() + "' --script '" + script + "'", dir);
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());  // no state was printed
    }
    Result missing = RunCupid("--headless --script '" + (dir.path() / "none.txt").string() + "'", dir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos);
    // A FIFO would block the start for ever; a folder is no script either.
    const auto fifo = dir.path() / "fifo.txt";
    // RunCupid has no time limit, so a program that opened this FIFO for reading, with no writer,
    // would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {fifo, dir.path()}) {
        Result r = RunCupid("--headless --script '" + path.string() + "'", dir);
        EXPECT_EQ(r.status, 2) << path;
        EXPECT_NE(r.err.find("not a regular file (\"--script -\" reads standard input)"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, MaxFramesEndsTheRun) {
    testutil::TempDir dir;
    const std::string script = WriteScript(dir, "s.txt", "wait 50\nstate\n");
    // The budget of 20 frames is smaller than the wait of 50, so `state` is never reached. Running
    // out of budget still counts as a normal end, with status 0.
    Result r = RunCupid(
        "--headless --max-frames 20 --save-dir '" + (dir.path() / "save").string() + "' --script '" + script + "'",
        dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());  // the budget ran out during the wait
}

TEST(CommandLine, ScreenshotWritesAPngOfTheScreenSize) {
    testutil::TempDir dir;
    // The test does not create the "shots" folder itself, so the command has to cope with a parent
    // that is not there yet.
    const auto png = dir.path() / "shots" / "frame.png";
    const std::string script = WriteScript(dir, "s.txt", "wait 2\nscreenshot " + png.string() + "\n");
    Result r = RunCupid(
        "--headless --size 120x200 --save-dir '" + (dir.path() / "save").string() + "' --script '" + script + "'", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string data = ReadFile(png);
    // The 8-byte signature, the chunk's 4-byte length and 4-byte type, then two 4-byte sizes make
    // 24 bytes. This check keeps the reads at offsets 16 and 20 within the data.
    ASSERT_GT(data.size(), 24u);
    // Skips the signature's first byte, which is not an ASCII character.
    EXPECT_EQ(data.substr(1, 3), "PNG");
    // Width and height sit big-endian in the IHDR chunk.
    auto be32 = [&](std::size_t at) {
        // The casts matter where char is signed: the height 200 is stored as 00 00 00 C8, and
        // without them the last byte would widen to -56 and spoil the result.
        return (static_cast<unsigned char>(data[at]) << 24) | (static_cast<unsigned char>(data[at + 1]) << 16) |
               (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
    };
    EXPECT_EQ(be32(16), 120u);
    EXPECT_EQ(be32(20), 200u);
}
