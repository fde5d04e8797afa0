/*
 * Checks the game's levels by playing them: reads the level table and templates, sends batches of
 * runs to RunAll and gathers the outcomes in a CheckReport. RunCheck works in phases that feed one
 * another: recorded solutions or empty probe runs give the range of shot power, grid and random
 * shots search within it, and single shots that hit an animal are recombined into targeted
 * sequences. In all phases a job, its tag and its result share one index, which leads a result
 * back to its level. The passing runs are then reduced to problems, warnings and summaries.
 * ReportText and ReportJson write the report out, and ReadReport takes the main figures back from
 * the JSON.
 */
#include "Check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

#include "Pool.h"
#include "data/Level_Config.h"
#include "data/Merge_Config.h"

namespace levelcheck {

namespace {

using json = nlohmann::json;

// The power range, the playable flag and the prop summary are taken from this size alone; the
// other sizes only show whether the recorded solution still passes there.
const char* const kReferenceSize = "1080x1920";
const char* const kOtherSizes[] = {"720x1280", "1080x2400", "1536x2048"};

// The numeric value goes into the seed in JobRandom, so reordering these or inserting one before
// Two, Three or Targeted changes the random sequences a given seed produces.
enum class Kind { Solution, Probe, Single, Two, Three, Targeted };

// Says what the job at the same index was for. Jobs and tags must be filled and cleared together,
// or results are booked to the wrong level.
struct JobTag {
    std::size_t level = 0;  // index into the report's levels
    Kind kind = Kind::Single;
    // Also the key under which a solution's outcome is stored in solutionBySize.
    std::string size;
};

// True only when both numbers were read: "720x1280" gives w 720 and h 1280.
bool ParseSize(const std::string& s, int& w, int& h) { return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2; }

// The part before the first colon: "Box:2" gives "Box". Without a colon find returns npos and the
// whole string is the kind.
std::string KindOf(const std::string& touched) { return touched.substr(0, touched.find(':')); }

/// Drags of the solution format: [{"drag": [x1, y1, x2, y2], "frames": N, "wait": M}, ...].
bool ReadDrags(const json& sol, std::vector<Drag>& out, std::string& error) {
    // An empty list is refused too, so success means at least one drag was added.
    if (!sol.is_array() || sol.empty()) {
        error = "\"solution\" must be a list of drags";
        return false;
    }
    for (const auto& s : sol) {
        // The tests run left to right and stop at the first failure, so the array is only looked
        // into once it is known to exist with four entries. The bound of 1e5 keeps the rounding
        // below within the range of int.
        const bool okDrag = s.is_object() && s.contains("drag") && s["drag"].is_array() && s["drag"].size() == 4 &&
                            std::all_of(s["drag"].begin(), s["drag"].end(), [](const json& v) {
                                return v.is_number() && std::fabs(v.get<double>()) < 1e5;
                            });
        if (!okDrag) {
            error = "a \"solution\" step is not {\"drag\": [x1, y1, x2, y2], \"frames\": N, \"wait\": M}";
            return false;
        }
        Drag d;
        d.x1 = static_cast<int>(std::lround(s["drag"][0].get<double>()));
        d.y1 = static_cast<int>(std::lround(s["drag"][1].get<double>()));
        d.x2 = static_cast<int>(std::lround(s["drag"][2].get<double>()));
        d.y2 = static_cast<int>(std::lround(s["drag"][3].get<double>()));
        // A missing or fractional count is not an error: frames falls back to 20 and wait to 0.
        d.frames = s.contains("frames") && s["frames"].is_number_integer() ? s["frames"].get<int>() : 20;
        d.wait = s.contains("wait") && s["wait"].is_number_integer() ? s["wait"].get<int>() : 0;
        // Out-of-range counts are pulled in rather than refused: 0 frames becomes 1, and a wait of
        // 5000 becomes 3600.
        d.frames = std::clamp(d.frames, 1, 600);
        d.wait = std::clamp(d.wait, 0, 60 * 60);
        // Drags are appended as they are read, so after an error in a later step the earlier ones
        // are still in `out`.
        out.push_back(d);
    }
    return true;
}

/// Reads a level template's tool members; problems go to the report.
void ReadTemplate(LevelReport& l, const std::filesystem::path& assets) {
    // A template named "a" is looked up as Level/a.json under the assets directory.
    const std::filesystem::path file = assets / "Level" / (l.templateName + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        l.problems.push_back("no level template " + file.string());
        return;
    }
    // The last argument turns parse exceptions off; broken JSON comes back as a discarded value,
    // which the next test catches.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        l.problems.push_back("the level template " + file.string() + " is not a JSON object");
        return;
    }
    if (doc.contains("notes") && doc["notes"].is_string()) l.notes = doc["notes"].get<std::string>();
    // A missing par is fine. A bad one is reported but does not stop the reading, so the needs and
    // the solution are still checked.
    if (doc.contains("par")) {
        if (doc["par"].is_number_integer() && doc["par"].get<int>() > 0)
            l.par = doc["par"].get<int>();
        else
            l.problems.push_back("\"par\" must be a whole number of shots, 1 or more");
    }
    if (doc.contains("needs")) {
        if (!doc["needs"].is_array()) {
            l.problems.push_back("\"needs\" must be a list of prop kinds");
        } else {
            // Only known kinds enter l.needs. An unknown name kept there could match no touched
            // prop and would distort the later test for passes without needs. Entries that are not
            // strings are dumped as JSON so that the message can show them.
            for (const auto& n : doc["needs"]) {
                const std::string k = n.is_string() ? n.get<std::string>() : n.dump();
                const auto& kinds = PropKinds();
                if (!n.is_string() || std::find(kinds.begin(), kinds.end(), k) == kinds.end())
                    l.problems.push_back("\"needs\" names " + k + ", which is no prop kind");
                else
                    l.needs.push_back(k);
            }
        }
    }
    // A level without a solution gets a problem, yet RunCheck still probes and searches it.
    if (!doc.contains("solution")) {
        l.problems.push_back("no recorded \"solution\"");
        return;
    }
    const json& sol = doc["solution"];
    if (!sol.is_array() || sol.empty()) {
        l.problems.push_back("\"solution\" must be a list of drags");
        return;
    }
    std::string error;
    // Clearing removes the drags that were read before the faulty step, so a half-read solution is
    // not played.
    if (!ReadDrags(sol, l.solution, error)) {
        l.problems.push_back(error);
        l.solution.clear();
        return;
    }
    // Set only after a full read, so hasSolution implies a solution of one drag or more.
    l.hasSolution = true;
}

/// A deterministic random source for one job of one level.
std::mt19937 JobRandom(std::uint32_t seed, int level, Kind kind, int index) {
    // The generator depends on these four values alone, so a sequence stays the same whatever the
    // number of parallel jobs, the order of completion or the other levels chosen.
    std::seed_seq seq{seed, static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(kind),
                      static_cast<std::uint32_t>(index)};
    return std::mt19937(seq);
}

// Needs minDis <= maxDis, as the distribution requires. The draws come in a fixed order, angle,
// power, wait; changing that order changes the sequences for a given seed.
Drag RandomShot(std::mt19937& rng, float minDis, float maxDis) {
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), power(minDis, maxDis);
    // Both ends are included, so the pause after a random shot is 20 to 150.
    std::uniform_int_distribution<int> wait(20, 150);
    const float a = angle(rng);
    const float p = power(rng);
    return DragFor(a, p, 10, wait(rng));
}

