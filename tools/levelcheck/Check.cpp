/*
 * Judges puzzle levels by playing them: it reads each level's template, runs the recorded solution
 * and thousands of searched shot sequences through RunAll, and turns the results into problems,
 * warnings and statistics. RunCheck does this in numbered phases, each filling a Batch, playing it
 * through PlayBatch and sorting the results by their tags. Later phases build on what earlier ones
 * stored, such as the drag range, the near-misses and the passing runs, so their order matters.
 * CentreSolution reuses the same batch playing to move recorded shots towards the middle of the
 * area that passes. The remaining functions convert drags and reports to and from JSON and text,
 * and ReadReport restores part of what ReportJson writes.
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
#include "playfield/PropKinds.h"

namespace levelcheck {

namespace {

using json = nlohmann::json;

// The size whose runs decide whether a level is searched at all, and where the drag range and the
// solution's stars, shots and babies are taken from.
const char* const kReferenceSize = "1080x1920";
/// Frames after the last shot at which a run that stopped getting closer was judged stuck, at least.
constexpr int kStuckWait = 600;
// Sizes on which just the recorded solution is played as well, when otherSizes is set; the search
// does not use them.
const char* const kOtherSizes[] = {"720x1280", "1080x2400", "1536x2048"};

// The numeric value feeds JobRandom's seed, so inserting or reordering entries changes the random
// sequences of Two, Three, Targeted and Beam. A new entry also needs a case in KindName, and one
// in keep if it is a search kind, because keep files what it does not list under beam.
enum class Kind { Solution, Probe, Single, Two, Three, Targeted, Refined, Beam, Window, Idle, Replay, Cross, DeadEnd };

struct JobTag {
    std::size_t level = 0;  // index into the report's levels
    Kind kind = Kind::Single;
    std::string size;
};

// True only when both numbers were read: "1080x1920" gives w = 1080 and h = 1920.
bool ParseSize(const std::string& s, int& w, int& h) { return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2; }

// The text before the first colon, so "Rope:3" gives "Rope". Without a colon find returns npos and
// the whole string is the kind.
std::string KindOf(const std::string& touched) { return touched.substr(0, touched.find(':')); }

/// Drags of the solution format: [{"drag": [x1, y1, x2, y2], "frames": N, "wait": M}, ...].
bool ReadDrags(const json& sol, std::vector<Drag>& out, std::string& error) {
    if (!sol.is_array() || sol.empty()) {
        error = "\"solution\" must be a list of drags";
        return false;
    }
    for (const auto& s : sol) {
        // The tests run left to right and each protects the next: contains needs an object, and
        // indexing a const json by a missing key is not allowed. Coordinates must lie strictly
        // between -100000 and 100000.
        const bool okDrag = s.is_object() && s.contains("drag") && s["drag"].is_array() && s["drag"].size() == 4 &&
                            std::all_of(s["drag"].begin(), s["drag"].end(), [](const json& v) {
                                return v.is_number() && std::fabs(v.get<double>()) < 1e5;
                            });
        if (!okDrag) {
            error = "a \"solution\" step is not {\"drag\": [x1, y1, x2, y2], \"frames\": N, \"wait\": M}";
            return false;
        }
        // Drags are appended as they are read, so when a later step is malformed, out still holds
        // the earlier ones; ReadTemplate clears its list in that case.
        Drag d;
        d.x1 = s["drag"][0].get<float>();
        d.y1 = s["drag"][1].get<float>();
        d.x2 = s["drag"][2].get<float>();
        d.y2 = s["drag"][3].get<float>();
        // A missing or non-integer value is no error and takes the default: "frames": 12.5 is
        // played as 20, and a missing "wait" as 0.
        d.frames = s.contains("frames") && s["frames"].is_number_integer() ? s["frames"].get<int>() : 20;
        d.wait = s.contains("wait") && s["wait"].is_number_integer() ? s["wait"].get<int>() : 0;
        // Out-of-range integers are pulled in rather than refused: 0 frames become 1, 900 become
        // 600, and a wait stays between 0 and 3600.
        d.frames = std::clamp(d.frames, 1, 600);
        d.wait = std::clamp(d.wait, 0, 60 * 60);
        out.push_back(d);
    }
    return true;
}

/// Reads a level template's tool members; problems go to the report.
void ReadTemplate(LevelReport& l, const std::filesystem::path& assets) {
    // Fills notes, par, needs, needSets and solution, in that order. A bad "par" or "needs" is
    // noted and reading goes on, so one pass can report several problems; an unreadable file or a
    // bad solution ends it.
    const std::filesystem::path file = assets / "Level" / (l.templateName + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        l.problems.push_back("no level template " + file.string());
        return;
    }
    // The false argument turns off exceptions: malformed text gives a discarded value, which the
    // next test catches together with documents that are no object.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        l.problems.push_back("the level template " + file.string() + " is not a JSON object");
        return;
    }
    if (doc.contains("notes") && doc["notes"].is_string()) l.notes = doc["notes"].get<std::string>();
    // l.par stays untouched when the member is missing or invalid, and the later code takes 0 as
    // "no par given".
    if (doc.contains("par")) {
        if (doc["par"].is_number_integer() && doc["par"].get<int>() > 0)
            l.par = doc["par"].get<int>();
        else
            l.problems.push_back("\"par\" must be a whole number of shots, 1 or more");
    }
    if (doc.contains("needs")) {
        // ["Rope", "Box"]: a pass uses every kind listed. [["Rope"], ["Box",
        // "Reflector"]]: the level can be passed two ways, and a pass uses
        // every kind of one of the sets.
        const json& needs = doc["needs"];
        // The first entry decides which of the two forms the list has, and each later entry has to
        // agree with it. An empty list counts as the flat form and leaves both needs and needSets
        // empty.
        const bool sets = needs.is_array() && !needs.empty() && needs[0].is_array();
        if (!needs.is_array()) {
            l.problems.push_back("\"needs\" must be a list of prop kinds, or a list of such lists");
        } else {
            const auto& kinds = PropKinds();
            for (const auto& entry : needs) {
                // Reading stops at the first entry of the other form; what was read before it is
                // still used below.
                if (sets != entry.is_array()) {
                    l.problems.push_back("\"needs\" mixes prop kinds and lists of them");
                    break;
                }
                std::vector<std::string> set;
                // A flat entry is wrapped in a one-element array, so both forms pass through the
                // same checks. In the flat form set therefore ends up with one kind at most, which
                // is why set[0] is enough further down.
                for (const auto& n : sets ? entry : json::array({entry})) {
                    // dump turns a value that is no string into text for the message, so a 5 in
                    // the list is reported as 5.
                    const std::string k = n.is_string() ? n.get<std::string>() : n.dump();
                    if (!n.is_string() || std::find(kinds.begin(), kinds.end(), k) == kinds.end())
                        l.problems.push_back("\"needs\" names " + k + ", which is no prop kind");
                    else if (std::find(set.begin(), set.end(), k) == set.end())
                        set.push_back(k);
                }
                if (sets && set.empty()) l.problems.push_back("\"needs\" has an empty set");
                if (sets) {
                    if (!set.empty()) l.needSets.push_back(set);
                } else if (!set.empty() && std::find(l.needs.begin(), l.needs.end(), set[0]) == l.needs.end()) {
                    l.needs.push_back(set[0]);
                }
            }
            // Both forms end with needSets filled, which is what UsesNeeds and NeedsTouched read.
            // ["Rope", "Box"] becomes the one set {Rope, Box}, while [["Rope"], ["Box",
            // "Reflector"]] keeps two sets and shows just the first, Rope, in needs.
            if (!sets && !l.needs.empty()) l.needSets.push_back(l.needs);
            if (sets && !l.needSets.empty()) l.needs = l.needSets.front();
        }
    }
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
    // ReadDrags may have stored some steps before it met the bad one, so the list is cleared on
    // failure; a shortened solution would otherwise be compared with other levels' shots.
    if (!ReadDrags(sol, l.solution, error)) {
        l.problems.push_back(error);
        l.solution.clear();
        return;
    }
    // Set last, so it is true only when every step was read. PreviousSolution, CentreSolution and
    // the phases of RunCheck use it to decide whether there is a solution to play.
    l.hasSolution = true;
}

/// A deterministic random source for one job of one level.
std::mt19937 JobRandom(std::uint32_t seed, int level, Kind kind, int index) {
    // The sequence depends on these four numbers alone and not on which job runs first, so a run
    // can be repeated from the same options. Raising a count such as o.pairs keeps the earlier
    // sequences and adds new ones behind them.
    std::seed_seq seq{seed, static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(kind),
                      static_cast<std::uint32_t>(index)};
    return std::mt19937(seq);
}

// Draws angle, power and wait in separate statements, which fixes the order in which the generator
// is used. minDis must not exceed maxDis, since the distribution requires an ordered range;
// RunCheck raises its upper bound to ensure that.
Drag RandomShot(std::mt19937& rng, float minDis, float maxDis) {
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), power(minDis, maxDis);
    std::uniform_int_distribution<int> wait(20, 150);
    const float a = angle(rng);
    const float p = power(rng);
    return DragFor(a, p, 10, wait(rng));
}

/// Progress of a long phase on standard error: one line rewritten in place on
/// a terminal, else a line at every tenth.
class Progressor {
public:
    // Descriptor 2 is standard error, the stream the lines are written to, so redirecting standard
    // output does not change the style.
    Progressor(bool on, std::string what) : mOn(on), mTty(::isatty(2) != 0), mWhat(std::move(what)) {}
    /// Ends the phase's line on a terminal.
    void Finish() {
        // mShown keeps a phase that printed nothing from leaving an empty line.
        if (mOn && mTty && mShown) std::fputc('\n', stderr);
        mShown = false;
    }
    void operator()(std::size_t done, std::size_t total) {
        // A total of 0 would divide by zero in the lines below.
        if (!mOn || total == 0) return;
        const auto now = std::chrono::steady_clock::now();
        const int tenth = static_cast<int>(10 * done / total);
        // On a terminal at most one update per 250 ms is shown. Otherwise a line appears when the
        // tenth changes: with 200 runs, 40 done gives tenth 2 and prints, and 41 to 59 stay
        // silent. The last run, done == total, passes in both cases.
        if (mTty ? (done < total && now - mLast < std::chrono::milliseconds(250)) : (tenth == mTenth && done < total))
            return;
        mLast = now;
        mTenth = tenth;
        mShown = true;
        const double secs = std::chrono::duration<double>(now - mStart).count();
        // Assumes the remaining runs take as long as the finished ones on average: 50 of 200 runs
        // in 10 s gives 10 * 150 / 50 = 30 s left.
        const double eta = done > 0 ? secs * static_cast<double>(total - done) / static_cast<double>(done) : 0.0;
        // The carriage return rewrites the line in place, and the trailing blanks cover leftovers
        // when the new text is a little shorter than the old.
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

// These limits match the smallest nudges RunCheck plays when fullWindows is off, 0.5 degrees and
// 10 px, so the quick measurement is enough to answer this. Each side has to reach its limit by
// itself: -0.25/+4 degrees is not wide.
bool ShotWindow::Wide() const {
    return angleMinus >= 0.5f && anglePlus >= 0.5f && powerMinus >= 10.0f && powerPlus >= 10.0f && boxPasses;
}

// One complete set is enough. With the sets {Rope} and {Box, Reflector}, touching "Rope:1" passes,
// and touching "Box:2" alone does not. A level without needs is satisfied by any run.
bool UsesNeeds(const std::vector<std::vector<std::string>>& needSets, const std::vector<std::string>& touched) {
    if (needSets.empty()) return true;
    std::set<std::string> kinds;
    for (const std::string& t : touched) kinds.insert(KindOf(t));
    return std::any_of(needSets.begin(), needSets.end(), [&](const std::vector<std::string>& set) {
        return std::all_of(set.begin(), set.end(), [&](const std::string& k) { return kinds.count(k) > 0; });
    });
}

namespace {

// The names become the keys of each level's effort counts and so appear in the JSON report;
// renaming one changes the report format.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::Solution:
            return "solution";
        case Kind::Probe:
            return "probe";
        case Kind::Single:
            return "grid";
        case Kind::Two:
            return "twoShots";
        case Kind::Three:
            return "threeShots";
        case Kind::Targeted:
            return "targeted";
        case Kind::Refined:
            return "refined";
        case Kind::Beam:
            return "beam";
        case Kind::Window:
            return "windows";
        case Kind::Idle:
            return "idleShots";
        case Kind::Replay:
            return "replays";
        case Kind::Cross:
            return "otherLevelsShots";
        case Kind::DeadEnd:
            return "deadEndChecks";
    }
    return "other";
}

/// A job of a batch and what it is for.
struct Tag {
    std::size_t level = 0;  ///< index into the report's levels
    Kind kind = Kind::Single;
    std::string size = kReferenceSize;
    // Which of the ways to start was used; together with size it tells the solution runs of the
    // first phase apart.
    Start start = Start::Fresh;
    int shot = -1;                 ///< windows and idle shots: the recorded shot
    float dAngle = 0, dPower = 0;  ///< windows: the nudge
    // The meaning follows the kind: for Cross it is an index into the other levels' solutions, for
    // DeadEnd an index into the looked-at dead ends or alarms, depending on the batch.
    std::size_t of = 0;            ///< replays: the search run played again
};

// specs and tags run in parallel: the result at index j belongs to tags[j]. Adding through Add
// keeps them the same length.
struct Batch {
    std::vector<RunSpec> specs;
    std::vector<Tag> tags;
    void Add(RunSpec s, Tag t) {
        specs.push_back(std::move(s));
        tags.push_back(std::move(t));
    }
};

// Plays a batch and books its cost: this is where report.runs and each level's effort grow, and
// runs that failed to start count too. Each tag's level has to be a valid index into
// report.levels, and callers rely on the results coming back in the order of the specs.
std::vector<RunResult> PlayBatch(CheckReport& report, const CheckOptions& o, const std::string& what,
                                 const Batch& batch) {
    // An empty batch gives no results, so a phase that is switched off falls through its result
    // loop without a special case.
    if (batch.specs.empty()) return {};
    Progressor p(o.progress, what);
    // Passed by reference so that Finish sees the state the calls left behind; a copy would keep
    // mShown false here and the terminal line would not be ended.
    std::vector<RunResult> results = RunAll(batch.specs, o.jobs, o.assetsDir, std::ref(p));
    p.Finish();
    report.runs += static_cast<long long>(batch.specs.size());
    for (const Tag& t : batch.tags) ++report.levels[t.level].effort[KindName(t.kind)];
    return results;
}

/// How many kinds of the best-kept set of needs a run touched.
int NeedsTouched(const LevelReport& l, const RunResult& r) {
    // Kinds are collected in a set, so two ropes count once. With the sets {Rope} and {Box,
    // Reflector}, a run touching a Box and a Reflector gives max(0, 2) = 2. A level without needs
    // gives 0.
    std::set<std::string> kinds;
    for (const std::string& t : r.touched) kinds.insert(KindOf(t));
    int best = 0;
    for (const auto& set : l.needSets)
        best = std::max<int>(best, static_cast<int>(std::count_if(
                                       set.begin(), set.end(), [&](const std::string& k) { return kinds.count(k); })));
    return best;
}

// A run nothing more should be built on. A lost or floating animal counts only while some animal
// is in love; without that the sequence may still be extended.
bool Dead(const RunResult& r) {
    return r.announced || r.stuck || ((!r.lost.empty() || !r.floating.empty()) && r.inLove > 0);
}

/// How near a run came to passing: pairs met, then animals in love, then the
/// needed props used, other props used, and how close walking partners came.
double Score(const LevelReport& l, const RunResult& r) {
    // Any pass ranks above any run that did not pass, and among passes the one with fewer shots is
    // higher: 999999 for one shot, 999998 for two.
    if (r.passed) return 1e6 - r.shotsUsed;
    const int target = std::max(1, l.target);
    // The weights are steps apart so that a pair outweighs hits, and a hit outweighs props. With
    // target 1, one pair, two animals hit, one needed "Rope:1" touched and a gap of 4, the score
    // is 1000 + 200 + 40 + 8 - 8 = 1240. Hits beyond two per wanted pair add nothing.
    double s = 1000.0 * r.pairs + 100.0 * std::min<int>(static_cast<int>(r.hit.size()), 2 * target) +
               40.0 * NeedsTouched(l, r);
    for (const std::string& t : r.touched)
        if (KindOf(t) != "Floor") s += 8.0;
    // The cap limits the penalty to 60, so partners that are very far apart do not cancel a hit
    // worth 100.
    s -= 2.0 * std::min(r.gap, 30.0f);
    if (Dead(r)) s -= 5000.0;
    return s;
}

/// What a run did, for keeping the beam varied: pairs, animals hit, props used.
std::string Signature(const RunResult& r) {
    // Sorted in a copy, so hitting the same animals in another order gives the same signature.
    std::vector<std::string> hit = r.hit;
    std::sort(hit.begin(), hit.end());
    std::string s = std::to_string(r.pairs);
    for (const auto& h : hit) s += "|" + h;
    s += "/";
    for (const auto& t : r.touched)
        if (KindOf(t) != "Floor") s += "|" + t;
    // A run that met no pair, hit nothing and touched at most the floor gives "0/". RunCheck uses
    // this short length to leave uneventful runs out of the replays.
    return s;
}

/// A played sequence the search may build on.
struct Candidate {
    std::vector<Drag> shots;
    RunResult result;
    double score = 0;
};

/// The best `width` candidates that did not pass and are not dead, at most
/// two of any one signature.
std::vector<const Candidate*> Best(const std::vector<Candidate>& all, int width, bool keepEmpty) {
    // Pointers into all are collected, so the caller must not add to that vector while it uses the
    // result. With keepEmpty false a candidate also needs a score above 0, which drops shots that
    // achieved nothing.
    std::vector<const Candidate*> order;
    for (const Candidate& c : all)
        if (!c.result.passed && c.result.booted && !Dead(c.result) && (keepEmpty || c.score > 0)) order.push_back(&c);
    // Equal scores keep the order in which they were played, so the choice does not vary between
    // runs of the tool.
    std::stable_sort(order.begin(), order.end(),
                     [](const Candidate* a, const Candidate* b) { return a->score > b->score; });
    std::vector<const Candidate*> out;
    std::map<std::string, int> seen;
    for (const Candidate* c : order) {
        if (static_cast<int>(out.size()) >= width) break;
        // Without this limit a few nearly identical shots could fill the whole width. The third
        // and later candidates of one signature are passed over, and lower-scored but different
        // ones take their places.
        if (++seen[Signature(c->result)] > 2) continue;
        out.push_back(c);
    }
    return out;
}

/// Sequences like `seed` whose last shot is turned and lengthened a little:
/// a 5 x 5 pattern `aStep` degrees and `pStep` pixels apart, within the drag range.
void Around(const std::vector<Drag>& seed, float aStep, float pStep, float lo, float hi,
            std::vector<std::vector<Drag>>& out) {
    // seed must hold at least one shot. The earlier shots are copied unchanged, so the variants
    // differ from the seed in their last shot alone.
    const Drag& last = seed.back();
    for (int i = -2; i <= 2; ++i)
        for (int k = -2; k <= 2; ++k) {
            // The middle of the pattern is the seed itself, which has been played already; at most
            // 24 variants remain.
            if (i == 0 && k == 0) continue;
            const Drag d = Nudged(last, aStep * static_cast<float>(i), pStep * static_cast<float>(k));
            const float p = PowerOf(d);
            // Half a pixel of slack keeps shots that lie on the limit of the range from being
            // dropped for rounding when the power is computed back from the drag.
            if (p < lo - 0.5f || p > hi + 0.5f) continue;
            std::vector<Drag> s = seed;
            s.back() = d;
            out.push_back(std::move(s));
        }
}

// Counts every run but keeps the example with the fewest shots, the first found among equals. The
// names in what are replaced together with the example, so they belong to that run and not to all
// counted ones.
void NoteFault(Fault& f, const RunResult& r, const std::vector<Drag>& shots, const std::vector<std::string>& who) {
    if (f.runs == 0 || shots.size() < f.example.size()) {
        f.example = shots;
        f.what.clear();
        for (const auto& w : who) f.what += (f.what.empty() ? "" : ", ") + w;
    }
    ++f.runs;
    (void)r;
}

}  // namespace

std::vector<Drag> PreviousSolution(int number, const std::filesystem::path& assetsDir) {
    // An empty directory means the assets path fixed when the tool was built.
    const std::filesystem::path assets = assetsDir.empty() ? std::filesystem::path(CUPID_ASSETS_DIR) : assetsDir;
    const auto& table = Level_Config::GetAllIn(assets);
    const int rows = static_cast<int>(table.size());
    // Level 1 follows the last level, and numbers beyond the table wrap round. With 20 rows, level
    // 1 gives 20, and level 25 gives (24 - 1) % 20 + 1 = 4. The max in the next line avoids a
    // remainder by zero for an empty table.
    const int prev = number > 1 ? number - 1 : rows;
    const Level_ConfigData* row = table.Find(std::to_string((prev - 1) % std::max(rows, 1) + 1));
    if (!row) return {};
    // A throwaway report: problems in the other level's template are dropped here instead of being
    // charged to the level being checked.
    LevelReport p;
    p.templateName = row->Level;
    ReadTemplate(p, assets);
    return p.hasSolution ? p.solution : std::vector<Drag>{};
}

const std::vector<std::string>& Rules() {
    // The names flag accepts in RunCheck, where a rule listed in warnOnly yields warnings instead
    // of problems. A rule added there has to be named here as well.
    static const std::vector<std::string> rules = {"world", "replays", "windows", "par", "needs", "ideas"};
    return rules;
}

const std::vector<std::string>& PropKinds() {
    // The game's table of prop kinds (Config/Props.json), in its order.
    static const std::vector<std::string> kinds = [] {
        // Built on the first call and kept for the rest of the program. The leading :: in the loop
        // is needed because this function hides the game's table of the same name inside the
        // namespace.
        std::vector<std::string> k;
        for (const auto& [kind, row] : ::PropKinds::GetAll()) k.push_back(kind);
        return k;
    }();
    return kinds;
}

// Runs the phases over all levels together, so that each batch can be shared out among the jobs.
// The vectors below are indexed by the level's position in report.levels, not by its number.
CheckReport RunCheck(const CheckOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    CheckReport report;
    report.options = o;
    const std::filesystem::path assets = o.assetsDir.empty() ? std::filesystem::path(CUPID_ASSETS_DIR) : o.assetsDir;

    const auto& table = Level_Config::GetAllIn(assets);
    // An empty selection means every level, counted from 1 to the number of rows; an id that the
    // table lacks on the way is reported as a problem.
    std::vector<int> numbers = o.levels;
    if (numbers.empty())
        for (int i = 1; i <= static_cast<int>(table.size()); ++i) numbers.push_back(i);
    for (int n : numbers) {
        LevelReport l;
        l.number = n;
        l.id = std::to_string(n);
        const Level_ConfigData* row = table.Find(l.id);
        // The level still gets an entry, so it shows up as failed. Its empty templateName is what
        // makes the first phase pass over it, and so it does not become playable.
        if (!row) {
            l.problems.push_back("the level table has no row " + l.id);
            report.levels.push_back(l);
            continue;
        }
        l.templateName = row->Level;
        l.background = row->PrefabBG;
        l.target = row->Target;
        ReadTemplate(l, assets);
        // Asked from level 3 on, and only when the template gave no problem, since a faulty
        // "needs" has already been reported.
        if (l.number >= 3 && l.needs.empty() && l.problems.empty())
            l.warnings.push_back("declares no \"needs\": nothing proves a prop is needed");
        report.levels.push_back(l);
    }
    // report.levels does not grow after this point, so the indices and references taken in the
    // phases stay valid.
    const std::size_t count = report.levels.size();
    // Every search run of a level with its shots, for the summaries.
    std::vector<std::vector<Candidate>> played(count);
    // Runs on a fresh start that passed: the recorded solution on the reference size and the
    // passes of the search. Window, replay, cross-level and dead-end runs are not added, so they
    // do not change the fewest shots or the needs verdict.
    std::vector<std::vector<std::pair<RunResult, std::vector<Drag>>>> passing(count);
    // The drag range in pixels, read from the run on the reference size; the grid and the random
    // shots stay within it.
    std::vector<float> minDis(count, 0), maxDis(count, 0);
    // playable means the level started on the reference size, even when its solution fails there.
    // solved asks that the solution passed as well, and is required for measuring windows.
    std::vector<bool> playable(count, false), solved(count, false);
    // Files one search run: it updates the statistics of its kind, passing and played. It appends
    // exactly one entry to played, and callers read that entry back with back() straight
    // afterwards.
    auto keep = [&](std::size_t li, Kind kind, const RunResult& r, const std::vector<Drag>& shots) {
        LevelReport& l = report.levels[li];
        KindStats& k = kind == Kind::Single     ? l.single
                       : kind == Kind::Two      ? l.two
                       : kind == Kind::Three    ? l.three
                       : kind == Kind::Targeted ? l.targeted
                       : kind == Kind::Refined  ? l.refined
                                                : l.beam;
        ++k.runs;
        std::vector<Drag> used = shots;
        if (r.passed) {
            ++k.passes;
            if (k.fewest == 0 || r.shotsUsed < k.fewest) k.fewest = r.shotsUsed;
            // Shots after the pass are cut off, keeping at least one: a three-shot sequence that
            // passed after its second shot is kept as two. Otherwise the examples and the
            // fewest-shot drags would carry shots that did nothing.
            used.resize(std::min<std::size_t>(used.size(), static_cast<std::size_t>(std::max(r.shotsUsed, 1))));
            passing[li].push_back({r, used});
        }
        // The uncut sequence is stored here, because a replay has to repeat the very run its
        // digest is compared with.
        played[li].push_back({shots, r, Score(l, r)});
    };

    // Phase 1: the solutions (on every size, and as a replay and after a pass
    // on the reference size), or an empty run that reads the cupid.
    Batch batch;
    for (std::size_t li = 0; li < count; ++li) {
        LevelReport& l = report.levels[li];
        if (l.templateName.empty()) continue;
        std::vector<std::string> sizes = {kReferenceSize};
        if (o.otherSizes) sizes.insert(sizes.end(), std::begin(kOtherSizes), std::end(kOtherSizes));
        // Without a solution a single empty run is enough, as it serves to learn whether the level
        // starts and what its drag range is.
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
                s.settleLimit = 0;
            }
            batch.Add(s, {li, l.hasSolution ? Kind::Solution : Kind::Probe, size});
        }
        // The two other starts are checks of the recorded solution, so a level without one is done
        // here.
        if (!l.hasSolution) continue;
        RunSpec retry;
        retry.level = l.number;
        retry.shots = l.solution;
        retry.untilPassWindow = true;
        retry.settleLimit = 60 * 40;
        retry.start = Start::Retry;
        batch.Add(retry, {li, Kind::Solution, kReferenceSize, Start::Retry});
        // Takes over the shots and limits of the retry run and changes the start. It is left out
        // when the level before has no usable solution to pass it with.
        RunSpec after = retry;
        after.start = Start::AfterPass;
        after.previousShots = PreviousSolution(l.number, assets);
        if (!after.previousShots.empty()) batch.Add(after, {li, Kind::Solution, kReferenceSize, Start::AfterPass});
    }
    std::vector<RunResult> results = PlayBatch(report, o, "solutions", batch);
    for (std::size_t j = 0; j < results.size(); ++j) {
        const Tag& t = batch.tags[j];
        LevelReport& l = report.levels[t.level];
        const RunResult& r = results[j];
        const char* startName = t.start == Start::Retry ? "retry" : "afterPass";
        if (!r.booted) {
            // A start after a pass also depends on the level before, so failing to start that way
            // is a warning, while failing in the other ways is a problem of this level.
            if (t.start == Start::AfterPass)
                l.warnings.push_back("not played after a pass of the level before: " + r.error);
            else
                l.problems.push_back("the level did not start on " + t.size + ": " + r.error);
            continue;
        }
        // Runs from other starts go to solutionByStart and stop here, so they set neither playable
        // nor solved.
        if (t.start != Start::Fresh) {
            l.solutionByStart[startName] = r.passed;
            if (!r.passed)
                l.problems.push_back(std::string("the recorded solution does not pass ") +
                                     (t.start == Start::Retry ? "when played again after the round arrow"
                                                              : "as the level after a pass of the one before"));
            continue;
        }
        // Reached by probes and by solutions that fail to pass as well, so a level with a broken
        // solution is still searched.
        if (t.size == kReferenceSize) {
            playable[t.level] = true;
            minDis[t.level] = r.minDis;
            maxDis[t.level] = r.maxDis;
        }
        if (t.kind != Kind::Solution) continue;
        l.solutionBySize[t.size] = r.passed;
        if (!r.passed) {
            l.problems.push_back("the recorded solution does not pass on " + t.size + " (" + std::to_string(r.pairs) +
                                 " of " + std::to_string(r.target) + " pairs met)");
            continue;
        }
        // Shots, stars, touched props and babies come from the reference size alone; the other
        // sizes contribute their pass or failure.
        if (t.size == kReferenceSize) {
            solved[t.level] = true;
            l.solutionShots = r.shotsUsed;
            l.solutionStars = r.stars;
            l.solutionTouched = r.touched;
            l.solutionBabies = r.babies;
            if (r.babies.empty())
                l.warnings.push_back("the solution's pair gives no baby (no pairing row for its two characters)");
            passing[t.level].push_back({r, l.solution});
        }
    }

    // Phase 2: single shots over a grid, random two- and three-shot sequences.
    batch = {};
    for (std::size_t li = 0; li < count; ++li) {
        if (!playable[li]) continue;
        const LevelReport& l = report.levels[li];
        // Makes hi at least lo even if the run reported them the other way round, since the random
        // distributions need an ordered range.
        const float lo = minDis[li], hi = std::max(maxDis[li], minDis[li]);
        for (int a = 0; a < o.angles; ++a)
            for (int p = 0; p < o.powers; ++p) {
                // Dividing by the number of angles leaves out +180, which is the same direction as
                // -180. With 72 angles the grid runs -180, -175 and so on up to 175. The powers do
                // include both ends: 5 powers from 100 to 300 give 100, 150, 200, 250 and 300, and
                // a single power uses the longest drag.
                const float angle = -180.0f + 360.0f * static_cast<float>(a) / static_cast<float>(o.angles);
                const float power =
                    o.powers > 1 ? lo + (hi - lo) * static_cast<float>(p) / static_cast<float>(o.powers - 1) : hi;
                RunSpec s;
                s.level = l.number;
                s.shots = {DragFor(angle, power, 10, 0)};
                batch.Add(s, {li, Kind::Single});
            }
        for (int shots : {2, 3}) {
            const int n = shots == 2 ? o.pairs : o.triples;
            const Kind kind = shots == 2 ? Kind::Two : Kind::Three;
            for (int i = 0; i < n; ++i) {
                // Each sequence has its own generator, so it does not depend on how many others
                // are played or how many numbers they drew.
                std::mt19937 rng = JobRandom(o.seed, l.number, kind, i);
                RunSpec s;
                s.level = l.number;
                for (int k = 0; k < shots; ++k) s.shots.push_back(RandomShot(rng, lo, hi));
                batch.Add(s, {li, kind});
            }
        }
    }
    results = PlayBatch(report, o, "search", batch);

    // Shots that hit an animal first without touching a needed prop, by animal.
    std::vector<std::map<std::string, std::vector<Drag>>> direct(count);
    // The single shots, and later their refined variants, as candidates; they are the first
    // frontier of the beam search.
    std::vector<std::vector<Candidate>> singles(count);
    for (std::size_t j = 0; j < results.size(); ++j) {
        const RunResult& r = results[j];
        const Tag& t = batch.tags[j];
        // A run that did not start says nothing about the level and stays out of the statistics;
        // it leaves a warning instead.
        if (!r.booted) {
            report.levels[t.level].warnings.push_back("a search run failed: " + r.error);
            continue;
        }
        keep(t.level, t.kind, r, batch.specs[j].shots);
        if (t.kind != Kind::Single) continue;
        singles[t.level].push_back(played[t.level].back());
        // Keyed by the first animal hit. The map is ordered by name, which gives the targeted
        // phase a repeatable list to shuffle. For a level without needs NeedsTouched is 0, so each
        // shot that hits an animal qualifies.
        if (!r.hit.empty() && NeedsTouched(report.levels[t.level], r) == 0)
            direct[t.level][r.hit.front()].push_back(batch.specs[j].shots.front());
    }

    // Phase 2b: the single shots refined around the near-misses, finer each round.
    for (int round = 0; round < o.refineRounds && o.refine > 0; ++round) {
        batch = {};
        for (std::size_t li = 0; li < count; ++li) {
            if (!playable[li] || singles[li].empty()) continue;
            const float lo = minDis[li], hi = std::max(maxDis[li], minDis[li]);
            // Halves the step each round: 1/2, 1/4, 1/8. With a 5 degree grid the first round
            // steps 2.5 degrees, and since the pattern reaches two steps out it covers the gap to
            // the neighbouring grid angles; the second steps 1.25 and reaches 2.5.
            const float scale = 1.0f / static_cast<float>(2 << round);
            const float aStep = 360.0f / static_cast<float>(std::max(o.angles, 1)) * scale;
            const float pStep = (hi - lo) / static_cast<float>(std::max(o.powers - 1, 1)) * scale;
            std::vector<std::vector<Drag>> next;
            // singles already contains the results of earlier rounds, so each round centres on the
            // best shots found so far. They are added to it after this batch has been played, when
            // these pointers are no longer in use.
            for (const Candidate* c : Best(singles[li], o.refine, false)) Around(c->shots, aStep, pStep, lo, hi, next);
            for (auto& shots : next) {
                RunSpec s;
                s.level = report.levels[li].number;
                s.shots = std::move(shots);
                batch.Add(s, {li, Kind::Refined});
            }
        }
        results = PlayBatch(report, o, "refine " + std::to_string(round + 1), batch);
        for (std::size_t j = 0; j < results.size(); ++j) {
            if (!results[j].booted) continue;
            const Tag& t = batch.tags[j];
            keep(t.level, Kind::Refined, results[j], batch.specs[j].shots);
            singles[t.level].push_back(played[t.level].back());
            if (!results[j].hit.empty() && NeedsTouched(report.levels[t.level], results[j]) == 0)
                direct[t.level][results[j].hit.front()].push_back(batch.specs[j].shots.front());
        }
    }

    // Phase 3: targeted sequences, one direct shot per animal, in a random order.
    batch = {};
    for (std::size_t li = 0; li < count && o.targeted > 0; ++li) {
        const LevelReport& l = report.levels[li];
        std::vector<std::string> animals;
        for (const auto& [name, shots] : direct[li]) animals.push_back(name);
        // Two animals for each wanted pair: target 2 gives up to four shots.
        const std::size_t hits = static_cast<std::size_t>(2 * std::max(l.target, 1));
        // A pair needs two animals, so with fewer than two that can be hit directly there is
        // nothing to combine.
        if (animals.size() < 2) continue;
        for (int i = 0; i < o.targeted; ++i) {
            std::mt19937 rng = JobRandom(o.seed, l.number, Kind::Targeted, i);
            std::vector<std::string> order = animals;
            // Shuffling before cutting the list means that both the choice of animals and the
            // order in which they are hit vary between sequences.
            std::shuffle(order.begin(), order.end(), rng);
            order.resize(std::min(order.size(), hits));
            RunSpec s;
            s.level = l.number;
            for (const std::string& a : order) {
                const auto& options = direct[li][a];
                // One of the shots known to hit this animal from a fresh start. An earlier shot
                // may have changed the scene by then, so the hit is likely but not certain.
                Drag d = options[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(rng)];
                d.wait = 90;
                s.shots.push_back(d);
            }
            batch.Add(s, {li, Kind::Targeted});
        }
    }
    results = PlayBatch(report, o, "targeted", batch);
    for (std::size_t j = 0; j < results.size(); ++j)
        if (results[j].booted) keep(batch.tags[j].level, Kind::Targeted, results[j], batch.specs[j].shots);

    // Phase 4: the beam search. Each depth extends the best sequences of the
    // depth before (varied: at most two alike) by one shot over angle x power
    // x the wait before it, then refines the best of them; it goes as deep as
    // the level's par, and stops at a depth where something passed.
    std::vector<std::vector<Candidate>> frontier = singles;
    // Set once a sequence passed at some depth; deeper sequences would need more shots than that
    // and are not played.
    std::vector<bool> beamDone(count, false);
    for (int depth = 2; depth <= o.beamDepth && o.beamWidth > 0; ++depth) {
        // All sequences of this depth, from the extending round and the refining ones; it becomes
        // the next frontier.
        std::vector<std::vector<Candidate>> reached(count);
        for (int round = 0; round <= o.refineRounds; ++round) {
            batch = {};
            for (std::size_t li = 0; li < count; ++li) {
                const LevelReport& l = report.levels[li];
                // Limits the depth: the declared par, else the length of the recorded solution,
                // else 3.
                const int par = l.par > 0 ? l.par : (l.hasSolution ? static_cast<int>(l.solution.size()) : 3);
                // A pass with fewer shots than this depth makes extending pointless: a known
                // one-shot pass rules out depth 2. The test applies to round 0 alone, because a
                // sequence played at this depth may itself pass early and would otherwise stop its
                // own refinement.
                const bool cheaper = std::any_of(passing[li].begin(), passing[li].end(), [&](const auto& p) {
                    return p.first.shotsUsed > 0 && p.first.shotsUsed < depth;
                });
                if (!playable[li] || beamDone[li] || depth > par || (cheaper && round == 0)) continue;
                const float lo = minDis[li], hi = std::max(maxDis[li], minDis[li]);
                std::vector<std::vector<Drag>> next;
                if (round == 0) {
                    int parent = 0;
                    // keepEmpty is true here: a first shot that achieved nothing by itself may
                    // still prepare the second one, so low scores are allowed to fill the width.
                    for (const Candidate* c : Best(frontier[li], o.beamWidth, true)) {
                        // Level and depth are joined into one number, level 12 at depth 3 giving
                        // 1203, so each depth of a level draws different shots. The parent's rank
                        // separates the branches.
                        std::mt19937 rng = JobRandom(o.seed, l.number * 100 + depth, Kind::Beam, parent++);
                        std::uniform_real_distribution<float> angle(-180.0f, 180.0f), power(lo, hi);
                        // beamWaits must hold at least one value, because size() - 1 wraps round
                        // for an empty list.
                        std::uniform_int_distribution<std::size_t> wait(0, o.beamWaits.size() - 1);
                        for (int b = 0; b < o.beamBranch; ++b) {
                            std::vector<Drag> s = c->shots;
                            // A drag's wait is the time after it, so the pause before the new shot
                            // is set on the parent's last one. The copy leaves the parent's own
                            // entry as it was played.
                            s.back().wait = o.beamWaits[wait(rng)];
                            // Drawn in its own statement, so that angle and power come from the
                            // generator in a fixed order and not in the order the compiler
                            // evaluates arguments.
                            const float a = angle(rng);
                            s.push_back(DragFor(a, power(rng), 10, 0));
                            next.push_back(std::move(s));
                        }
                    }
                } else {
                    const float scale = 1.0f / static_cast<float>(2 << (round - 1));
                    // The random shots lie about 360 / sqrt(branch) degrees apart.
                    const float spread = 1.0f / std::sqrt(static_cast<float>(std::max(o.beamBranch, 1)));
                    // With 144 branches the spread is 1/12, so the first refining round steps 360
                    // / 12 / 2 = 15 degrees, and 10 px for a power range of 240 px. Each later
                    // round halves both.
                    const float aStep = 360.0f * spread * scale;
                    const float pStep = (hi - lo) * spread * scale;
                    for (const Candidate* c : Best(reached[li], o.refine, false))
                        Around(c->shots, aStep, pStep, lo, hi, next);
                }
                for (auto& shots : next) {
                    RunSpec s;
                    s.level = l.number;
                    s.shots = std::move(shots);
                    batch.Add(s, {li, Kind::Beam});
                }
                report.levels[li].beamDepth = depth;
            }
            // Nothing left to play for any level at this depth, so further refining rounds would
            // be empty as well.
            if (batch.specs.empty()) break;
            results = PlayBatch(report, o,
                                "beam depth " + std::to_string(depth) +
                                    (round == 0 ? std::string() : ", refine " + std::to_string(round)),
                                batch);
            for (std::size_t j = 0; j < results.size(); ++j) {
                if (!results[j].booted) continue;
                const Tag& t = batch.tags[j];
                keep(t.level, Kind::Beam, results[j], batch.specs[j].shots);
                reached[t.level].push_back(played[t.level].back());
            }
        }
        for (std::size_t li = 0; li < count; ++li) {
            // The level is marked after all refining rounds, so the depth at which it first passed
            // is still searched fully.
            if (std::any_of(reached[li].begin(), reached[li].end(), [](const Candidate& c) { return c.result.passed; }))
                beamDone[li] = true;
            // Replaces the frontier even when it is empty: a level that was not extended at this
            // depth has nothing to extend at the next one.
            frontier[li] = std::move(reached[li]);
        }
    }

    // Phase 5: each recorded shot's window, and whether any recorded shot is idle.
    batch = {};
    // In the short form just the nudges that ShotWindow::Wide asks about are played. The steps
    // have to rise, since reach walks them from the middle outwards. They also serve as exact keys
    // for finding the results again.
    const std::vector<float> angleSteps =
        o.fullWindows ? std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f}
                      : std::vector<float>{0.5f};
    const std::vector<float> powerSteps =
        o.fullWindows ? std::vector<float>{5, 10, 15, 20, 30, 40, 60, 90} : std::vector<float>{10};
    for (std::size_t li = 0; li < count; ++li) {
        LevelReport& l = report.levels[li];
        // A window is measured around a solution that passes; around a failing one the nudges
        // would say nothing.
        if (!solved[li]) continue;
        l.windows.resize(l.solution.size());
        for (std::size_t i = 0; i < l.solution.size(); ++i) {
            const Drag& d = l.solution[i];
            l.windows[i].angle = AngleOf(d);
            l.windows[i].power = PowerOf(d);
            l.windows[i].wait = d.wait;
            // Moves shot i alone and leaves the others as recorded, so each window shows what one
            // shot tolerates while the rest are exact.
            auto add = [&](float da, float dp) {
                RunSpec s;
                s.level = l.number;
                s.shots = l.solution;
                s.shots[i] = Nudged(d, da, dp);
                Tag t{li, Kind::Window};
                t.shot = static_cast<int>(i);
                t.dAngle = da;
                t.dPower = dp;
                batch.Add(s, t);
            };
            for (float sign : {-1.0f, 1.0f}) {
                for (float a : angleSteps) add(sign * a, 0);
                for (float p : powerSteps) add(0, sign * p);
                // Together with the other sign these are the four corners of the box of 0.5
                // degrees and 10 px. A shot can pass along both axes and still fail when both
                // errors come together.
                add(sign * 0.5f, 10);
                add(sign * 0.5f, -10);
            }
            RunSpec without;
            without.level = l.number;
            without.shots = l.solution;
            // The previous shot takes over the time of the removed one, so the later shots still
            // come at the same moment: with a wait of 60, removing a shot of 20 frames and wait 90
            // gives 170. The first shot has no predecessor, so without it the rest come earlier.
            if (i > 0) without.shots[i - 1].wait += d.frames + d.wait;
            without.shots.erase(without.shots.begin() + static_cast<std::ptrdiff_t>(i));
            Tag t{li, Kind::Idle};
            t.shot = static_cast<int>(i);
            // Removing the only shot of a solution leaves nothing to play, so it is not tested for
            // being idle.
            if (!without.shots.empty()) batch.Add(without, t);
        }
    }
    results = PlayBatch(report, o, "windows", batch);
    {
        // passes[level][shot] -> (nudge -> passed)
        std::map<std::pair<std::size_t, int>, std::map<std::pair<float, float>, bool>> nudges;
        for (std::size_t j = 0; j < results.size(); ++j) {
            const Tag& t = batch.tags[j];
            LevelReport& l = report.levels[t.level];
            const RunResult& r = results[j];
            // A nudged run has to pass within the recorded number of shots to count; one that did
            // not start counts as a failure.
            const bool ok = r.booted && r.passed && r.shotsUsed <= static_cast<int>(l.solution.size());
            if (t.kind == Kind::Idle) {
                if (ok) l.windows[t.shot].idle = true;
                continue;
            }
            nudges[{t.level, t.shot}][{t.dAngle, t.dPower}] = ok;
        }
        for (auto& [key, passed] : nudges) {
            ShotWindow& w = report.levels[key.first].windows[key.second];
            // Walks outwards and stops at the first failing step, so the window is the unbroken
            // part round the recorded shot. Passing at 0.25 and 0.5, failing at 0.75 and passing
            // again at 1.0 gives 0.5; failing at the first step gives 0.
            auto reach = [&](float sign, bool angle) {
                float last = 0;
                for (float step : angle ? angleSteps : powerSteps) {
                    const auto it =
                        passed.find(angle ? std::make_pair(sign * step, 0.0f) : std::make_pair(0.0f, sign * step));
                    if (it == passed.end() || !it->second) break;
                    last = step;
                }
                return last;
            };
            w.angleMinus = reach(-1, true);
            w.anglePlus = reach(1, true);
            w.powerMinus = reach(-1, false);
            w.powerPlus = reach(1, false);
            w.boxPasses =
                passed[{-0.5f, 10.0f}] && passed[{-0.5f, -10.0f}] && passed[{0.5f, 10.0f}] && passed[{0.5f, -10.0f}];
        }
    }

    // Phase 6: some search runs played again, as a replay and after a pass:
    // each must end exactly as it did from a fresh start.
    batch = {};
    for (std::size_t li = 0; li < count && o.replays > 0; ++li) {
        const LevelReport& l = report.levels[li];
        // Runs in which something happened are the ones worth repeating, as a shot into empty
        // space ends alike nearly however the level was started. Passes are kept apart so that
        // they get a share of their own.
        std::vector<std::size_t> eventful, passes;
        for (std::size_t k = 0; k < played[li].size(); ++k) {
            const RunResult& r = played[li][k].result;
            if (r.passed)
                passes.push_back(k);
            else if (!r.hit.empty() || Signature(r).size() > 3)
                eventful.push_back(k);
        }
        std::vector<std::size_t> pick;
        // Takes n entries spread over the whole list instead of its beginning: 3 out of 10 gives
        // the indices 0, 3 and 6. With n of 0 the loop does not run, so the division is not
        // reached.
        auto spread = [&](const std::vector<std::size_t>& from, std::size_t n) {
            for (std::size_t i = 0; i < n && i < from.size(); ++i) pick.push_back(from[i * from.size() / n]);
        };
        const std::size_t want = static_cast<std::size_t>(o.replays);
        // At most a quarter of the replays go to passes, and what they leave unused goes to the
        // other runs. With 20 replays and 3 passes that is 3 and 17; with 50 passes it is 5 and
        // 15.
        spread(passes, std::min(passes.size(), want / 4));
        spread(eventful, want - pick.size());
        const std::vector<Drag> previous = PreviousSolution(l.number, assets);
        for (std::size_t k : pick) {
            RunSpec s;
            s.level = l.number;
            s.shots = played[li][k].shots;
            s.start = Start::Retry;
            Tag t{li, Kind::Replay};
            t.start = Start::Retry;
            t.of = k;
            // Add takes copies, so the same spec and tag can be changed below for the second
            // start.
            batch.Add(s, t);
            if (previous.empty()) continue;
            s.start = Start::AfterPass;
            s.previousShots = previous;
            t.start = Start::AfterPass;
            batch.Add(s, t);
        }
    }
    results = PlayBatch(report, o, "replays", batch);
    std::vector<std::vector<std::pair<RunResult, std::vector<Drag>>>> extra(count);  // for the world faults
    for (std::size_t j = 0; j < results.size(); ++j) {
        const Tag& t = batch.tags[j];
        LevelReport& l = report.levels[t.level];
        const RunResult& r = results[j];
        if (!r.booted) continue;
        // The fresh run this replay repeats. played is not added to after the beam search, so the
        // stored index still points to it.
        const Candidate& fresh = played[t.level][t.of];
        ++l.replayRuns;
        // Kept even when the digests agree: the replays are searched for lost animals and dead
        // ends together with the fresh runs.
        extra[t.level].push_back({r, fresh.shots});
        if (r.digest == fresh.result.digest) continue;
        ++l.replayMismatches;
        // The shortest mismatching sequence is kept as the example, with both digests beside it so
        // that the difference can be read off.
        if (l.replayExample.empty() || fresh.shots.size() < l.replayExample.size()) {
            l.replayExample = fresh.shots;
            l.replayWhat = std::string(t.start == Start::Retry ? "after the round arrow" : "after a pass") + ": " +
                           r.digest + " | fresh: " + fresh.result.digest;
        }
    }

    // Phase 7: every other level's recorded solution played on each level: a
    // level that another level's shots pass repeats that level's idea.
    batch = {};
    std::vector<std::pair<int, std::vector<Drag>>> others;  // level number, solution
    // With crossLevels off the list stays empty, which also switches off the comparison of aims
    // below.
    for (int n = 1; n <= static_cast<int>(table.size()) && o.crossLevels; ++n) {
        const Level_ConfigData* row = table.Find(std::to_string(n));
        if (!row) continue;
        // As in PreviousSolution, problems of the other template are dropped; a level without a
        // usable solution is left out of the comparison.
        LevelReport other;
        other.templateName = row->Level;
        ReadTemplate(other, assets);
        if (other.hasSolution) others.push_back({n, other.solution});
    }
    for (std::size_t li = 0; li < count; ++li) {
        const LevelReport& l = report.levels[li];
        // A level that needs no prop has no idea of its own to repeat.
        if (!playable[li] || l.needSets.empty()) continue;
        for (std::size_t k = 0; k < others.size(); ++k) {
            if (others[k].first == l.number) continue;
            RunSpec s;
            s.level = l.number;
            s.shots = others[k].second;
            Tag t{li, Kind::Cross};
            t.of = k;
            batch.Add(s, t);
        }
    }
    results = PlayBatch(report, o, "other levels' solutions", batch);
    for (std::size_t j = 0; j < results.size(); ++j) {
        const Tag& t = batch.tags[j];
        const LevelReport& l = report.levels[t.level];
        // Within the level's own number of shots: a spray of more arrows than
        // it takes is no repeat of an idea.
        const int own = l.par > 0 ? l.par : static_cast<int>(l.solution.size());
        // own is the par or else the number of recorded shots. When a level gives neither, own is
        // 0 and a pass with any number of shots counts.
        if (results[j].booted && results[j].passed && (own == 0 || results[j].shotsUsed <= own))
            report.levels[t.level].passedByOthers.push_back(others[t.of].first);
    }
    // Recorded shots that aim as another level's recorded shot does.
    for (std::size_t li = 0; li < count; ++li) {
        LevelReport& l = report.levels[li];
        for (std::size_t i = 0; i < l.solution.size(); ++i)
            for (const auto& [n, shots] : others) {
                if (n == l.number) continue;
                for (std::size_t m = 0; m < shots.size(); ++m) {
                    // Angles wrap round, so the shorter way is taken: 179.5 and -180 differ by
                    // 359.5, which becomes 0.5. Shots within 1 degree and 15 px count as the same
                    // aim; the wait and the start of the drag are not compared.
                    float da = std::fabs(AngleOf(l.solution[i]) - AngleOf(shots[m]));
                    da = std::min(da, 360.0f - da);
                    if (da <= 1.0f && std::fabs(PowerOf(l.solution[i]) - PowerOf(shots[m])) <= 15.0f)
                        l.sharedAims.push_back("recorded shot " + std::to_string(i + 1) + " aims as level " +
                                               std::to_string(n) + "'s shot " + std::to_string(m + 1));
                }
            }
    }

    // Phase 8: runs that look like a dead end the game did not announce (a
    // pair stuck, or an animal in love lost or floating) are played on with
    // the level's recorded shots, each tail of the solution and each shot
    // alone, soon and after a long wait: when one of them still passes, the
    // level could still be finished and the game was right to say nothing;
    // when one of them brings the fail window, the game was waiting for the
    // player to shoot what was left, and says so once it is shot.
    batch = {};
    std::vector<std::vector<std::size_t>> deadCandidates(count);  // index into `looked`
    std::vector<std::pair<RunResult, std::vector<Drag>>> looked;
    // Counts every look-alike, also those beyond the deadEndChecks limit, so the report can tell
    // how many were found and how many were played on.
    std::vector<int> looksDead(count, 0);
    // Runs that got the fail window for a stuck pair (no animal lost or
    // floating), played on past it by its "continue" with the same shots: when
    // one of them passes, the window was a false alarm.
    std::vector<std::vector<std::size_t>> alarmCandidates(count);  // index into `alarms`
    std::vector<std::pair<RunResult, std::vector<Drag>>> alarms;
    std::vector<int> alarmsSeen(count, 0);
    // Kept apart from batch because the tag's of points into alarms here and into looked there.
    Batch alarmBatch;
    for (std::size_t li = 0; li < count; ++li) {
        const LevelReport& l = report.levels[li];
        // Each tail of the solution, and each recorded shot alone.
        std::vector<std::vector<Drag>> tails;
        // For three shots A, B and C the endings are ABC, A, BC, B and C. The last shot is already
        // the final tail, so it is not added alone a second time.
        for (std::size_t k = 0; k < l.solution.size(); ++k) {
            tails.emplace_back(l.solution.begin() + static_cast<std::ptrdiff_t>(k), l.solution.end());
            if (k + 1 < l.solution.size()) tails.push_back({l.solution[k]});
        }
        auto consider = [&](const RunResult& r, const std::vector<Drag>& shots) {
            // Windows that came for a lost or floating animal are not doubted here; just those for
            // a stuck pair are played on.
            if (r.announced && !r.passed && r.lost.empty() && r.floating.empty()) {
                // Counted before the limit is tested, so alarmsSeen holds the full number even
                // when no more runs are added.
                ++alarmsSeen[li];
                if (static_cast<int>(alarmCandidates[li].size()) >= o.deadEndChecks) return;
                alarmCandidates[li].push_back(alarms.size());
                alarms.push_back({r, shots});
                for (const auto& tail : tails) {
                    RunSpec s;
                    s.level = l.number;
                    s.shots = shots;
                    // Long enough for the window to come; the wait ends when it shows.
                    if (!s.shots.empty()) s.shots.back().wait = std::max(s.shots.back().wait, 2 * kStuckWait);
                    s.shots.insert(s.shots.end(), tail.begin(), tail.end());
                    // Lets the run go on past the fail window, without which the added shots could
                    // not show whether the level was still passable.
                    s.continueAfterFail = true;
                    Tag t{li, Kind::DeadEnd};
                    t.of = alarms.size() - 1;
                    alarmBatch.Add(s, t);
                }
                return;
            }
            // Whatever is neither a doubtful fail window nor a silent dead end needs no further
            // runs.
            if (!r.SilentDeadEnd()) return;
            ++looksDead[li];
            if (static_cast<int>(deadCandidates[li].size()) >= o.deadEndChecks) return;
            deadCandidates[li].push_back(looked.size());
            looked.push_back({r, shots});
            // Fired soon after the run's last shot and again once the run has stood as
            // long as it did when it was judged stuck (what a player sees before trying
            // the next shot).
            for (int wait : {30, kStuckWait})
                for (const auto& tail : tails) {
                    RunSpec s;
                    s.level = l.number;
                    s.shots = shots;
                    // The wait is lengthened but not shortened: a last shot that already waits 150
                    // keeps 150 in the early variant and gets 600 in the late one.
                    if (!s.shots.empty()) s.shots.back().wait = std::max(s.shots.back().wait, wait);
                    s.shots.insert(s.shots.end(), tail.begin(), tail.end());
                    Tag t{li, Kind::DeadEnd};
                    t.of = looked.size() - 1;
                    batch.Add(s, t);
                }
        };
        // Fresh runs come first, so when deadEndChecks is small they take the places before the
        // replays do.
        for (const Candidate& c : played[li]) consider(c.result, c.shots);
        for (const auto& [r, shots] : extra[li]) consider(r, shots);
    }
    results = PlayBatch(report, o, "dead ends", batch);
    // A look-alike is no silent dead end when the level can still be finished, or
    // when the game says it cannot once the player has shot what is left (it
    // rightly waits while a rope or switch that could reach the pair is left).
    std::vector<bool> finishable(looked.size(), false), told(looked.size(), false);
    for (std::size_t j = 0; j < results.size(); ++j) {
        if (!results[j].booted) continue;
        // One ending that passes, or one that brings the fail window, clears the look-alike for
        // good; the other endings cannot take that back.
        if (results[j].passed) finishable[batch.tags[j].of] = true;
        if (results[j].announced) told[batch.tags[j].of] = true;
    }
    results = PlayBatch(report, o, "fail windows", alarmBatch);
    // continued must be above 0 in the loop below: a run that passed without going on past a fail
    // window proves nothing about that window.
    std::vector<bool> falseAlarm(alarms.size(), false);
    for (std::size_t j = 0; j < results.size(); ++j)
        if (results[j].booted && results[j].passed && results[j].continued > 0)
            falseAlarm[alarmBatch.tags[j].of] = true;

    // Summaries and verdicts.
    for (std::size_t li = 0; li < count; ++li) {
        LevelReport& l = report.levels[li];
        // Puts a finding under warnings when its rule is in warnOnly and under problems otherwise.
        // Findings without a rule, such as shared aims, are added to the warnings directly.
        auto flag = [&](const char* rule, const std::string& line) {
            (o.warnOnly.count(rule) ? l.warnings : l.problems).push_back(line);
        };
        // The world faults of every run the search played.
        auto faults = [&](const RunResult& r, const std::vector<Drag>& shots) {
            // One run can count for both, with the names of the animals concerned kept separately.
            if (!r.lost.empty()) NoteFault(l.lost, r, shots, r.lost);
            if (!r.floating.empty()) NoteFault(l.floating, r, shots, r.floating);
        };
        for (const Candidate& c : played[li]) faults(c.result, c.shots);
        for (const auto& [r, shots] : extra[li]) faults(r, shots);
        // The dead ends: those the level's own shots could not finish, of those looked at.
        for (std::size_t k : deadCandidates[li]) {
            // What remains could not be finished by any of the endings tried and brought no fail
            // window either.
            if (finishable[k] || told[k]) continue;
            const auto& [r, shots] = looked[k];
            NoteFault(l.silentDeadEnd, r, shots, r.hit);
        }
        for (std::size_t k : alarmCandidates[li]) {
            if (!falseAlarm[k]) continue;
            const auto& [r, shots] = alarms[k];
            NoteFault(l.falseAlarm, r, shots, r.hit);
        }
        l.alarmsLookedAt = static_cast<int>(alarmCandidates[li].size());
        l.alarms = alarmsSeen[li];
        l.deadEndsLookedAt = static_cast<int>(deadCandidates[li].size());
        l.deadEndLookalikes = looksDead[li];
        // Turns a counted fault into one line under the "world" rule, with its shortest example in
        // the solution format, so it can be played again as it stands.
        auto fault = [&](const Fault& f, const char* what) {
            if (f.runs == 0) return;
            std::string line = std::to_string(f.runs) + " search run(s) " + what + " (" + f.what + "); for example " +
                               SolutionJson(f.example);
            flag("world", line);
        };
        fault(l.lost, "left an animal below the world");
        fault(l.floating, "left an animal floating with nothing under or holding it");
        // The joined text is a temporary that lives until the call ends, so the pointer passed to
        // fault stays valid while it is used.
        fault(l.silentDeadEnd, ("ended in a dead end the game did not announce (of " +
                                std::to_string(l.deadEndsLookedAt) + " played on with the recorded shots)")
                                   .c_str());
        fault(l.falseAlarm, ("got the fail window, yet the recorded shots still passed the level after its "
                             "\"continue\" (of " +
                             std::to_string(l.alarmsLookedAt) + " played on)")
                                .c_str());
        for (int n : l.passedByOthers)
            flag("ideas", "level " + std::to_string(n) + "'s recorded solution passes it too, within its par");
        for (const std::string& a : l.sharedAims) l.warnings.push_back(a);
        if (l.replayMismatches > 0)
            flag("replays", std::to_string(l.replayMismatches) + " of " + std::to_string(l.replayRuns) +
                                " run(s) played again ended otherwise than from a fresh start; for example " +
                                SolutionJson(l.replayExample) + " " + l.replayWhat);

        const auto& runs = passing[li];
        l.passingRuns = static_cast<int>(runs.size());
        // Props and kinds touched by all passing runs, found by intersecting run after run. The
        // kinds can survive where the single props do not: passes through "Rope:1" and "Rope:2"
        // share no prop but do share Rope.
        std::set<std::string> every, everyKinds;
        // The first run has to fill the sets, since intersecting with an empty set would leave
        // them empty for good.
        bool first = true;
        for (const auto& [r, shots] : runs) {
            std::set<std::string> kinds;
            for (const std::string& t : r.touched) {
                ++l.touchCounts[t];
                kinds.insert(KindOf(t));
            }
            if (first) {
                every = {r.touched.begin(), r.touched.end()};
                everyKinds = kinds;
                first = false;
            } else {
                std::set<std::string> a, b;
                // set_intersection needs both ranges sorted. The sets are by nature, so r.touched
                // has to come sorted from the run.
                std::set_intersection(every.begin(), every.end(), r.touched.begin(), r.touched.end(),
                                      std::inserter(a, a.end()));
                std::set_intersection(everyKinds.begin(), everyKinds.end(), kinds.begin(), kinds.end(),
                                      std::inserter(b, b.end()));
                every = a;
                everyKinds = b;
            }
            const bool anyProp =
                std::any_of(kinds.begin(), kinds.end(), [](const std::string& k) { return k != "Floor"; });
            // Contact with the floor alone does not count as using a prop.
            if (!anyProp) ++l.passesWithoutProps;
            if (!UsesNeeds(l.needSets, r.touched)) {
                // Keeps the example with the fewest shots; the count is raised after the test, so
                // the first such run fills the example.
                if (l.passesWithoutNeeds == 0 || shots.size() < l.withoutNeedsExample.size())
                    l.withoutNeedsExample = shots;
                ++l.passesWithoutNeeds;
            }
            const int used = r.shotsUsed;
            // The strict comparison keeps the first of equal runs. The recorded solution was added
            // before the search runs, so it stays the example when the search merely equals it.
            if (used > 0 && (l.fewest == 0 || used < l.fewest)) {
                l.fewest = used;
                l.fewestDrags = shots;
            }
        }
        // Passes with the fewest shots among those that use the needed props: the
        // recorded solution's candidates.
        int fewestUsing = 0;
        // Found in a pass of its own, because a run can be taken as a candidate only once the
        // smallest count is known. It can lie above l.fewest when the shortest pass skips a needed
        // prop.
        for (const auto& [r, shots] : runs)
            if (UsesNeeds(l.needSets, r.touched) && r.shotsUsed > 0 && (fewestUsing == 0 || r.shotsUsed < fewestUsing))
                fewestUsing = r.shotsUsed;
        for (const auto& [r, shots] : runs)
            if (fewestUsing > 0 && r.shotsUsed == fewestUsing && UsesNeeds(l.needSets, r.touched) &&
                l.candidates.size() < 24)
                l.candidates.push_back(shots);
        l.everyPassTouched = {every.begin(), every.end()};
        l.everyPassKinds = {everyKinds.begin(), everyKinds.end()};
        if (l.passesWithoutNeeds > 0) {
            std::string needs;
            // Writes the sets as a phrase: {Rope} and {Box, Reflector} become "Rope, or Box and
            // Reflector".
            for (const auto& set : l.needSets) {
                std::string one;
                for (const auto& n : set) one += (one.empty() ? "" : " and ") + n;
                needs += (needs.empty() ? "" : ", or ") + one;
            }
            flag("needs", std::to_string(l.passesWithoutNeeds) + " passing run(s) skipped a needed prop (" + needs +
                              "); for example " + SolutionJson(l.withoutNeedsExample));
        }
        // Compares with the fewest shots of any pass, including passes that skip a needed prop.
        // With par 3 and a two-shot pass, the par is reported as too high.
        if (l.par > 0 && l.fewest > 0 && l.fewest < l.par)
            flag("par", "\"par\" is " + std::to_string(l.par) + " but " + std::to_string(l.fewest) +
                            " shot(s) pass: " + SolutionJson(l.fewestDrags));
        if (solved[li]) {
            if (l.par == 0)
                l.warnings.push_back("gives no \"par\"; the search's fewest is " + std::to_string(l.fewest));
            else if (l.solutionShots > l.par)
                flag("par", "the recorded solution takes " + std::to_string(l.solutionShots) +
                                " shots, more than \"par\" " + std::to_string(l.par) + ": it earns " +
                                std::to_string(l.solutionStars) + " stars, not 3");
            else if (l.solutionShots < l.par)
                flag("par", "the recorded solution passes with fewer shots than \"par\"");
            // Restricted to solutions within par, because one that takes more shots has been
            // reported with its stars just above.
            if (l.solutionStars != 3 && l.solutionShots <= l.par && l.par > 0)
                flag("par",
                     "the game gives the recorded solution " + std::to_string(l.solutionStars) + " stars, not 3");
            // A solution of three drags that passes after two has one superfluous shot at its end.
            if (l.solutionShots < static_cast<int>(l.solution.size()))
                flag("windows", "the level is passed before the last " +
                                    std::to_string(l.solution.size() - static_cast<std::size_t>(l.solutionShots)) +
                                    " recorded shot(s)");
            for (std::size_t i = 0; i < l.windows.size(); ++i) {
                const ShotWindow& w = l.windows[i];
                char buf[200];
                // An idle shot is reported as such and not for a narrow window as well, since its
                // aim does not matter.
                if (w.idle) {
                    flag("windows",
                         "recorded shot " + std::to_string(i + 1) + " is idle: the solution passes without it");
                } else if (!w.Wide()) {
                    std::snprintf(buf, sizeof buf,
                                  "recorded shot %zu passes only within -%.2f/+%.2f degrees and -%.0f/+%.0f px%s "
                                  "(wanted: 0.5 degrees and 10 px each way)",
                                  i + 1, w.angleMinus, w.anglePlus, w.powerMinus, w.powerPlus,
                                  w.boxPasses ? "" : ", and not at every corner of that box");
                    flag("windows", buf);
                }
            }
        }
    }
    // The collection over the checked levels: which babies their solutions give.
    std::set<std::string> given;
    // Just the babies of solutions that passed on the reference size are known here, so checking a
    // few levels lists the babies of all other levels as missing.
    for (const LevelReport& l : report.levels) given.insert(l.solutionBabies.begin(), l.solutionBabies.end());
    report.babiesGiven = {given.begin(), given.end()};
    Merge_Config::Load();
    // Several rows can name the same baby; the set counts it once, and rows without one are
    // skipped.
    std::set<std::string> all;
    for (const auto& [id, row] : Merge_Config::GetAll())
        if (!row.BabyID.empty()) all.insert(row.BabyID);
    for (const std::string& b : all)
        if (!given.count(b)) report.babiesMissing.push_back(b);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

// Improves one shot at a time: it plays a grid of nudges round the shot, moves it to the passing
// point farthest from any failure and goes on to the next with that move in place. Since each move
// can change the room of the others, further rounds can still gain. One shot costs 25 * 17 = 425
// runs a round. Returns an empty list when the level or its solution cannot be read.
std::vector<Drag> CentreSolution(int level, const CheckOptions& o, int rounds, std::vector<float>& margin) {
    const std::filesystem::path assets = o.assetsDir.empty() ? std::filesystem::path(CUPID_ASSETS_DIR) : o.assetsDir;
    const Level_ConfigData* row = Level_Config::GetAllIn(assets).Find(std::to_string(level));
    if (!row) return {};
    LevelReport l;
    l.templateName = row->Level;
    ReadTemplate(l, assets);
    if (!l.hasSolution) return {};
    std::vector<Drag> shots = l.solution;
    // The grid reaches 12 * 0.25 = 3 degrees and 8 * 5 = 40 px to each side.
    constexpr int kA = 12, kP = 8;                  // the grid's half-widths in steps
    constexpr float kAStep = 0.25f, kPStep = 5.0f;  // degrees, pixels
    margin.assign(shots.size(), 0.0f);
    // PlayBatch books runs into a report, so it gets a throwaway one with a single level, to which
    // the tags' index 0 refers.
    CheckReport scratch;
    scratch.levels.push_back(l);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < shots.size(); ++i) {
            Batch batch;
            for (int a = -kA; a <= kA; ++a)
                for (int p = -kP; p <= kP; ++p) {
                    RunSpec s;
                    s.level = level;
                    // Uses the shots as moved so far, not the recorded ones, so each grid is
                    // measured with the neighbours' current aims.
                    s.shots = shots;
                    s.shots[i] = Nudged(shots[i], kAStep * static_cast<float>(a), kPStep * static_cast<float>(p));
                    batch.Add(s, {0, Kind::Window});
                }
            const std::vector<RunResult> results = PlayBatch(
                scratch, o, "centre shot " + std::to_string(i + 1) + ", round " + std::to_string(round + 1), batch);
            auto passes = [&](int a, int p) {
                // Points outside the grid count as failing, so the edge limits the clearance and
                // the values beyond it are not taken for granted.
                if (a < -kA || a > kA || p < -kP || p > kP) return false;
                // The inverse of the order in which the batch was filled, angle outside and power
                // inside. The unmoved shot at (0, 0) is result 12 * 17 + 8 = 212.
                const RunResult& r = results[static_cast<std::size_t>((a + kA) * (2 * kP + 1) + (p + kP))];
                return r.booted && r.passed && r.shotsUsed <= static_cast<int>(shots.size());
            };
            // A point's clearance: the distance to the nearest failing point (or
            // the grid's edge), in boxes of 0.5 degrees and 10 px.
            float best = -1;
            int bestA = 0, bestP = 0;
            for (int a = -kA; a <= kA; ++a)
                for (int p = -kP; p <= kP; ++p) {
                    if (!passes(a, p)) continue;
                    // The loops below go one step past the grid, where passes is false, so a
                    // failing point is found each time. Even in the middle the clearance is at
                    // most 9 * 5 / 10 = 4.5 boxes.
                    float clear = 1e9f;
                    for (int fa = -kA - 1; fa <= kA + 1; ++fa)
                        for (int fp = -kP - 1; fp <= kP + 1; ++fp) {
                            if (passes(fa, fp)) continue;
                            // The larger of the two distances counts, each measured in boxes: a
                            // failure 2 steps away in angle and 1 in power is max(1.0, 0.5) = 1
                            // box away.
                            const float d = std::max(std::fabs(static_cast<float>(fa - a)) * kAStep / 0.5f,
                                                     std::fabs(static_cast<float>(fp - p)) * kPStep / 10.0f);
                            clear = std::min(clear, d);
                        }
                    // Among equals, the point nearest the shot as it is.
                    const float tie = 1e-3f * static_cast<float>(std::abs(a) + std::abs(p));
                    // The tie term is at most 0.001 * 20 = 0.02, while two clearances differ by at
                    // least half a box, so it decides between equals and does not overrule a
                    // larger clearance.
                    if (clear - tie > best) {
                        best = clear - tie;
                        bestA = a;
                        bestP = p;
                    }
                }
            // best stays at -1 when no point of the grid passes. A passing point scores at least
            // 0.5 - 0.02, so it cannot be mistaken for that.
            if (best < 0) continue;  // the shot as it stands does not pass: left alone
            Drag d = Nudged(shots[i], kAStep * static_cast<float>(bestA), kPStep * static_cast<float>(bestP));
            // The end of the drag is rounded to whole pixels after the choice, so the shot kept
            // can lie slightly beside the grid point that was played; margin belongs to the grid
            // point.
            d.x2 = std::round(d.x2);
            d.y2 = std::round(d.y2);
            shots[i] = d;
            margin[i] = best;
        }
    return shots;
}

// Takes the bare list of drags, as SolutionJson writes it, and not a whole template. Drags are
// appended to out, and the same limits and defaults apply as for a recorded solution.
bool ParseSolution(const std::string& text, std::vector<Drag>& out, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the drags are not JSON";
        return false;
    }
    return ReadDrags(doc, out, error);
}

namespace {

/// A coordinate as the solution format writes it: whole pixels as integers,
/// else to a tenth of a pixel.
json Coordinate(float v) {
    // 12.04 rounds to 12.0 and is written as 12, while 12.34 is written as 12.3.
    const float tenth = std::round(v * 10.0f) / 10.0f;
    if (tenth == std::round(tenth)) return static_cast<long long>(std::lround(tenth));
    // Computed again in double: a float holding 12.3 would be widened and written with a long row
    // of digits after the 3.
    return std::round(static_cast<double>(v) * 10.0) / 10.0;
}

}  // namespace

// The counterpart of ReadDrags, so an example from a message can be pasted back in as a solution.
// Coordinates are rounded to a tenth of a pixel on the way.
std::string SolutionJson(const std::vector<Drag>& drags) {
    // Starts as an array so that an empty list is written as [] and not as null.
    json a = json::array();
    for (const Drag& d : drags)
        a.push_back({{"drag", {Coordinate(d.x1), Coordinate(d.y1), Coordinate(d.x2), Coordinate(d.y2)}},
                     {"frames", d.frames},
                     {"wait", d.wait}});
    return a.dump();
}

namespace {

json StatsJson(const KindStats& k) {
    // The rate keeps six decimals: 1 pass in 3 runs is written as 0.333333.
    json j = {{"runs", k.runs}, {"passes", k.passes}, {"rate", std::round(k.rate() * 1e6) / 1e6}};
    // Written as null when nothing passed, so that it is not read as a pass with 0 shots;
    // ReadReport turns it back into 0.
    j["fewestShots"] = k.fewest > 0 ? json(k.fewest) : json(nullptr);
    return j;
}

// Goes through the text form so that drags in the report are rounded exactly as in the messages.
json DragsJson(const std::vector<Drag>& drags) { return json::parse(SolutionJson(drags)); }

}  // namespace

namespace {

/// What "done" asks of a level, each point a yes or no: how hard the search
/// looked, par the fewest found, every pass using every need, every recorded
/// shot's window wide, 3 stars by its own solution, no world fault, no other
/// level's solution passing it.
json DoneJson(const LevelReport& l, long long runs) {
    // Windows are filled for solved levels only, so a level whose solution fails on the reference
    // size is not wide. The size test guards against an incomplete measurement.
    bool wide = l.hasSolution && !l.windows.empty() && l.windows.size() == l.solution.size();
    for (const ShotWindow& w : l.windows) wide = wide && w.Wide() && !w.idle;
    // Asks for equality: a par below what was found is as unproven as one above it.
    const bool parIsFewest = l.par > 0 && l.fewest == l.par;
    // Without any passing run nothing was shown, so the point is not met even though no pass
    // skipped a need.
    const bool needs = l.passingRuns > 0 && l.passesWithoutNeeds == 0;
    const bool stars = l.solutionStars == 3 && l.solutionShots == l.par;
    const bool world = l.lost.runs == 0 && l.floating.runs == 0 && l.silentDeadEnd.runs == 0 && l.falseAlarm.runs == 0;
    // Also true when no other solutions were played, because crossLevels is off or the level
    // declares no needs.
    const bool ideas = l.passedByOthers.empty();
    // "all" asks for l.ok() too, so a problem outside these points, such as failing on another
    // screen size, still keeps the level from being done.
    return {{"searchRuns", runs},
            {"beamDepth", l.beamDepth},
            {"parIsFewest", parIsFewest},
            {"everyPassUsesNeeds", needs},
            {"everyShotWide", wide},
            {"threeStars", stars},
            {"worldClean", world},
            {"ownIdea", ideas},
            {"all", parIsFewest && needs && wide && stars && world && ideas && l.ok()}};
}

}  // namespace

std::string ReportJson(const CheckReport& r) {
    json levels = json::array();
    for (const LevelReport& l : r.levels) {
        // The fewest-shot drags once more as angle and power, rounded to a tenth of a degree and
        // to whole pixels for reading.
        json shots = json::array();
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
                    {"stars", l.solutionStars},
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
        j["needSets"] = l.needSets;
        j["solution"]["passesOnStart"] = l.solutionByStart;
        json windows = json::array();
        // A suggestion computed from the windows and not played: each shot is moved to the middle
        // of its own window. CentreSolution does the same kind of work with runs to back it.
        std::vector<Drag> centred = l.solution;
        for (std::size_t i = 0; i < l.windows.size(); ++i) {
            const ShotWindow& w = l.windows[i];
            auto r2 = [](float v) { return std::round(v * 100.0f) / 100.0f; };
            // A pair of numbers in braces becomes a JSON array, while a pair that begins with a
            // string becomes a member. The minus sides are stored as positive distances and
            // negated here.
            windows.push_back({{"shot", i + 1},
                               {"angle", r2(w.angle)},
                               {"power", r2(w.power)},
                               {"wait", w.wait},
                               {"angleWindow", {-r2(w.angleMinus), r2(w.anglePlus)}},
                               {"powerWindow", {-r2(w.powerMinus), r2(w.powerPlus)}},
                               {"boxPasses", w.boxPasses},
                               {"wide", w.Wide()},
                               {"idle", w.idle}});
            // The shift is half the difference of the two sides: a window of -1.0/+2.0 degrees
            // moves the shot by +0.5.
            if (i < centred.size())
                centred[i] = Nudged(centred[i], (w.anglePlus - w.angleMinus) / 2, (w.powerPlus - w.powerMinus) / 2);
        }
        j["solution"]["shotWindows"] = windows;
        // Without measured windows there is nothing to centre, and the empty list says so instead
        // of repeating the solution.
        j["solution"]["centred"] = DragsJson(l.windows.empty() ? std::vector<Drag>{} : centred);
        j["passedByOtherSolutions"] = l.passedByOthers;
        json candidates = json::array();
        for (const auto& c : l.candidates) candidates.push_back(DragsJson(c));
        j["fewestShotsUsingNeeds"] = candidates;
        j["refined"] = StatsJson(l.refined);
        j["beam"] = StatsJson(l.beam);
        j["beam"]["depth"] = l.beamDepth;
        j["carefulRate"] = std::round(l.CarefulRate() * 1e6) / 1e6;
        json effort = json::object();
        long long total = 0;
        // The sum covers every run booked for this level, including the solution, window and
        // dead-end runs, and is passed on to DoneJson as searchRuns.
        for (const auto& [k, n] : l.effort) {
            effort[k] = n;
            total += n;
        }
        effort["total"] = total;
        j["effort"] = effort;
        j["replays"] = {{"runs", l.replayRuns},
                        {"mismatches", l.replayMismatches},
                        {"example", DragsJson(l.replayExample)},
                        {"what", l.replayWhat}};
        auto fault = [&](const Fault& f) {
            return json{{"runs", f.runs}, {"example", DragsJson(f.example)}, {"animals", f.what}};
        };
        j["world"] = {{"lost", fault(l.lost)},
                      {"floating", fault(l.floating)},
                      {"silentDeadEnd", fault(l.silentDeadEnd)},
                      {"falseAlarm", fault(l.falseAlarm)},
                      {"failWindows", {{"runs", l.alarms}, {"playedOn", l.alarmsLookedAt}}}};
        j["done"] = DoneJson(l, total);
        levels.push_back(j);
    }
    const CheckOptions& o = r.options;
    // The format name is what ReadReport tests, so both have to change together when the layout
    // does.
    json doc = {
        {"format", "cupid-levelcheck/1"},
        {"search",
         {{"angles", o.angles},
          {"powers", o.powers},
          {"twoShotSequences", o.pairs},
          {"threeShotSequences", o.triples},
          {"targetedSequences", o.targeted},
          {"refine", {{"nearMisses", o.refine}, {"rounds", o.refineRounds}}},
          {"beam",
           {{"width", o.beamWidth}, {"branch", o.beamBranch}, {"waits", o.beamWaits}, {"maxDepth", o.beamDepth}}},
          {"windows", o.fullWindows ? "measured" : "box only"},
          {"replaysPerLevel", o.replays},
          {"jobs", o.jobs},
          {"seconds", std::round(r.seconds)},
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

// Restores the part of a report that is needed for comparing levels: identity, problems, run
// statistics and fewest shots. Solutions, windows, warnings and options are not read back. Levels
// are appended to r.
bool ReadReport(const std::string& text, CheckReport& r, std::string& error) {
    const json doc = json::parse(text, nullptr, false);
    // is_object has to come before value, which throws on anything that is no object.
    if (doc.is_discarded() || !doc.is_object() || doc.value("format", "") != "cupid-levelcheck/1" ||
        !doc.contains("levels") || !doc["levels"].is_array()) {
        error = "not a levelcheck report";
        return false;
    }
    auto stats = [](const json& j, KindStats& k) {
        // Sections the report does not have arrive as null and leave the statistics as they were.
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
        // A level marked as failed but without a readable problem gets a general one, so that the
        // failure is not lost on the way.
        if (!j.value("ok", true) && l.problems.empty()) l.problems.push_back("fails the check");
        stats(j.value("single", json()), l.single);
        stats(j.value("twoShots", json()), l.two);
        stats(j.value("threeShots", json()), l.three);
        stats(j.value("targeted", json()), l.targeted);
        stats(j.value("refined", json()), l.refined);
        stats(j.value("beam", json()), l.beam);
        l.fewest = j.contains("fewestShots") && j["fewestShots"].is_number_integer() ? j["fewestShots"].get<int>() : 0;
        r.levels.push_back(l);
    }
    return true;
}

// Prints a block for each level and two closing lines on the babies and the total. Parts without
// data are left out, so a level that was not searched gives a short block.
std::string ReportText(const CheckReport& r) {
    std::ostringstream out;
    // Shared by all formatted lines; snprintf cuts what does not fit, so a very long template name
    // shortens its line. Texts of unknown length, such as problems, go straight to the stream.
    char buf[256];
    for (const LevelReport& l : r.levels) {
        std::snprintf(buf, sizeof buf, "level %2d (%s, %s, %d pair%s): %s\n", l.number, l.templateName.c_str(),
                      l.background.c_str(), l.target, l.target == 1 ? "" : "s", l.ok() ? "ok" : "FAILS");
        out << buf;
        auto rate = [&](const char* name, const KindStats& k) {
            if (k.runs == 0) return;
            std::snprintf(buf, sizeof buf, "  %-9s %5d/%-5d pass (%6.2f%%)%s\n", name, k.passes, k.runs,
                          100.0 * k.rate(),
                          k.fewest ? (", fewest " + std::to_string(k.fewest) + " shot(s)").c_str() : "");
            out << buf;
        };
        if (l.hasSolution) {
            out << "  solution  " << l.solutionShots << " shot(s), " << l.solutionStars << " star(s); passes on";
            for (const auto& [size, ok] : l.solutionBySize) out << " " << size << (ok ? "" : " (NOT)");
            out << "; baby";
            for (const auto& b : l.solutionBabies) out << " " << b;
            if (l.solutionBabies.empty()) out << " none";
            out << "\n";
        }
        if (!l.solutionByStart.empty()) {
            out << "  replayed ";
            for (const auto& [start, ok] : l.solutionByStart) out << " " << start << (ok ? "" : " (NOT)");
            out << "\n";
        }
        for (std::size_t i = 0; i < l.windows.size(); ++i) {
            const ShotWindow& w = l.windows[i];
            std::snprintf(buf, sizeof buf,
                          "  shot %zu    %7.2f deg %5.0f px wait %3d: -%.2f/+%.2f deg, -%.0f/+%.0f px%s%s\n", i + 1,
                          w.angle, w.power, w.wait, w.angleMinus, w.anglePlus, w.powerMinus, w.powerPlus,
                          w.boxPasses ? "" : ", a corner fails", w.idle ? ", IDLE" : "");
            out << buf;
        }
        rate("single", l.single);
        rate("refined", l.refined);
        rate("two", l.two);
        rate("three", l.three);
        rate("targeted", l.targeted);
        rate("beam", l.beam);
        // Shown when there are runs to base it on; the label in brackets names the beam if any
        // beam run was played and the grid otherwise.
        if (l.single.runs > 0 || l.beam.runs > 0) {
            std::snprintf(buf, sizeof buf, "  careful   %6.2f%% (%s)\n", 100.0 * l.CarefulRate(),
                          l.beam.runs > 0 ? "beam" : "grid");
            out << buf;
        }
        long long total = 0;
        // Summed before DoneJson is called below, which takes the total as an argument.
        for (const auto& [k, n] : l.effort) total += n;
        out << "  effort    " << total << " runs";
        if (l.beamDepth > 0) out << ", beam to depth " << l.beamDepth;
        if (l.replayRuns > 0) out << ", " << l.replayRuns << " replays (" << l.replayMismatches << " differ)";
        out << "\n";
        // Everything in this block describes passing runs, and without any the fewest shots would
        // read as 0.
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
        {
            // Worked out by the same function as for the JSON report, so the two forms cannot
            // disagree on what is done.
            const json d = DoneJson(l, total);
            out << "  done:    ";
            for (const char* k :
                 {"parIsFewest", "everyPassUsesNeeds", "everyShotWide", "threeStars", "worldClean", "ownIdea"})
                out << " " << k << (d[k].get<bool>() ? "" : " NO");
            out << "\n";
        }
        for (const auto& p : l.problems) out << "  problem: " << p << "\n";
        for (const auto& w : l.warnings) out << "  warning: " << w << "\n";
    }
    // Given and missing babies together make up the total, so no separate count is kept.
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
