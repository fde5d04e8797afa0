// Where the game finds its assets without --assets: beside the program when
// it is installed, else in the source tree, which CUPID_NO_SOURCE_ASSETS
// keeps out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/AssetsLookup.h"

namespace fs = std::filesystem;

namespace {

// A scratch installation: PREFIX/bin (the program's folder) and, when asked, the assets beside it.
struct LookupPrefix {
    fs::path root;
    explicit LookupPrefix(bool withAssets, bool withScenes = true) {
        // mkdtemp rewrites the X's in place, so the pattern is a mutable string that holds the
        // real folder name after success.
        std::string pattern = (fs::temp_directory_path() / "cupid-lookup-XXXXXX").string();
        root = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        fs::create_directories(root / "bin");
        // Without Scenes/ the assets folder exists but holds only Level/, so a case can check that
        // the right folder name alone does not count as an installation.
        if (withAssets) fs::create_directories(root / "share/cupid/assets" / (withScenes ? "Scenes" : "Level"));
    }
    ~LookupPrefix() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path bin() const { return root / "bin"; }
    fs::path assets() const { return root / "share/cupid/assets"; }
};

// Sets CUPID_NO_SOURCE_ASSETS for one case and puts back what was there.
struct NoSourceAssets {
    // Empty means the variable was unset, which must be put back by unsetenv and not as an empty
    // string.
    std::optional<std::string> before;
    explicit NoSourceAssets(const char* value) {
        // Copied into a string at once, because the pointer from getenv may go stale when setenv
        // changes the variable.
        if (const char* v = std::getenv("CUPID_NO_SOURCE_ASSETS")) before = v;
        if (value)
            ::setenv("CUPID_NO_SOURCE_ASSETS", value, 1);
        else
            ::unsetenv("CUPID_NO_SOURCE_ASSETS");
    }
    ~NoSourceAssets() {
        if (before)
            ::setenv("CUPID_NO_SOURCE_ASSETS", before->c_str(), 1);
        else
            ::unsetenv("CUPID_NO_SOURCE_ASSETS");
    }
};

}  // namespace

TEST(AssetsLookup, TheInstalledAssetsAreFoundFromTheProgramsFolder) {
    EXPECT_EQ(engine::InstalledAssetsFromProgram(), fs::path("../share/cupid/assets"));
    struct Case {
        const char* name;
        bool installed;
        bool withScenes;
        const char* noSource;
        const char* expect;  // "installed", "source" or "none"
        // Folders tried: 1 when the search ends beside the program, 2 when it goes on to the
        // source tree.
        std::size_t looked;
    };
    // "1" and "yes" both turn the fallback off, while "0" acts as if the variable were unset.
    const Case cases[] = {
        {"installed", true, true, nullptr, "installed", 1},
        {"installed, fallback off", true, true, "1", "installed", 1},
        {"a build folder", false, true, nullptr, "source", 2},
        {"a build folder, fallback off", false, true, "1", "none", 1},
        {"a build folder, fallback set to 0", false, true, "0", "source", 2},
        {"an installed folder without Scenes/", true, false, nullptr, "source", 2},
        {"an installed folder without Scenes/, fallback off", true, false, "yes", "none", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookupPrefix prefix(c.installed, c.withScenes);
        NoSourceAssets env(c.noSource);
        std::vector<fs::path> looked;
        const fs::path found = engine::FindAssetsDirFrom(prefix.bin(), &looked);
        const std::string expect = c.expect;
        const fs::path want = expect == "installed" ? prefix.assets()
                              : expect == "source"  ? fs::path(CUPID_ASSETS_DIR)
                                                    : fs::path();
        // Paths compare by spelling, so the lookup must return PREFIX/share/cupid/assets and not
        // PREFIX/bin/../share/cupid/assets.
        EXPECT_EQ(found, want);
        ASSERT_EQ(looked.size(), c.looked);
        EXPECT_EQ(looked[0], prefix.assets());
    }
}

TEST(AssetsLookup, ThisTestProgramsOwnFolderFallsBackOnTheSourceTree) {
    // Unset for this test, so a value from the surrounding shell cannot turn the fallback off.
    NoSourceAssets env(nullptr);
    EXPECT_EQ(engine::FindAssetsDir(), fs::path(CUPID_ASSETS_DIR));
}