/// Progress of a long phase on standard error: one line rewritten in place on
/// a terminal, else a line at every tenth.
class Progressor {
public:
    // Descriptor 2 is standard error, the stream the progress is written to.
    Progressor(bool on, std::string what) : mOn(on), mTty(::isatty(2) != 0), mWhat(std::move(what)) {}
    /// Ends the phase's line on a terminal.
    void Finish() {
        // The line rewritten in place has no newline of its own. One is added only if something
        // was shown, so a silent phase leaves no blank line.
        if (mOn && mTty && mShown) std::fputc('\n', stderr);
        mShown = false;
    }
    // Called with the runs done so far and the total; a total of zero returns early, which also
    // keeps the divisions below valid.
    void operator()(std::size_t done, std::size_t total) {
        if (!mOn || total == 0) return;
        const auto now = std::chrono::steady_clock::now();
        // Integer division gives the tenth reached: 37 of 120 runs gives 370 / 120 = 3.
        const int tenth = static_cast<int>(10 * done / total);
        // On a terminal, updates less than 250 ms apart are dropped; elsewhere a line is written
        // only when the tenth changes. The final call passes in both cases, so the last state
        // shown is the complete one. mTenth starts at -1 so that tenth 0 counts as a change.
        if (mTty ? (done < total && now - mLast < std::chrono::milliseconds(250)) : (tenth == mTenth && done < total))
            return;
        mLast = now;
        mTenth = tenth;
        mShown = true;
        const double secs = std::chrono::duration<double>(now - mStart).count();
        // Assumes the remaining runs take as long on average as those done: 30 of 120 after 10 s
        // gives 10 * 90 / 30 = 30 s left.
        const double eta = done > 0 ? secs * static_cast<double>(total - done) / static_cast<double>(done) : 0.0;
        // The carriage return goes back to the start of the line, and the trailing spaces cover
        // leftovers when the new text is a little shorter.
        std::fprintf(stderr, "%slevelcheck: %s: %zu/%zu runs (%d%%), %.0f s, about %.0f s left%s", mTty ? "\r" : "",
                     mWhat.c_str(), done, total, static_cast<int>(100 * done / total), secs, eta, mTty ? "   " : "\n");
        std::fflush(stderr);
    }

private:
    bool mOn, mTty;
    bool mShown = false;
    int mTenth = -1;
    std::string mWhat;
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point mLast{};
};

}  // namespace

