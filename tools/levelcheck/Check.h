#pragma once
// The level checker: plays each level's recorded solution (fresh, as a
// replay after the round arrow, and as the level after a pass), measures how
// far each recorded shot may stray and still pass, then searches: single
// shots over a grid of angle x power refined around the near-misses, random
// sequences of two and three shots, targeted sequences that hit the animals
// one by one without the level's needed props, and a beam search over angle
// x power x the wait between shots. It reports how often each kind passes,
// how hard it looked, the fewest shots found (which is what `par` must be),
// which props the passing runs used, whether every pass used every prop the
// level needs, whether replays end as fresh starts do, and every run that
// left an animal out of the world, floating, or in a dead end the game did
// not announce.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LevelRun.h"

namespace levelcheck {

struct CheckOptions {
    std::vector<int> levels;  ///< level numbers; empty: every row of the level table
    int angles = 72;          ///< single shots: angles over the full circle
    int powers = 12;          ///< single shots: drag lengths from the cupid's shortest to its longest
    int pairs = 2000;         ///< random two-shot sequences per level
    int triples = 2000;       ///< random three-shot sequences per level
    int targeted = 300;       ///< targeted sequences per level (0: none)
    int refine = 32;          ///< near-misses refined per level and round (0: none)
    int refineRounds = 3;     ///< rounds of refinement, each twice as fine
    int beamWidth = 12;       ///< sequences kept at each depth of the beam search (0: no beam)
    int beamBranch = 256;     ///< beam search: next shots tried after each kept sequence (random angle, power, wait)
    std::vector<int> beamWaits = {30, 90, 180};  ///< beam search: frames waited before the next shot
    int beamDepth = 4;                           ///< the beam looks as deep as the level's par, at most this deep
    bool fullWindows = true;  ///< measure each recorded shot's window; false: only test the ±0.5° x ±10 px box
    int replays = 16;         ///< search runs per level played again as a replay and after a pass
    bool crossLevels = true;  ///< play every other level's recorded solution on each level
    int deadEndChecks = 24;   ///< runs per level that look like a silent dead end played on with the recorded shots
    /// Rules whose findings are warnings rather than failures, for a content
    /// change under way: "world" (runs leaving animals lost, floating or in a
    /// silent dead end), "replays", "windows" (recorded shots' windows and idle
    /// shots), "par" (par, and the solution's number of shots), "needs",
    /// "ideas" (another level's recorded solution passes the level).
    std::set<std::string> warnOnly;
    std::uint32_t seed = 1;
    int jobs = 1;                     ///< worker processes
    bool otherSizes = true;           ///< also play the solutions on 720x1280, 1080x2400 and 1536x2048
    std::filesystem::path assetsDir;  ///< empty: the source tree's assets
    bool progress = true;             ///< progress lines on standard error
};

/// How one kind of search went on one level.
struct KindStats {
    int runs = 0;
    int passes = 0;
    int fewest = 0;  ///< fewest shots of a passing run; 0: none passed
    double rate() const { return runs > 0 ? static_cast<double>(passes) / runs : 0.0; }
};

/// How far one recorded shot may stray and still pass (with the others as recorded).
struct ShotWindow {
    float angle = 0, power = 0;
    int wait = 0;
    float angleMinus = 0, anglePlus = 0;  ///< degrees each way that still pass
    float powerMinus = 0, powerPlus = 0;  ///< reference pixels each way that still pass
    bool boxPasses = false;               ///< every corner of the ±0.5° x ±10 px box passes
    bool idle = false;                    ///< the solution passes without this shot
    bool Wide() const;                    ///< at least ±0.5° and ±10 px, corners too
};

/// One kind of trouble a run left behind, over all the runs of a level.
struct Fault {
    int runs = 0;
    std::vector<Drag> example;
    std::string what;  ///< the example's animals
};

struct LevelReport {
    int number = 0;
    std::string id, templateName, background;
    int target = 0;
    std::vector<std::string> needs;                  ///< every prop kind a pass must use (the first set)
    std::vector<std::vector<std::string>> needSets;  ///< alternative sets; a pass must use all of one
    int par = 0;                                     ///< 0: the level gives none
    std::string notes;
    bool hasSolution = false;
    std::vector<Drag> solution;
    std::map<std::string, bool> solutionBySize;   ///< "1080x1920" -> passed
    std::map<std::string, bool> solutionByStart;  ///< "retry", "afterPass" -> passed (on 1080x1920)
    std::vector<ShotWindow> windows;              ///< each recorded shot's window
    int solutionShots = 0;
    int solutionStars = 0;  ///< stars the game gave the recorded solution on 1080x1920 (0: it did not pass)
    std::vector<std::string> solutionTouched;
    std::vector<std::string> solutionBabies;  ///< baby ids the solution adds to the collection
    KindStats single, two, three, targeted, refined, beam;
    /// How often a random last shot passes after a good start: the beam's rate
    /// where the beam ran (the best first shots, then random ones; levels of two
    /// shots or more), else the grid's (a level of one shot has no start to make).
    /// The nearest the search comes to a careful player: the curve's measure.
    double CarefulRate() const { return beam.runs > 0 ? beam.rate() : single.rate(); }
    int beamDepth = 0;                         ///< deepest sequences the beam search played
    std::map<std::string, long long> effort;   ///< runs played for this level, by part of the check
    int replayRuns = 0, replayMismatches = 0;  ///< search runs played again, and how many ended otherwise
    std::vector<Drag> replayExample;
    std::string replayWhat;
    Fault lost, floating, silentDeadEnd;  ///< silentDeadEnd: looked dead, and the recorded shots could not finish it
    int deadEndLookalikes = 0;        ///< runs that ended stuck or with an animal in love lost or floating, unannounced
    int deadEndsLookedAt = 0;         ///< of those, played on with the recorded shots
    Fault falseAlarm;                 ///< the fail window showed, yet playing on past it with the recorded shots passed
    int alarms = 0;                   ///< runs that got the fail window for a stuck pair
    int alarmsLookedAt = 0;           ///< of those, played on past it with the recorded shots
    std::vector<int> passedByOthers;  ///< levels whose recorded solutions pass this one
    std::vector<std::vector<Drag>> candidates;  ///< passes with the fewest shots of those using the needs
    std::vector<std::string> sharedAims;        ///< recorded shots aimed as another level's recorded shot
    int fewest = 0;                             ///< over every kind and the solution; 0: nothing passed
    std::vector<Drag> fewestDrags;              ///< a passing run with that many shots
    int passingRuns = 0;
    std::vector<std::string> everyPassTouched;  ///< "Kind:Name" touched by every passing run
    std::vector<std::string> everyPassKinds;    ///< prop kinds touched by every passing run
    std::map<std::string, int> touchCounts;     ///< "Kind:Name" -> passing runs that touched it
    int passesWithoutNeeds = 0;                 ///< passing runs that skipped a needed prop
    std::vector<Drag> withoutNeedsExample;
    int passesWithoutProps = 0;         ///< passing runs that touched no prop but floors
    std::vector<std::string> problems;  ///< each fails the check
    std::vector<std::string> warnings;
    bool ok() const { return problems.empty(); }
};

struct CheckReport {
    CheckOptions options;
    std::vector<LevelReport> levels;
    long long runs = 0;
    std::vector<std::string> babiesGiven;    ///< baby ids the checked levels' solutions give, sorted
    std::vector<std::string> babiesMissing;  ///< baby ids of the pairing table no solution gives
    double seconds = 0;
    bool ok() const {
        for (const auto& l : levels)
            if (!l.ok()) return false;
        return true;
    }
};

/// Whether a run that touched `touched` ("Kind:Name") used every prop of one of the sets.
bool UsesNeeds(const std::vector<std::vector<std::string>>& needSets, const std::vector<std::string>& touched);

/// The recorded solution of the level a player passes just before level
/// `number` (the last row of the table before the first); empty when it has
/// none. `assetsDir` empty: the source tree's assets.
std::vector<Drag> PreviousSolution(int number, const std::filesystem::path& assetsDir);

/// The rules `CheckOptions::warnOnly` may name.
const std::vector<std::string>& Rules();

/// The prop kinds a level may name in `needs`.
const std::vector<std::string>& PropKinds();

/// Runs the check. Progress goes to standard error when asked for.
CheckReport RunCheck(const CheckOptions& options);

/// Moves each recorded shot of level `level`'s solution, in turn and the
/// others as they are, to the middle of the region of angle x drag length
/// where the solution still passes: the point of a 25 x 17 grid (3 degrees
/// and 40 px each way) farthest, in units of half a degree and ten pixels,
/// from any point that fails (its clearance: above 1, the half-degree and
/// ten-pixel box passes with room). `rounds` passes over the shots; the
/// result is rounded to whole pixels; `margin` gets each shot's clearance.
/// Empty when the level has no recorded solution.
std::vector<Drag> CentreSolution(int level, const CheckOptions& options, int rounds, std::vector<float>& margin);

/// The report as JSON text (the full report file).
std::string ReportJson(const CheckReport& report);
/// Reads drags in the solution format (a JSON array); false with `error`.
bool ParseSolution(const std::string& text, std::vector<Drag>& out, std::string& error);
/// A drag list in the solution format of a level template.
std::string SolutionJson(const std::vector<Drag>& drags);
/// A short human summary, one block per level.
std::string ReportText(const CheckReport& report);
/// Reads back what the chart needs from a report file's text; false with `error`.
bool ReadReport(const std::string& text, CheckReport& report, std::string& error);
/// Writes the chart of the levels' pass rates (a PNG); false with `error` on failure.
bool WriteChart(const CheckReport& report, const std::filesystem::path& file, std::string& error);

}  // namespace levelcheck
