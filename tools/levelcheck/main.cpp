// levelcheck: proves the levels are puzzles by playing them on the real game.
// See `levelcheck --help` and the README.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Check.h"
#include "LevelRun.h"

namespace {

// Printed as it stands, so nothing ties its numbers to the code. A changed default in
// CheckOptions, a changed --quick preset or a changed limit has to be carried over here by hand;
// the "36 x 4 grid" of --quick, for example, is `o.angles` and `o.powers` near the end of main.
const char* kUsage = R"(usage: levelcheck [options] [LEVELS]
Plays levels on the real game, headless and in parallel, and says whether each
is a puzzle: its recorded solution passes (on four screen sizes, as a replay
after the round arrow and as the level after a pass) with "par" shots, each
recorded shot passes within at least 0.5 degrees and 10 px each way, no run
that passes it leaves out a prop its "needs" names, no search passes it in
fewer shots than its "par", every replay ends as a fresh start does, and no
run leaves an animal below the world, floating, or in a dead end the game does
not announce.

  LEVELS             level numbers and ranges, such as 7 or 3-5 (default: all 25)
  --quick            the cheap check the tests run: solutions on 1080x1920 (also
                     replayed and after a pass), the 0.5 degree x 10 px box of
                     each shot, a 36 x 4 grid of single shots, 60 targeted
                     sequences, 4 search runs per level replayed, 4 runs
                     per level that look like a silent dead end played on
  --angles N         single shots: angles over the full circle (default 72)
  --powers N         single shots: drag lengths from shortest to longest (default 12)
  --pairs N          random two-shot sequences per level (default 2000)
  --triples N        random three-shot sequences per level (default 2000)
  --targeted N       sequences that hit the animals one by one with shots that
                     touched no needed prop (default 300)
  --refine N         near-misses refined per level and round (default 32)
  --rounds N         rounds of refinement, each twice as fine (default 3)
  --beam N           sequences the beam search keeps at each depth (default 12; 0: none)
  --beam-branch N    next shots it tries after each kept sequence, at random
                     angles, drag lengths and waits (default 256)
  --beam-waits W,... frames it tries waiting before the next shot (default 30,90,180)
  --depth N          the beam goes as deep as the level's par, at most N (default 4)
  --replays N        search runs per level played again as a replay and after a
                     pass, which must end as they did fresh (default 16)
  --warn RULE,...    findings of these rules are warnings, not failures (while
                     content is being changed): world (animals lost, floating
                     or in a silent dead end), replays, windows (recorded shots'
                     windows, idle shots), par, needs, ideas (another level's
                     recorded solution passes the level)
  --seed N           seed of the random sequences (default 1)
  --jobs N           worker processes (default: $CUPID_JOBS, else every core)
  --existing         only the levels whose template exists
  --no-sizes         play the solutions on 1080x1920 only
  --no-ideas         do not play every other level's recorded solution on each level
  --report FILE      write the JSON report there
  --chart FILE       write the PNG chart of the pass rates there
                     (a full search of all levels writes both to docs/levels/)
  --try LEVEL SHOTS  play one sequence and print what it did; SHOTS is
                     "ANGLE,POWER[,WAIT];..." (degrees counter-clockwise from the
                     right, drag length in reference pixels, frames after release)
  --play LEVEL JSON  the same for drags in the solution format, such as a
                     counter-example the report printed
  --shots DIR        with --try or --play: a screenshot every half second in DIR
  --size WxH         with --try or --play: the screen size (default 1080x1920)
  --until-window     with --try or --play: play on until the success window shows,
                     as the solution check does
  --start HOW        with --try or --play: "fresh" (default), "retry" (the shots,
                     the round arrow, the shots again) or "after" (the level
                     before passed by its solution, then "next")
  --centre LEVEL     move each recorded shot of the level's solution to the
                     middle of the region where it still passes, and print the
                     solution (for the level template) with each shot's clearance
  --drag ANGLE POWER print that shot as a drag of the solution format
  --chart-from FILE  draw the chart (--chart) from a report written before
  --assets DIR       the game's assets (default: the source tree's)
  --quiet            no progress lines
  --help

Exit status: 0 when every level checked is a puzzle, 1 when one fails,
2 for a bad command line.
)";