// ReadTemplate accepts only these names in "needs". They are compared with what KindOf returns for
// touched props, so the spelling must match the prefixes in those entries.
const std::vector<std::string>& PropKinds() {
    static const std::vector<std::string> kinds = {"Floor", "Box",    "Stone",    "Reflector",
                                                   "Rope",  "Seesaw", "MTrigger", "Jiedian"};
    return kinds;
}

// Plays the chosen levels and judges them. The order of the phases matters: the first finds the
// power range the second needs, and the second collects the direct shots the third combines. A
// level that cannot be read or started stays in the report with its problem instead of ending the
// check.
CheckReport RunCheck(const CheckOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    CheckReport report;
    report.options = o;
    const std::filesystem::path assets = o.assetsDir.empty() ? std::filesystem::path(CUPID_ASSETS_DIR) : o.assetsDir;

    Level_Config::Load();
    const auto& table = Level_Config::GetAll();
    // An empty choice means levels 1 up to the size of the table, which expects row ids numbered
    // without gaps; a gap is reported as a missing row.
    std::vector<int> numbers = o.levels;
    if (numbers.empty())
        for (int i = 1; i <= static_cast<int>(table.size()); ++i) numbers.push_back(i);
    for (int n : numbers) {
        LevelReport l;
        l.number = n;
        l.id = std::to_string(n);
        const Level_ConfigData* row = Level_Config::Get(l.id);
        // Such a level keeps an empty templateName, by which phase 1 skips it; it then never
        // becomes playable, so the later phases skip it as well.
        if (!row) {
            l.problems.push_back("the level table has no row " + l.id);
            report.levels.push_back(l);
            continue;
        }
        l.templateName = row->Level;
        l.background = row->PrefabBG;
        l.target = row->Target;
        ReadTemplate(l, assets);
        // Levels 1 and 2 may go without needs. A level that already has problems is left out,
        // since its needs may be empty only because the template could not be read.
        if (l.number >= 3 && l.needs.empty() && l.problems.empty())
            l.warnings.push_back("declares no \"needs\": nothing proves a prop is needed");
        report.levels.push_back(l);
    }

    // Phase 1: the solutions (on every size), or an empty run that reads the cupid.
    std::vector<RunSpec> jobs;
    // Filled in step with jobs: tags[j] describes jobs[j] and results[j].
    std::vector<JobTag> tags;
    for (std::size_t li = 0; li < report.levels.size(); ++li) {
        LevelReport& l = report.levels[li];
        if (l.templateName.empty()) continue;
        std::vector<std::string> sizes = {kReferenceSize};
        if (o.otherSizes) sizes.insert(sizes.end(), std::begin(kOtherSizes), std::end(kOtherSizes));
        // A probe only reads the power range, which is taken from the reference size, so one run
        // is enough. With otherSizes on, a level with a solution gets four runs and one without
        // gets a single run.
        if (!l.hasSolution) sizes = {kReferenceSize};
        for (const std::string& size : sizes) {
            RunSpec s;
            s.level = l.number;
            ParseSize(size, s.width, s.height);
            if (l.hasSolution) {
                s.shots = l.solution;
                s.untilPassWindow = true;
                s.settleLimit = 60 * 40;
            } else {
                // No shots and no settling time: the probe need only start the level and report
                // its power range.
                s.settleLimit = 0;
            }
            jobs.push_back(s);
            tags.push_back({li, l.hasSolution ? Kind::Solution : Kind::Probe, size});
        }
    }
    Progressor p1(o.progress, "solutions");
    // Passed by reference so that p1 itself records whether a line was shown; with a copy, Finish
    // would not know to end it.
    std::vector<RunResult> results = RunAll(jobs, o.jobs, o.assetsDir, std::ref(p1));
    p1.Finish();
    report.runs += static_cast<long long>(jobs.size());

    // Both are indexed like report.levels and filled only from the run on the reference size.
    std::vector<float> minDis(report.levels.size(), 0), maxDis(report.levels.size(), 0);
    std::vector<bool> playable(report.levels.size(), false);
    // Every passing run of a level, with its shots, for the prop summary.
    std::vector<std::vector<std::pair<RunResult, std::vector<Drag>>>> passing(report.levels.size());

    for (std::size_t j = 0; j < jobs.size(); ++j) {
        LevelReport& l = report.levels[tags[j].level];
        const RunResult& r = results[j];
        // A failed start is a problem on any size, but only one on the reference size leaves the
        // level unplayable and out of the search.
        if (!r.booted) {
            l.problems.push_back("the level did not start on " + tags[j].size + ": " + r.error);
            continue;
        }
        if (tags[j].size == kReferenceSize) {
            playable[tags[j].level] = true;
            minDis[tags[j].level] = r.minDis;
            maxDis[tags[j].level] = r.maxDis;
        }
        // A probe has nothing more to give than the power range stored above.
        if (tags[j].kind != Kind::Solution) continue;
        l.solutionBySize[tags[j].size] = r.passed;
        if (!r.passed) {
            l.problems.push_back("the recorded solution does not pass on " + tags[j].size + " (" +
                                 std::to_string(r.pairs) + " of " + std::to_string(r.target) + " pairs met)");
            continue;
        }
        // Details are kept from one size only, so a solution that passes on all four counts as one
        // passing run in the summary, not four.
        if (tags[j].size == kReferenceSize) {
            l.solutionShots = r.shotsUsed;
            l.solutionTouched = r.touched;
            l.solutionBabies = r.babies;
            if (r.babies.empty())
                l.warnings.push_back("the solution's pair gives no baby (no pairing row for its two characters)");
            passing[tags[j].level].push_back({r, l.solution});
        }
    }

    // Phase 2: single shots over a grid, random two- and three-shot sequences.
    jobs.clear();
    // Both lists are emptied together to keep their indexes matched for the next batch.
    tags.clear();
    for (std::size_t li = 0; li < report.levels.size(); ++li) {
        if (!playable[li]) continue;
        const LevelReport& l = report.levels[li];
        // Keeps hi from falling below lo, which RandomShot's distribution does not allow.
        const float lo = minDis[li], hi = std::max(maxDis[li], minDis[li]);
        for (int a = 0; a < o.angles; ++a)
            for (int p = 0; p < o.powers; ++p) {
                // Spreads the angles evenly over the circle from -180 and leaves out +180, the
                // same direction: 8 angles give -180, -135 and so on up to 135.
                const float angle = -180.0f + 360.0f * static_cast<float>(a) / static_cast<float>(o.angles);
                // Includes both ends of the range: with lo 100, hi 300 and 5 powers the steps are
                // 100, 150, 200, 250, 300. A single power uses hi, which also avoids dividing by
                // zero.
                const float power =
                    o.powers > 1 ? lo + (hi - lo) * static_cast<float>(p) / static_cast<float>(o.powers - 1) : hi;
                RunSpec s;
                s.level = l.number;
                s.shots = {DragFor(angle, power, 10, 0)};
                jobs.push_back(s);
                tags.push_back({li, Kind::Single, kReferenceSize});
            }
        for (int shots : {2, 3}) {
            const int count = shots == 2 ? o.pairs : o.triples;
            const Kind kind = shots == 2 ? Kind::Two : Kind::Three;
            for (int i = 0; i < count; ++i) {
                // A fresh generator per sequence means that raising the count from 100 to 200
                // keeps the first 100 sequences and adds new ones.
                std::mt19937 rng = JobRandom(o.seed, l.number, kind, i);
                RunSpec s;
                s.level = l.number;
                for (int k = 0; k < shots; ++k) s.shots.push_back(RandomShot(rng, lo, hi));
                jobs.push_back(s);
                tags.push_back({li, kind, kReferenceSize});
            }
        }
    }
    Progressor p2(o.progress, "search");
    results = RunAll(jobs, o.jobs, o.assetsDir, std::ref(p2));
    p2.Finish();
    report.runs += static_cast<long long>(jobs.size());

    // Shots that hit an animal first without touching a needed prop, by animal.
    std::vector<std::map<std::string, std::vector<Drag>>> direct(report.levels.size());
    // Books one run of the search under its kind and, if it passed, keeps it for the summary.
    // Callers leave out runs that did not start, so these do not lower the pass rate.
    auto record = [&](std::size_t li, Kind kind, const RunResult& r, const std::vector<Drag>& shots) {
        LevelReport& l = report.levels[li];
        KindStats& k = kind == Kind::Single  ? l.single
                       : kind == Kind::Two   ? l.two
                       : kind == Kind::Three ? l.three
                                             : l.targeted;
        ++k.runs;
        if (!r.passed) return;
        ++k.passes;
        // Zero stands for no pass yet, so the first pass always sets the value.
        if (k.fewest == 0 || r.shotsUsed < k.fewest) k.fewest = r.shotsUsed;
        // Keeps only the shots played up to the pass: a three-shot sequence that passes on its
        // second shot is stored as two drags. The minimum keeps the end within the list.
        passing[li].push_back(
            {r, std::vector<Drag>(shots.begin(), shots.begin() + std::min<std::size_t>(shots.size(), r.shotsUsed))});
    };
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const RunResult& r = results[j];
        const std::size_t li = tags[j].level;
        // Only a warning, because the level did start in phase 1. The run stays out of the
        // statistics though it is included in report.runs.
        if (!r.booted) {
            report.levels[li].warnings.push_back("a search run failed: " + r.error);
            continue;
        }
        record(li, tags[j].kind, r, jobs[j].shots);
        // Passing is not required here; a single shot that hits an animal is useful either way. It
        // is filed under the first animal hit. With no declared needs usedNeed is false, so all
        // hitting shots are taken.
        if (tags[j].kind == Kind::Single && !r.hit.empty()) {
            const auto& needs = report.levels[li].needs;
            const bool usedNeed = std::any_of(r.touched.begin(), r.touched.end(), [&](const std::string& t) {
                return std::find(needs.begin(), needs.end(), KindOf(t)) != needs.end();
            });
            if (!usedNeed) direct[li][r.hit.front()].push_back(jobs[j].shots.front());
        }
    }

    // Phase 3: targeted sequences, one direct shot per animal, in a random order.
    jobs.clear();
    tags.clear();
    for (std::size_t li = 0; li < report.levels.size() && o.targeted > 0; ++li) {
        const LevelReport& l = report.levels[li];
        std::vector<std::string> animals;
        // The map yields the names in sorted order, so the shuffle starts from the same list each
        // time and the seed alone decides the result.
        for (const auto& [name, shots] : direct[li]) animals.push_back(name);
        // Two hits for each pair wanted: a target of 2 allows up to 4 shots, and a target of 0 is
        // treated as 1.
        const std::size_t hits = static_cast<std::size_t>(2 * std::max(l.target, 1));
        // One animal cannot form a pair, so such a level gets no targeted runs.
        if (animals.size() < 2) continue;
        for (int i = 0; i < o.targeted; ++i) {
            std::mt19937 rng = JobRandom(o.seed, l.number, Kind::Targeted, i);
            std::vector<std::string> order = animals;
            std::shuffle(order.begin(), order.end(), rng);
            // The minimum means this only ever shortens the list: 5 animals with hits 4 leaves 4,
            // while 3 animals stay 3.
            order.resize(std::min(order.size(), hits));
            RunSpec s;
            s.level = l.number;
            for (const std::string& a : order) {
                // The names come from the keys of this map, and a key is created only together
                // with its first shot, so the list is not empty and size() - 1 does not wrap
                // around.
                const auto& options = direct[li][a];
                Drag d = options[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(rng)];
                // Grid shots were made with a wait of 0; in a sequence they need a pause before
                // the next one.
                d.wait = 90;
                s.shots.push_back(d);
            }
            jobs.push_back(s);
            tags.push_back({li, Kind::Targeted, kReferenceSize});
        }
    }
    Progressor p3(o.progress, "targeted");
    results = RunAll(jobs, o.jobs, o.assetsDir, std::ref(p3));
    p3.Finish();
    report.runs += static_cast<long long>(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j)
        if (results[j].booted) record(tags[j].level, Kind::Targeted, results[j], jobs[j].shots);

    // Summaries and verdicts.
    for (std::size_t li = 0; li < report.levels.size(); ++li) {
        LevelReport& l = report.levels[li];
        const auto& runs = passing[li];
        l.passingRuns = static_cast<int>(runs.size());
        // Running intersections over the passing runs. Kinds are followed separately because runs
        // touching "Box:1" and "Box:2" share no prop but do share the kind Box.
        std::set<std::string> every, everyKinds;
        bool first = true;
        for (const auto& [r, shots] : runs) {
            std::set<std::string> kinds;
            for (const std::string& t : r.touched) {
                ++l.touchCounts[t];
                kinds.insert(KindOf(t));
            }
            // The first run seeds both sets. Starting the intersection from empty sets would leave
            // them empty for good.
            if (first) {
                every = {r.touched.begin(), r.touched.end()};
                everyKinds = kinds;
                first = false;
            } else {
                std::set<std::string> a, b;
                // set_intersection needs both ranges sorted, so r.touched must iterate in
                // ascending order just as the std::set does.
                std::set_intersection(every.begin(), every.end(), r.touched.begin(), r.touched.end(),
                                      std::inserter(a, a.end()));
                std::set_intersection(everyKinds.begin(), everyKinds.end(), kinds.begin(), kinds.end(),
                                      std::inserter(b, b.end()));
                every = a;
                everyKinds = b;
            }
            // The floor does not count as a prop here: a run that touched only the floor, or
            // nothing, is a pass without props.
            const bool anyProp =
                std::any_of(kinds.begin(), kinds.end(), [](const std::string& k) { return k != "Floor"; });
            if (!anyProp) ++l.passesWithoutProps;
            if (!l.needs.empty()) {
                // Touching one of the needed kinds is enough; a run is counted below only if it
                // touched none of them.
                const bool usedNeed = std::any_of(l.needs.begin(), l.needs.end(),
                                                  [&](const std::string& n) { return kinds.count(n) > 0; });
                if (!usedNeed) {
                    // Keeps the shortest example, and the earlier one on a tie.
                    if (l.passesWithoutNeeds == 0 || shots.size() < l.withoutNeedsExample.size())
                        l.withoutNeedsExample = shots;
                    ++l.passesWithoutNeeds;
                }
            }
            const int used = r.shotsUsed;
            // Strictly fewer, so ties keep the earlier run. The recorded solution was stored first
            // and therefore wins a tie against the search. Zero means unset and is never taken as
            // a minimum.
            if (used > 0 && (l.fewest == 0 || used < l.fewest)) {
                l.fewest = used;
                l.fewestDrags = shots;
            }
        }
        l.everyPassTouched = {every.begin(), every.end()};
        l.everyPassKinds = {everyKinds.begin(), everyKinds.end()};
        // Getting past the needed props is a problem, while the mismatches with par below are only
        // warnings.
        if (l.passesWithoutNeeds > 0) {
            std::string needs;
            for (const auto& n : l.needs) needs += (needs.empty() ? "" : ", ") + n;
            l.problems.push_back(std::to_string(l.passesWithoutNeeds) + " passing run(s) touched none of the needed " +
                                 needs + "; for example " + SolutionJson(l.withoutNeedsExample));
        }
        // A par of 0 means none was declared. With par 3 and a passing run of 2 shots, the warning
        // quotes those drags.
        if (l.par > 0 && l.fewest > 0 && l.fewest < l.par)
            l.warnings.push_back("\"par\" is " + std::to_string(l.par) + " but " + std::to_string(l.fewest) +
                                 " shot(s) pass: " + SolutionJson(l.fewestDrags));
        if (l.par > 0 && l.hasSolution && l.solutionShots > 0 && l.solutionShots < l.par)
            l.warnings.push_back("the recorded solution passes with fewer shots than \"par\"");
    }
    // The collection over the checked levels: which babies their solutions give.
    std::set<std::string> given;
    // solutionBabies is filled only by a solution that passes on the reference size, so babies
    // from search runs do not count.
    for (const LevelReport& l : report.levels) given.insert(l.solutionBabies.begin(), l.solutionBabies.end());
    report.babiesGiven = {given.begin(), given.end()};
    Merge_Config::Load();
    std::set<std::string> all;
    for (const auto& [id, row] : Merge_Config::GetAll())
        if (!row.BabyID.empty()) all.insert(row.BabyID);
    // Compared with the whole pairing table, so a check of only a few levels lists the babies of
    // the other levels as missing.
    for (const std::string& b : all)
        if (!given.count(b)) report.babiesMissing.push_back(b);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

