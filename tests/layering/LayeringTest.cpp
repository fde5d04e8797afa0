// The layering of the source tree, read from its #include lines:
//   platform/  the engine; includes only itself (and SDL, Box2D, the SDK edges)
//   game/      the game's root: boot, component registration, the service owner;
//              includes every game folder; only the program includes it
//   ui/ > playfield/ > flow/ > data/ services/ audio/ camera/ effects/
//              the game's folders, each including platform/ and the folders below it
//              (never SDL or Box2D); the few includes that still go up are listed
//   app/       the program: command line, automation; includes anything but SDL or Box2D

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSrc = fs::path(CUPID_SOURCE_DIR) / "src";
const std::set<std::string> kGame = {"game", "flow",  "data",    "playfield", "camera",
                                     "ui",   "audio", "effects", "services"};

struct Include {
    fs::path file;  // relative to src/
    int line = 0;
    std::string target;
    bool angled = false;
};

std::vector<Include> IncludesUnder(const fs::path& folder) {
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(kSrc / folder)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            const auto start = text.find_first_not_of(" \t");
            if (start == std::string::npos || text.compare(start, 8, "#include") != 0) continue;
            const auto open = text.find_first_of("<\"", start + 8);
            if (open == std::string::npos) continue;
            const char close = text[open] == '<' ? '>' : '"';
            const auto end = text.find(close, open + 1);
            if (end == std::string::npos) continue;
            out.push_back({fs::relative(entry.path(), kSrc), n, text.substr(open + 1, end - open - 1), close == '>'});
        }
    }
    return out;
}

std::string TopFolder(const std::string& path) { return path.substr(0, path.find('/')); }

// How high each game folder stands: a folder includes its own rank and the ranks below it.
const std::map<std::string, int> kRank = {{"data", 0}, {"services", 0},  {"audio", 0}, {"camera", 0}, {"effects", 0},
                                          {"flow", 1}, {"playfield", 2}, {"ui", 3},    {"game", 4}};

// The includes that still go up the game's folders (file, included header). A new one fails
// the check below; one that goes away need only leave this list.
const std::set<std::pair<std::string, std::string>> kKnownUpward = {
    {"audio/MusicManager.cpp", "flow/DontDestroy.h"}, {"flow/GameControl.cpp", "playfield/DeadEndWatch.h"},
    {"flow/GameControl.cpp", "playfield/Fx.h"},       {"flow/GameControl.cpp", "playfield/WorldEdges.h"},
    {"flow/GameControl.cpp", "ui/FailWnd.h"},         {"flow/GameControl.cpp", "ui/FguiManager.h"},
    {"flow/GameControl.cpp", "ui/SettingWnd.h"},      {"flow/GameSceneEntry.cpp", "ui/FguiManager.h"},
    {"flow/LevelManager.cpp", "ui/FguiManager.h"},    {"flow/LevelManager.cpp", "ui/SucWnd.h"},
    {"playfield/TouchWnd.h", "ui/UIBase.h"},
};

bool IsSdlOrBox2D(const Include& inc) {
    const std::string t = inc.target;
    return t.rfind("SDL", 0) == 0 || t.rfind("box2d/", 0) == 0 || t.rfind("SDL2/", 0) == 0;
}

std::string Where(const Include& inc) { return inc.file.string() + ":" + std::to_string(inc.line) + " " + inc.target; }

}  // namespace

TEST(Layering, OnlyThePlatformIncludesSdlOrBox2D) {
    std::vector<std::string> offenders;
    for (const auto& entry : fs::directory_iterator(kSrc)) {
        if (!entry.is_directory() || entry.path().filename() == "platform") continue;
        for (const Include& inc : IncludesUnder(entry.path().filename()))
            if (IsSdlOrBox2D(inc)) offenders.push_back(Where(inc));
    }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

TEST(Layering, ThePlatformNeverReachesIntoTheGameOrTheProgram) {
    std::vector<std::string> offenders;
    for (const Include& inc : IncludesUnder("platform"))
        if (!inc.angled && TopFolder(inc.target) != "platform") offenders.push_back(Where(inc));
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

TEST(Layering, TheGameNeverReachesIntoTheProgram) {
    std::vector<std::string> offenders;
    for (const std::string& folder : kGame)
        for (const Include& inc : IncludesUnder(folder)) {
            if (inc.angled) continue;
            const std::string top = TopFolder(inc.target);
            if (top != "platform" && !kGame.count(top)) offenders.push_back(Where(inc));
        }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

TEST(Layering, OnlyTheProgramIncludesTheGamesRoot) {
    // Boot, registration and the service owner know every folder; a folder below that needs the
    // owner (to befriend it) declares the class instead.
    std::vector<std::string> offenders;
    for (const auto& entry : fs::directory_iterator(kSrc)) {
        const std::string folder = entry.path().filename().string();
        if (!entry.is_directory() || folder == "app" || folder == "game") continue;
        for (const Include& inc : IncludesUnder(folder))
            if (!inc.angled && TopFolder(inc.target) == "game") offenders.push_back(Where(inc));
    }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

TEST(Layering, TheGamesFoldersIncludeOnlyDownwardBeyondTheKnownFew) {
    std::vector<std::string> offenders;
    for (const auto& [folder, rank] : kRank)
        for (const Include& inc : IncludesUnder(folder)) {
            if (inc.angled) continue;
            const auto target = kRank.find(TopFolder(inc.target));
            if (target == kRank.end() || target->second <= rank) continue;
            if (!kKnownUpward.count({inc.file.generic_string(), inc.target})) offenders.push_back(Where(inc));
        }
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}

TEST(Layering, EveryGameFolderHasARank) {
    for (const std::string& folder : kGame) EXPECT_TRUE(kRank.count(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(kSrc)) {
        const std::string folder = entry.path().filename().string();
        if (!entry.is_directory() || folder == "platform" || folder == "app") continue;
        EXPECT_TRUE(kGame.count(folder)) << folder << " is checked by none of the rules above";
    }
}

TEST(Layering, TheCheckSeesTheTree) {
    // A moved source folder must not turn the checks above into empty passes.
    EXPECT_GT(IncludesUnder("platform").size(), 100u);
    EXPECT_GT(IncludesUnder("flow").size(), 20u);
    EXPECT_GT(IncludesUnder("game").size(), 10u);
    bool platformUsesSdl = false;
    for (const Include& inc : IncludesUnder("platform")) platformUsesSdl = platformUsesSdl || IsSdlOrBox2D(inc);
    EXPECT_TRUE(platformUsesSdl);
}