// The whole string has to be a decimal number: "12" passes, "12x" fails because parsing stops at
// the x. The empty string needs its own test, since there the end pointer is already at the
// terminator. A number too large for long comes back as the largest or smallest long, which the
// callers' range checks turn down.
bool ToInt(const std::string& s, long& v) {
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}

// The same whole-string rule as ToInt, for decimals such as "0.5" or "-30".
bool ToFloat(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

// Adds to `out` rather than replacing it, so several arguments build one list: "7 3-5" gives 7, 3,
// 4, 5. Repeated levels are kept.
bool ParseLevels(const std::string& arg, std::vector<int>& out) {
    const std::size_t dash = arg.find('-');
    long a = 0, b = 0;
    if (dash == std::string::npos) {
        if (!ToInt(arg, a) || a < 1 || a > 1000) return false;
        out.push_back(static_cast<int>(a));
        return true;
    }
    // A missing side, as in "3-", is an empty string and fails in ToInt. A range that runs
    // backwards, such as 5-3, is refused, while 4-4 is the single level 4.
    if (!ToInt(arg.substr(0, dash), a) || !ToInt(arg.substr(dash + 1), b) || a < 1 || b < a || b > 1000) return false;
    for (long i = a; i <= b; ++i) out.push_back(static_cast<int>(i));
    return true;
}

// Turns "30,400;45,300,60" into two drags: 30 degrees with length 400 and the default wait of 90
// frames, then 45 degrees with length 300 and a wait of 60. On false, `out` may already hold the
// shots read before the bad one.
bool ParseShots(const std::string& text, std::vector<levelcheck::Drag>& out) {
    std::stringstream ss(text);
    // A semicolon at the very end adds no shot, but an empty item between two semicolons has no
    // numbers and fails the size check below.
    for (std::string item; std::getline(ss, item, ';');) {
        std::stringstream is(item);
        std::vector<float> v;
        for (std::string n; std::getline(is, n, ',');) {
            float f = 0;
            if (!ToFloat(n, f)) return false;
            v.push_back(f);
        }
        if (v.size() < 2 || v.size() > 3 || v[1] < 0 || v[1] > 2000) return false;
        // These drags take 10 frames from finger down to finger up. The wait is cut to whole
        // frames, so 60.9 becomes 60.
        out.push_back(levelcheck::DragFor(v[0], v[1], 10, v.size() == 3 ? static_cast<int>(v[2]) : 90));
        // Checked after the conversion, so it is the whole-frame wait that must not be negative.
        if (out.back().wait < 0) return false;
    }
    return !out.empty();
}

// CUPID_JOBS counts only when it is a whole number above 0; otherwise the number of online
// processors decides, and 2 is used if the system cannot tell it.
int DefaultJobs() {
    if (const char* env = std::getenv("CUPID_JOBS")) {
        long n = 0;
        if (ToInt(env, n) && n > 0) return static_cast<int>(n);
    }
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 2;
}

// Reports a bad command line and gives its exit status, so that main can write `return Bad(...)`.
int Bad(const std::string& message) {
    std::cerr << "levelcheck: " << message << "\n(levelcheck --help tells the options)\n";
    return 2;
}

}  // namespace