// Reads drags given as text under the same rules as a template's solution. It appends to `out`
// without clearing it, and after an error the steps before the faulty one may already be there.
bool ParseSolution(const std::string& text, std::vector<Drag>& out, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the drags are not JSON";
        return false;
    }
    return ReadDrags(doc, out, error);
}

// Writes the format ReadDrags accepts, so an example quoted in a problem or warning can be used as
// a template's "solution". No drags give "[]", which ReadDrags refuses.
std::string SolutionJson(const std::vector<Drag>& drags) {
    json a = json::array();
    for (const Drag& d : drags)
        a.push_back({{"drag", {d.x1, d.y1, d.x2, d.y2}}, {"frames", d.frames}, {"wait", d.wait}});
    return a.dump();
}

namespace {

json StatsJson(const KindStats& k) {
    // Rounded to six decimals: 1 pass in 3 runs is written as 0.333333.
    json j = {{"runs", k.runs}, {"passes", k.passes}, {"rate", std::round(k.rate() * 1e6) / 1e6}};
    // Null rather than 0 when nothing passed; ReadReport turns it back into 0.
    j["fewestShots"] = k.fewest > 0 ? json(k.fewest) : json(nullptr);
    return j;
}

// Parsing the text again embeds the drags as a JSON array instead of one quoted string.
json DragsJson(const std::vector<Drag>& drags) { return json::parse(SolutionJson(drags)); }

}  // namespace

