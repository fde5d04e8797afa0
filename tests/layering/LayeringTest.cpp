// The layering of the source tree, read from its #include lines:
//   platform/  the engine; includes only itself (and SDL, Box2D, the SDK edges)
//   flow/ data/ playfield/ camera/ ui/ audio/ effects/ services/
//              the game; includes platform/ and game folders, never SDL or Box2D
//   app/       the program: command line, automation; includes anything but SDL or Box2D

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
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

TEST(Layering, TheCheckSeesTheTree) {
    // A moved source folder must not turn the checks above into empty passes.
    EXPECT_GT(IncludesUnder("platform").size(), 100u);
    EXPECT_GT(IncludesUnder("flow").size(), 20u);
    bool platformUsesSdl = false;
    for (const Include& inc : IncludesUnder("platform")) platformUsesSdl = platformUsesSdl || IsSdlOrBox2D(inc);
    EXPECT_TRUE(platformUsesSdl);
}