// Reads the arguments in two passes. The first collects the settings that --try and --play need,
// the second handles every option in order. --help, --centre, --drag, --try and --play do their
// work and return from inside the second pass, so other options, such as --assets or --quiet,
// affect them only when they stand earlier on the line. --chart-from and the full check wait until
// all arguments are read.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    levelcheck::CheckOptions o;
    o.jobs = DefaultJobs();
    std::string reportFile, chartFile, shotsDir, chartFrom;
    // `tuned` records that a search size was given by hand, which switches off the search presets
    // of --quick further down.
    bool quick = false, quiet = false, tuned = false, existing = false;
    // --shots goes with --try and --play, wherever it stands.
    int width = 1080, height = 1920;
    levelcheck::Start start = levelcheck::Start::Fresh;
    bool untilWindow = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--until-window") untilWindow = true;
        // The options below take a value, so the last argument cannot be one of them with its
        // value. --until-window has none and is tested before this line.
        if (i + 1 >= args.size()) break;
        if (args[i] == "--shots") shotsDir = args[i + 1];
        if (args[i] == "--start") {
            if (args[i + 1] == "fresh")
                start = levelcheck::Start::Fresh;
            else if (args[i + 1] == "retry")
                start = levelcheck::Start::Retry;
            else if (args[i + 1] == "after")
                start = levelcheck::Start::AfterPass;
            else
                return Bad("--start wants fresh, retry or after");
        }
        // sscanf must fill both numbers: "1080x2400" gives 2, while "1080" gives 1 and is refused.
        // Each side may be from 64 to 8192 pixels.
        if (args[i] == "--size" && (std::sscanf(args[i + 1].c_str(), "%dx%d", &width, &height) != 2 || width < 64 ||
                                    height < 64 || width > 8192 || height > 8192))
            return Bad("--size wants WxH, such as 1080x2400");
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Reads the number after the current option into `v` and steps over it, so that the loop
        // does not take it for a level. `i` moves only on success; on failure the caller returns
        // at once. Both limits are allowed values.
        auto value = [&](long& v, long lo, long hi) {
            if (i + 1 >= args.size() || !ToInt(args[i + 1], v) || v < lo || v > hi) return false;
            ++i;
            return true;
        };
        long v = 0;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--quick") {
            // Only noted here. The presets are applied after the loop, when it is known whether a
            // search size was given anywhere on the line.
            quick = true;
        } else if (a == "--no-ideas") {
            o.crossLevels = false;
        } else if (a == "--angles") {
            if (!value(v, 1, 3600)) return Bad("--angles wants a number from 1 to 3600");
            o.angles = static_cast<int>(v);
            tuned = true;
        } else if (a == "--powers") {
            if (!value(v, 1, 1000)) return Bad("--powers wants a number from 1 to 1000");
            o.powers = static_cast<int>(v);
            tuned = true;
        } else if (a == "--pairs") {
            if (!value(v, 0, 10000000)) return Bad("--pairs wants a number, 0 or more");
            o.pairs = static_cast<int>(v);
            tuned = true;
        } else if (a == "--triples") {
            if (!value(v, 0, 10000000)) return Bad("--triples wants a number, 0 or more");
            o.triples = static_cast<int>(v);
            tuned = true;
        } else if (a == "--targeted") {
            if (!value(v, 0, 10000000)) return Bad("--targeted wants a number, 0 or more");
            o.targeted = static_cast<int>(v);
            tuned = true;
        } else if (a == "--refine") {
            if (!value(v, 0, 10000)) return Bad("--refine wants a number, 0 or more");
            o.refine = static_cast<int>(v);
            tuned = true;
        } else if (a == "--rounds") {
            if (!value(v, 0, 10)) return Bad("--rounds wants a number from 0 to 10");
            o.refineRounds = static_cast<int>(v);
            tuned = true;
        } else if (a == "--beam") {
            if (!value(v, 0, 10000)) return Bad("--beam wants a number, 0 or more");
            o.beamWidth = static_cast<int>(v);
            tuned = true;
        } else if (a == "--beam-branch") {
            if (!value(v, 1, 100000)) return Bad("--beam-branch wants a number, 1 or more");
            o.beamBranch = static_cast<int>(v);
            tuned = true;
        } else if (a == "--beam-waits") {
            // Does not use `value`, because the argument is a list. The list replaces the default
            // waits as a whole: "30,90" leaves two waits to try, not two more.
            if (i + 1 >= args.size()) return Bad("--beam-waits wants frames such as 30,90,180");
            std::vector<int> waits;
            std::stringstream ws(args[++i]);
            for (std::string w; std::getline(ws, w, ',');) {
                long f = 0;
                // An empty entry, as in "30,,90", is no number and is refused as well.
                if (!ToInt(w, f) || f < 0 || f > 3600) return Bad("--beam-waits wants frames from 0 to 3600");
                waits.push_back(static_cast<int>(f));
            }
            if (waits.empty()) return Bad("--beam-waits wants frames such as 30,90,180");
            o.beamWaits = waits;
            tuned = true;
        } else if (a == "--depth") {
            if (!value(v, 1, 8)) return Bad("--depth wants a number from 1 to 8");
            o.beamDepth = static_cast<int>(v);
            tuned = true;
        } else if (a == "--replays") {
            if (!value(v, 0, 100000)) return Bad("--replays wants a number, 0 or more");
            o.replays = static_cast<int>(v);
            tuned = true;
        } else if (a == "--warn") {
            if (i + 1 >= args.size()) return Bad("--warn wants rules such as world,windows");
            std::stringstream ws(args[++i]);
            for (std::string rule; std::getline(ws, rule, ',');) {
                // The names are checked against the list the checker itself gives, so a misspelt
                // rule stops the program instead of being ignored. The names in the message below
                // are plain text and have to follow that list by hand.
                const auto& rules = levelcheck::Rules();
                if (std::find(rules.begin(), rules.end(), rule) == rules.end())
                    return Bad("--warn: \"" + rule + "\" is no rule (world, replays, windows, par, needs, ideas)");
                // Rules from several --warn options add up.
                o.warnOnly.insert(rule);
            }
        } else if (a == "--seed") {
            // The upper limit is the largest value of the 32-bit seed, so the cast below loses
            // nothing.
            if (!value(v, 0, 4294967295L)) return Bad("--seed wants a whole number");
            o.seed = static_cast<std::uint32_t>(v);
        } else if (a == "--jobs") {
            if (!value(v, 1, 1024)) return Bad("--jobs wants a number from 1 to 1024");
            o.jobs = static_cast<int>(v);
        } else if (a == "--existing") {
            existing = true;
        } else if (a == "--no-sizes") {
            o.otherSizes = false;
        } else if (a == "--report" || a == "--chart" || a == "--assets") {
            if (i + 1 >= args.size()) return Bad(a + " wants a file or folder");
            // `a` still refers to the option itself after the step, as it is bound to the element
            // and not to the index.
            const std::string& file = args[++i];
            if (a == "--report")
                reportFile = file;
            else if (a == "--chart")
                chartFile = file;
            else
                o.assetsDir = file;
        } else if (a == "--shots") {
            if (i + 1 >= args.size()) return Bad("--shots wants a folder");
            shotsDir = args[++i];
        } else if (a == "--until-window") {
            // read above
        } else if (a == "--size" || a == "--start") {
            // The value still has to be stepped over, or "1080x2400" would be read here as a level
            // and refused.
            ++i;  // read above
        } else if (a == "--chart-from") {
            if (i + 1 >= args.size()) return Bad("--chart-from wants a report file");
            chartFrom = args[++i];
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--centre") {
            // Prints the clearance of each shot and then the moved solution, ready for the level
            // template. It runs at once, with the options read so far.
            long level = 0;
            if (i + 1 >= args.size() || !ToInt(args[i + 1], level) || level < 1 || level > 1000)
                return Bad("--centre wants a level");
            o.progress = !quiet;
            std::vector<float> margin;
            const auto shots = levelcheck::CentreSolution(static_cast<int>(level), o, 2, margin);
            if (shots.empty()) return Bad("level " + std::to_string(level) + " has no recorded solution");
            // Turns false as soon as one shot has a clearance of 1 or less; exactly 1 is not
            // enough. Clearances of 1.4 and 0.9 therefore print the solution but end with status
            // 1.
            bool wide = true;
            for (std::size_t k = 0; k < margin.size(); ++k) {
                std::cout << "shot " << k + 1 << ": clearance " << margin[k]
                          << " (above 1: 0.5 degrees and 10 px each way, with room)\n";
                wide = wide && margin[k] > 1.0f;
            }
            std::cout << "\"solution\": " << levelcheck::SolutionJson(shots) << "\n";
            return wide ? 0 : 1;
        } else if (a == "--drag") {
            // Both numbers are taken as they come, so a negative angle such as -30 is not mistaken
            // for an option. The drag printed takes 20 frames and waits 90, where a --try shot
            // takes 10.
            float angle = 0, power = 0;
            if (i + 2 >= args.size() || !ToFloat(args[i + 1], angle) || !ToFloat(args[i + 2], power))
                return Bad("--drag wants an angle and a power");
            std::cout << levelcheck::SolutionJson({levelcheck::DragFor(angle, power, 20, 90)}) << "\n";
            return 0;
        } else if (a == "--try" || a == "--play") {
            // Plays one sequence in this process, without the worker pool. The two options differ
            // only in how the shots are written; after parsing they share everything, and both
            // print the shots as a solution that --play can read back.
            long level = 0;
            levelcheck::RunSpec spec;
            if (i + 2 >= args.size() || !ToInt(args[i + 1], level) || level < 1 || level > 1000)
                return Bad(a + " wants a level and shots");
            if (a == "--try" && !ParseShots(args[i + 2], spec.shots))
                return Bad("--try wants shots such as \"30,400;45,300,60\"");
            std::string error;
            if (a == "--play" && !levelcheck::ParseSolution(args[i + 2], spec.shots, error))
                return Bad("--play: " + error);
            spec.level = static_cast<int>(level);
            spec.start = start;
            spec.untilPassWindow = untilWindow;
            // The run has to go on past the meeting of the pairs until the window shows, so it
            // gets 2400 frames after the last shot instead of the default 900.
            if (untilWindow) spec.settleLimit = 60 * 40;
            // This start needs a pass of the level before. Its solution is looked up in
            // `o.assetsDir` as set so far, and without one there is nothing to play first.
            if (start == levelcheck::Start::AfterPass) {
                spec.previousShots = levelcheck::PreviousSolution(spec.level, o.assetsDir);
                if (spec.previousShots.empty()) return Bad("the level before has no recorded solution");
            }
            spec.screenshotDir = shotsDir;
            spec.width = width;
            spec.height = height;
            // The folder must exist before the run writes its first screenshot; with no --shots
            // the path is empty and the run takes none.
            if (!shotsDir.empty()) std::filesystem::create_directories(shotsDir);
            // An array, not a pointer to a literal, because mkdtemp writes the name it chose over
            // the X's. Run empties its settings folder, so it gets a new one that holds nothing
            // else.
            char dir[] = "/tmp/cupid-levelcheck-XXXXXX";
            if (!::mkdtemp(dir)) return Bad("cannot make a temporary settings folder");
            const levelcheck::RunResult r = levelcheck::Run(spec, dir, o.assetsDir);
            std::error_code ec;
            // The result is already in `r`, so the settings folder can go before anything is
            // printed. An error here is ignored and does not change the exit status.
            std::filesystem::remove_all(dir, ec);
            // Without a start the rest of the result holds no run to describe, so only the reason
            // is printed.
            if (!r.booted) {
                std::cerr << "levelcheck: level " << level << " did not start: " << r.error << "\n";
                return 1;
            }
            std::cout << "level " << level << ": " << (r.passed ? "passed" : "not passed") << " (" << r.pairs << " of "
                      << r.target << " pairs) after " << r.shotsUsed << " shot(s), " << r.frames << " frames";
            if (r.stars > 0) std::cout << ", " << r.stars << " star(s)";
            std::cout << "\nanimals hit:";
            for (const auto& h : r.hit) std::cout << " " << h;
            std::cout << "\nprops touched:";
            for (const auto& t : r.touched) std::cout << " " << t;
            std::cout << "\ncupid drag range: " << r.minDis << " to " << r.maxDis << "\n";
            // Printed only when something was lost, floating, stuck or announced; a run without
            // any of these has no "world:" line.
            if (!r.lost.empty() || !r.floating.empty() || r.stuck || r.announced) {
                std::cout << "world:";
                for (const auto& a : r.lost) std::cout << " " << a << " below the world;";
                for (const auto& a : r.floating) std::cout << " " << a << " floating;";
                if (r.stuck) std::cout << " a pair in love stopped getting closer;";
                std::cout << (r.announced ? " the fail window showed" : " no fail window") << "\n";
            }
            std::cout << "end: " << r.digest << "\n";
            std::cout << "\"solution\": " << levelcheck::SolutionJson(spec.shots) << "\n";
            // The status tells a script whether the shots passed: 0 for a pass, 1 for none, the
            // same 1 as for a level that did not start.
            return r.passed ? 0 : 1;
        } else if (!a.empty() && a[0] != '-') {
            // Anything that does not begin with a dash and was not consumed as a value lands here.
            // Levels add up over the arguments, in the order given.
            if (!ParseLevels(a, o.levels)) return Bad("\"" + a + "\" is no level number or range");
        } else {
            return Bad("unknown option \"" + a + "\"");
        }
    }
    // Draws from a saved report and plays nothing. It comes after the loop, so --chart may stand
    // before or after --chart-from.
    if (!chartFrom.empty()) {
        std::ifstream in(chartFrom, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        levelcheck::CheckReport read;
        std::string error;
        // `in` is false when the file could not be opened, and only then is the fixed text used;
        // otherwise `error` holds what the reader objected to.
        if (!in || !levelcheck::ReadReport(text.str(), read, error))
            return Bad(chartFrom + ": " + (in ? error : "cannot be read"));
        if (chartFile.empty()) return Bad("--chart-from wants --chart FILE too");
        if (!levelcheck::WriteChart(read, chartFile, error)) {
            std::cerr << "levelcheck: " << error << "\n";
            return 1;
        }
        std::cout << "chart: " << chartFile << "\n";
        return 0;
    }
    // Narrows the list to levels whose template file is there, starting from the levels given or,
    // with none given, from 1 to 25. The list is never empty afterwards, so the default report and
    // chart files further down are not used with this option.
    if (existing) {
        // An empty `assetsDir` stands for the source tree's assets, so the path has to be filled
        // in here to look for files.
        const std::filesystem::path assets =
            o.assetsDir.empty() ? std::filesystem::path(CUPID_ASSETS_DIR) : o.assetsDir;
        std::vector<int> wanted = o.levels;
        if (wanted.empty())
            for (int n = 1; n <= 25; ++n) wanted.push_back(n);
        o.levels.clear();
        for (int n : wanted) {
            char name[16];
            // There are 25 templates and level numbers go round them: 25 gives 025.json and 26
            // gives 001.json again. The level keeps its own number in the list.
            std::snprintf(name, sizeof name, "%03d.json", (n - 1) % 25 + 1);
            if (std::filesystem::exists(assets / "Level" / name)) o.levels.push_back(n);
        }
        // An empty list would mean all levels to the check, the opposite of what was asked for.
        if (o.levels.empty()) return Bad("no level template exists");
    }
    // The presets apply as a set or not at all. With "--quick --pairs 500" the other search sizes
    // keep their normal defaults, not the small ones here.
    if (quick && !tuned) {
        o.angles = 36;
        o.powers = 4;
        o.pairs = 0;
        o.triples = 0;
        o.targeted = 60;
        o.refine = 0;
        o.beamWidth = 0;
        o.replays = 4;
        o.deadEndChecks = 4;
    }
    // These two belong to --quick itself and hold even when search sizes were given by hand.
    if (quick) {
        o.otherSizes = false;
        o.fullWindows = false;
    }
    o.progress = !quiet;
    // Naming any level leaves both file names as given, so a partial check does not replace the
    // results of all levels. A file named with --report or --chart keeps its name, and only the
    // other one gets the default.
    if (!quick && o.levels.empty()) {
        // A full search of every level refreshes the committed report and chart.
        if (reportFile.empty()) reportFile = std::string(CUPID_SOURCE_DIR) + "/docs/levels/report.json";
        if (chartFile.empty()) chartFile = std::string(CUPID_SOURCE_DIR) + "/docs/levels/difficulty.png";
    }

    const levelcheck::CheckReport report = levelcheck::RunCheck(o);
    std::cout << levelcheck::ReportText(report);
    // Starts from the verdict on the levels. A report or chart that cannot be written turns it to
    // 1 below, but a success there never turns a 1 back to 0.
    int status = report.ok() ? 0 : 1;
    if (!reportFile.empty()) {
        std::filesystem::path p(reportFile);
        // A folder that cannot be made is not reported here; the stream then fails to open, and
        // the test of `out` tells it. A bare file name has no parent folder to make.
        std::error_code ec;
        if (!p.parent_path().empty()) std::filesystem::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        out << levelcheck::ReportJson(report);
        if (!out) {
            std::cerr << "levelcheck: cannot write the report " << reportFile << "\n";
            status = 1;
        } else {
            std::cout << "report: " << reportFile << "\n";
        }
    }
    if (!chartFile.empty()) {
        std::string error;
        // Tried even if the report could not be written, so one failure does not cost the other
        // file.
        if (!levelcheck::WriteChart(report, chartFile, error)) {
            std::cerr << "levelcheck: " << error << "\n";
            status = 1;
        } else {
            std::cout << "chart: " << chartFile << "\n";
        }
    }
    return status;
}