std::string ReportJson(const CheckReport& r) {
    json levels = json::array();
    for (const LevelReport& l : r.levels) {
        json shots = json::array();
        // Gives the same drags as aim for a reader, the angle to one decimal and the power as a
        // whole number.
        for (const Drag& d : l.fewestDrags)
            shots.push_back({{"angle", std::round(AngleOf(d) * 10.0f) / 10.0f}, {"power", std::round(PowerOf(d))}});
        json j = {{"level", l.number},
                  {"template", l.templateName},
                  {"background", l.background},
                  {"target", l.target},
                  {"needs", l.needs},
                  {"par", l.par > 0 ? json(l.par) : json(nullptr)},
                  {"notes", l.notes},
                  {"ok", l.ok()},
                  {"problems", l.problems},
                  {"warnings", l.warnings},
                  {"solution",
                   {{"recorded", l.hasSolution},
                    {"passesOn", l.solutionBySize},
                    {"shots", l.solutionShots},
                    {"touched", l.solutionTouched},
                    {"babies", l.solutionBabies}}},
                  {"single", StatsJson(l.single)},
                  {"twoShots", StatsJson(l.two)},
                  {"threeShots", StatsJson(l.three)},
                  {"targeted", StatsJson(l.targeted)},
                  {"fewestShots", l.fewest > 0 ? json(l.fewest) : json(nullptr)},
                  {"fewestShotsSolution", DragsJson(l.fewestDrags)},
                  {"fewestShotsAim", shots},
                  {"passingRuns", l.passingRuns},
                  {"touchedByEveryPass", l.everyPassTouched},
                  {"kindsTouchedByEveryPass", l.everyPassKinds},
                  {"passingRunsTouching", l.touchCounts},
                  {"passesWithoutNeeds", l.passesWithoutNeeds},
                  {"passesWithoutProps", l.passesWithoutProps}};
        levels.push_back(j);
    }
    const CheckOptions& o = r.options;
    // ReadReport accepts only this format string, so the two must change together. The sizes below
    // repeat kReferenceSize and kOtherSizes and must follow them. The elapsed seconds are not
    // written.
    json doc = {{"format", "cupid-levelcheck/1"},
                {"search",
                 {{"angles", o.angles},
                  {"powers", o.powers},
                  {"twoShotSequences", o.pairs},
                  {"threeShotSequences", o.triples},
                  {"targetedSequences", o.targeted},
                  {"seed", o.seed},
                  {"solutionSizes", o.otherSizes ? json::array({"1080x1920", "720x1280", "1080x2400", "1536x2048"})
                                                 : json::array({"1080x1920"})}}},
                {"runs", r.runs},
                {"ok", r.ok()},
                {"babiesGiven", r.babiesGiven},
                {"babiesMissing", r.babiesMissing},
                {"levels", levels}};
    return doc.dump(1) + "\n";
}

