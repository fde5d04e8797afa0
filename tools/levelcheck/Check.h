#pragma once
// The level checker: plays each level's recorded solution, then searches
// single shots (a grid over angle x power), random sequences of two and three
// shots, and targeted sequences that hit the animals one by one without the
// level's needed props; it reports how often each kind passes, the fewest
// shots found, which props the passing runs used, and whether the level
// really needs the props it declares.

#include <cstdint>
#include <filesystem>
#include <map>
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

struct LevelReport {
    int number = 0;
    std::string id, templateName, background;
    int target = 0;
    std::vector<std::string> needs;
    int par = 0;  ///< 0: the level gives none
    std::string notes;
    bool hasSolution = false;
    std::vector<Drag> solution;
    std::map<std::string, bool> solutionBySize;  ///< "1080x1920" -> passed
    int solutionShots = 0;
    std::vector<std::string> solutionTouched;
    std::vector<std::string> solutionBabies;  ///< baby ids the solution adds to the collection
    KindStats single, two, three, targeted;
    int fewest = 0;                 ///< over every kind and the solution; 0: nothing passed
    std::vector<Drag> fewestDrags;  ///< a passing run with that many shots
    int passingRuns = 0;
    std::vector<std::string> everyPassTouched;  ///< "Kind:Name" touched by every passing run
    std::vector<std::string> everyPassKinds;    ///< prop kinds touched by every passing run
    std::map<std::string, int> touchCounts;     ///< "Kind:Name" -> passing runs that touched it
    int passesWithoutNeeds = 0;                 ///< passing runs that touched none of `needs`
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

/// The prop kinds a level may name in `needs`.
const std::vector<std::string>& PropKinds();

/// Runs the check. Progress goes to standard error when asked for.
CheckReport RunCheck(const CheckOptions& options);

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
