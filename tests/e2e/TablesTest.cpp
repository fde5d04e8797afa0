// The game plays from its table files: a row changed in Config/Level.json is
// what the game plays, and a broken table stops the game before its first
// scene with one line naming the file, the row and the fault.

#include <fstream>
#include <set>

#include "e2e/ScriptTest.h"

namespace {

class Tables : public e2e::ScriptTest {
protected:
    /// A copy of the game's assets with Config/Level.json replaced; the --assets option for it.
    std::string AssetsWithLevelTable(const std::string& text) {
        const auto assets = dir.path() / "assets";
        std::filesystem::remove_all(assets);
        std::filesystem::copy(CUPID_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        std::ofstream(assets / "Config" / "Level.json", std::ios::trunc) << text;
        return "--assets '" + assets.string() + "'";
    }
};

TEST_F(Tables, TheLevelTableFilesRowIsWhatThePlayedLevelNeeds) {
    const std::string table = R"([{"ID": "1", "Level": "002", "Target": 3, "PrefabBG": "bg2"},
                                  {"ID": "2", "Level": "001", "Target": 1, "PrefabBG": "bg3"}])";
    const e2e::PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 130\nstate\n", AssetsWithLevelTable(table));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.states.empty());
    EXPECT_EQ(r.states.back()["level"]["target"], 3);
    // Level 2's animals, not level 1's, stand in it.
    const e2e::json two = e2e::json::parse(e2e::Slurp(std::filesystem::path(CUPID_ASSETS_DIR) / "Level" / "002.json"));
    std::set<std::string> names;
    for (const auto& c : two["children"]) names.insert(c.value("name", ""));
    ASSERT_FALSE(r.states.back()["animals"].empty());
    for (const auto& a : r.states.back()["animals"]) EXPECT_TRUE(names.count(a["name"].get<std::string>())) << a.dump();
}

TEST_F(Tables, ABrokenTableStopsTheGameWithOneLine) {
    const std::string table = R"([{"ID": "1", "Level": "001", "Target": 1, "PrefabBG": "bg3"},
                                  {"ID": "2", "Level": "002", "Target": "two", "PrefabBG": "bg3"}])";
    const e2e::PlayRun r = Script("wait 10\nstate\n", AssetsWithLevelTable(table));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.states.empty());
    EXPECT_NE(r.err.find("cupid: the level table is wrong: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Config/Level.json: row 2 has a \"Target\" that is not a whole number from 1 to 99 (\"two\")"),
              std::string::npos)
        << r.err;
}

}  // namespace