// Restores part of what ReportJson writes: identity, problems, statistics and fewest shots, which
// covers what WriteChart draws. Drags, warnings and prop summaries are not read. Levels are
// appended to r.levels.
bool ReadReport(const std::string& text, CheckReport& r, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    // The object test must come before value(), which throws on anything but an object.
    if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != "cupid-levelcheck/1" ||
        !doc.contains("levels") || !doc["levels"].is_array()) {
        error = "not a levelcheck report";
        return false;
    }
    // A missing block arrives as null and leaves the counters as they were. The stored rate is not
    // read, only the runs and passes behind it.
    auto stats = [](const json& j, KindStats& k) {
        if (!j.is_object()) return;
        k.runs = j.value("runs", 0);
        k.passes = j.value("passes", 0);
        k.fewest = j.contains("fewestShots") && j["fewestShots"].is_number_integer() ? j["fewestShots"].get<int>() : 0;
    };
    for (const auto& j : doc["levels"]) {
        if (!j.is_object()) continue;
        LevelReport l;
        l.number = j.value("level", 0);
        l.templateName = j.value("template", "");
        l.background = j.value("background", "");
        l.target = j.value("target", 0);
        if (j.contains("problems") && j["problems"].is_array())
            for (const auto& p : j["problems"])
                if (p.is_string()) l.problems.push_back(p.get<std::string>());
        // A level marked as failing without a readable problem gets a general one, so that the
        // failure is not lost.
        if (!j.value("ok", true) && l.problems.empty()) l.problems.push_back("fails the check");
        stats(j.value("single", json()), l.single);
        stats(j.value("twoShots", json()), l.two);
        stats(j.value("threeShots", json()), l.three);
        stats(j.value("targeted", json()), l.targeted);
        l.fewest = j.contains("fewestShots") && j["fewestShots"].is_number_integer() ? j["fewestShots"].get<int>() : 0;
        r.levels.push_back(l);
    }
    return true;
}

std::string ReportText(const CheckReport& r) {
    std::ostringstream out;
    // Reused for the formatted lines. snprintf cuts them at 255 characters, so lists of open
    // length go straight to the stream.
    char buf[256];
    for (const LevelReport& l : r.levels) {
        std::snprintf(buf, sizeof buf, "level %2d (%s, %s, %d pair%s): %s\n", l.number, l.templateName.c_str(),
                      l.background.c_str(), l.target, l.target == 1 ? "" : "s", l.ok() ? "ok" : "FAILS");
        out << buf;
        auto rate = [&](const char* name, const KindStats& k) {
            // Kinds that were not run are left out, such as targeted when fewer than two animals
            // could be hit directly.
            if (k.runs == 0) return;
            // The temporary string behind c_str() lives until the end of this call, long enough to
            // be printed. 3 passes in 200 runs show as 1.50%.
            std::snprintf(buf, sizeof buf, "  %-9s %5d/%-5d pass (%6.2f%%)%s\n", name, k.passes, k.runs,
                          100.0 * k.rate(),
                          k.fewest ? (", fewest " + std::to_string(k.fewest) + " shot(s)").c_str() : "");
            out << buf;
        };
        if (l.hasSolution) {
            out << "  solution  " << l.solutionShots << " shot(s); passes on";
            for (const auto& [size, ok] : l.solutionBySize) out << " " << size << (ok ? "" : " (NOT)");
            out << "; baby";
            for (const auto& b : l.solutionBabies) out << " " << b;
            if (l.solutionBabies.empty()) out << " none";
            out << "\n";
        }
        rate("single", l.single);
        rate("two", l.two);
        rate("three", l.three);
        rate("targeted", l.targeted);
        // Without a passing run there is no shortest solution and no shared prop to show.
        if (l.passingRuns > 0) {
            out << "  fewest shots found: " << l.fewest << "  " << SolutionJson(l.fewestDrags) << "\n";
            out << "  touched by every pass:";
            if (l.everyPassTouched.empty()) out << " nothing";
            for (const auto& t : l.everyPassTouched) out << " " << t;
            out << "\n";
            if (!l.needs.empty()) {
                out << "  needs:";
                for (const auto& n : l.needs) out << " " << n;
                out << "; passes without them: " << l.passesWithoutNeeds << "\n";
            }
            if (l.passesWithoutProps > 0) out << "  passes touching no prop: " << l.passesWithoutProps << "\n";
        }
        for (const auto& p : l.problems) out << "  problem: " << p << "\n";
        for (const auto& w : l.warnings) out << "  warning: " << w << "\n";
    }
    // The total is given plus missing: 5 given and 3 missing print as "5 of 8".
    out << "babies the solutions give: " << r.babiesGiven.size() << " of "
        << r.babiesGiven.size() + r.babiesMissing.size() << "; missing:";
    for (const auto& b : r.babiesMissing) out << " " << b;
    out << (r.babiesMissing.empty() ? " none\n" : "\n");
    std::snprintf(buf, sizeof buf, "%lld runs in %.1f s; %s\n", r.runs, r.seconds,
                  r.ok() ? "every level checked is a puzzle" : "some levels FAIL the check");
    out << buf;
    return out.str();
}

}  // namespace levelcheck
