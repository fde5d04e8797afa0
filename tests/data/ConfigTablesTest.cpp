/*
 * Checks the level, pairing and character tables against rows written out here and against each
 * other, then checks how table files are accepted or refused. The earlier tests look at the shared
 * tables through Get and GetAll, where row order and row addresses matter as well as contents. The
 * later ones hand a folder to Read and CheckAll, so they can spoil one file in a copy and leave
 * the game's own files alone. A changed table row therefore usually needs its expected row changed
 * here, and perhaps the rules that join pairings to characters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestEngine.h"
#include "data/Level_Config.h"
#include "data/Merge_Config.h"
#include "data/Person_Config.h"
#include "game/GameTables.h"

namespace {

// Sets nothing up, so the tests that only read must find the shared tables filled without calling
// Load themselves.
class ConfigTablesTest : public ::testing::Test {};

// Keeps the order in which the map is walked and any repeats. Comparing the result with a list
// therefore checks order too: a map sorted by text would give "10" before "2" and fail.
template <class Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, row] : map) keys.push_back(key);
    return keys;
}

// Both ends are included, so Numbered(1, 3) gives "1", "2", "3"; a start above the end gives an
// empty list.
std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i <= to; ++i) ids.push_back(std::to_string(i));
    return ids;
}

// Ids 1 to 10 and 26 to 28 are adults, which leaves 11 to 25, 29 and 30 as babies. std::stoi
// throws on text that does not start with a number, so pass character ids only, not pairing keys.
bool IsAdult(const std::string& id) {
    const int n = std::stoi(id);
    return (n >= 1 && n <= 10) || (n >= 26 && n <= 28);
}

}  // namespace

TEST_F(ConfigTablesTest, LevelTableWalksTwentyFiveLevelsInOrder) {
    const auto& all = Level_Config::GetAll();
    // Stops the test on a mismatch, because the loop below turns each key into a number.
    ASSERT_EQ(Keys(all), Numbered(1, 25));
    for (const auto& [key, row] : all) {
        SCOPED_TRACE("level " + key);
        const int n = std::stoi(key);
        EXPECT_EQ(row.ID, key);
        // Pads to three digits: "7" becomes "007" and "12" becomes "012".
        EXPECT_EQ(row.Level, (n < 10 ? "00" : "0") + key);
        EXPECT_EQ(row.Target, (n == 10 || n == 15) ? 2 : 1);  // only 10 and 15 need two pairs
        EXPECT_EQ(row.PrefabBG, n < 14 ? "bg3" : "bg2");      // backgrounds switch at 14
    }
}

TEST_F(ConfigTablesTest, GetFindsRowsByTheirTextKeyOnly) {
    struct Case {
        const char* id;
        bool found;
    };
    // Keys are matched as text, not as numbers, so "01" must not find level 1. "0" and "26" lie
    // just outside the range at either end.
    const Case level[] = {{"1", true}, {"25", true}, {"26", false}, {"0", false}, {"01", false}, {"", false}};
    for (const Case& c : level) {
        SCOPED_TRACE(std::string("level id \"") + c.id + "\"");
        const Level_ConfigData* row = Level_Config::Get(c.id);
        EXPECT_EQ(row != nullptr, c.found);
        if (row) {
            EXPECT_EQ(row->ID, c.id);
        }
    }
    EXPECT_EQ(Person_Config::Get("31"), nullptr);
    // The pairing table has 21 rows, yet its numbered keys stop at 20, so "21" finds nothing.
    EXPECT_EQ(Merge_Config::Get("21"), nullptr);
}

TEST_F(ConfigTablesTest, GetAndGetAllShareTheSameRows) {
    const Merge_ConfigData* row = Merge_Config::Get("7");
    ASSERT_NE(row, nullptr);
    // Compares addresses, not contents: Get has to hand out the row held in the table, not a copy
    // of it.
    EXPECT_EQ(row, Merge_Config::GetAll().Find(std::string("7")));
    EXPECT_EQ(&Merge_Config::GetAll(), &Merge_Config::GetAll());
}

TEST_F(ConfigTablesTest, PairingTableEndsWithTheRowKeyedByTheEmptyText) {
    const auto& all = Merge_Config::GetAll();
    std::vector<std::string> expectedKeys = Numbered(1, 20);
    expectedKeys.push_back("");
    ASSERT_EQ(Keys(all), expectedKeys);

    const Merge_ConfigData* last = Merge_Config::Get("");
    ASSERT_NE(last, nullptr);
    // Here at() takes a position, so this ties the row found by its key to the last place in the
    // table.
    EXPECT_EQ(last, &all.at(all.size() - 1).second);
    EXPECT_EQ(last->ID, "");
    EXPECT_EQ(last->ManID, "3");
    EXPECT_EQ(last->WomenID, "5");
    EXPECT_EQ(last->BabyID, "25");
}

TEST_F(ConfigTablesTest, PairingRowsMakeTheGivenBabies) {
    struct Case {
        const char* id;
        const char* man;
        const char* women;
        const char* baby;
    };
    // Several pairs share a baby: rows 2 and 3 both give "12", rows 12 and 13 both "22". The man
    // and women columns are only the two sides of a pair, and "7" stands on the left in row 8 but
    // on the right in row 12.
    const Case cases[] = {
        {"1", "1", "2", "13"},  {"2", "1", "4", "12"},   {"3", "3", "2", "12"},    {"4", "3", "4", "11"},
        {"5", "2", "9", "14"},  {"6", "2", "8", "15"},   {"7", "1", "10", "16"},   {"8", "7", "9", "17"},
        {"9", "7", "8", "18"},  {"10", "9", "10", "19"}, {"11", "8", "10", "20"},  {"12", "1", "7", "22"},
        {"13", "3", "7", "22"}, {"14", "3", "10", "21"}, {"15", "4", "8", "23"},   {"16", "4", "9", "24"},
        {"17", "1", "5", "25"}, {"18", "4", "5", "25"},  {"19", "26", "27", "29"}, {"20", "28", "7", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pairing row ") + c.id);
        const Merge_ConfigData* row = Merge_Config::Get(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ID, c.id);
        EXPECT_EQ(row->ManID, c.man);
        EXPECT_EQ(row->WomenID, c.women);
        EXPECT_EQ(row->BabyID, c.baby);
    }
}

TEST_F(ConfigTablesTest, PairingAndCharacterTablesJoinUp) {
    // Each pair goes in with its smaller text first, so 9 with 10 and 10 with 9 become one entry.
    // Text order puts "10" before "9", which does no harm because it is the same for both.
    std::set<std::pair<std::string, std::string>> pairs;
    std::set<std::string> parents;
    std::set<std::string> babies;
    for (const auto& [key, row] : Merge_Config::GetAll()) {
        SCOPED_TRACE("pairing row \"" + key + "\"");
        // No unordered pair twice, so the either-order search finds at most one row.
        EXPECT_TRUE(pairs.insert(std::minmax(row.ManID, row.WomenID)).second);
        for (const std::string& parent : {row.ManID, row.WomenID}) {
            const Person_ConfigData* person = Person_Config::Get(parent);
            // Has to stop the test, since a parent without a character row breaks the join. The
            // same goes for the baby below.
            ASSERT_NE(person, nullptr) << parent;
            EXPECT_TRUE(IsAdult(parent)) << parent;
            parents.insert(parent);
        }
        const Person_ConfigData* baby = Person_Config::Get(row.BabyID);
        ASSERT_NE(baby, nullptr) << row.BabyID;
        EXPECT_FALSE(IsAdult(row.BabyID)) << row.BabyID;
        // Several pairs may add the same baby; the set keeps one, which is what the comparison at
        // the end needs.
        babies.insert(row.BabyID);
    }
    // Every adult but "6" is a parent; every baby comes from some pair.
    std::set<std::string> adults;
    std::set<std::string> allBabies;
    // The conditional yields one of the two sets itself, not a copy, so the insert lands in adults
    // or allBabies.
    for (const auto& [key, row] : Person_Config::GetAll()) (IsAdult(key) ? adults : allBabies).insert(key);
    // Leaves 12 of the 13 adults. Equality with the parents then fails both when an adult loses
    // its last pairing and when "6" gains one.
    adults.erase("6");
    EXPECT_EQ(parents, adults);
    EXPECT_EQ(babies, allBabies);
}

TEST_F(ConfigTablesTest, CharacterTableHoldsThirtyRowsAndOnlyBabiesHaveIcons) {
    const auto& all = Person_Config::GetAll();
    ASSERT_EQ(Keys(all), Numbered(1, 30));
    for (const auto& [key, row] : all) {
        SCOPED_TRACE("character " + key);
        EXPECT_EQ(row.ID, key);
        EXPECT_FALSE(row.PreabName.empty());
        // Works in both directions: an adult with an icon fails, and so does a baby without one.
        EXPECT_EQ(row.BabyIcon.empty(), IsAdult(key));
    }
}

TEST_F(ConfigTablesTest, CharacterRowsNameTheGivenTemplatesAndIcons) {
    struct Case {
        const char* id;
        const char* prefab;
        const char* icon;
    };
    // All thirty characters are listed, and names are compared to the letter, so the hyphen in
    // "Sheep-bd1" and the underscore in "Sheep_horse" both count.
    const Case cases[] = {
        {"1", "White_m", ""},
        {"2", "White_w", ""},
        {"3", "Black_m", ""},
        {"4", "Black_w", ""},
        {"5", "Blue", ""},
        {"6", "Pink", ""},
        {"7", "Cow", ""},
        {"8", "Horse", ""},
        {"9", "Pig", ""},
        {"10", "Sheep", ""},
        {"11", "Black_b", "blackbaby"},
        {"12", "Brown_bd", "brownbaby"},
        {"13", "White_b", "white"},
        {"14", "Pig_b", "pigmanbaby"},
        {"15", "Centaur_b", "Centaur"},
        {"16", "Sheep-bd1", "faunbaby"},
        {"17", "PigCow", "pigcowbaby"},
        {"18", "Horse_cow", "housecow"},
        {"19", "Pig_sheep", "sheeppig"},
        {"20", "Sheep_horse", "housesheep"},
        {"21", "bsb_bd", "blacksheep"},
        {"22", "cow_bd", "halfmanbull"},
        {"23", "bh_db", "Centaurbaby"},
        {"24", "bp_bd", "blackpigbaby"},
        {"25", "poppy_bbd", "poppybaby"},
        {"26", "Orc_bd1", ""},
        {"27", "Orc_wbd", ""},
        {"28", "bd_d", ""},
        {"29", "orc_bd", "Orcsbaby"},
        {"30", "bd_cd", "cowdog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("character ") + c.id);
        const Person_ConfigData* row = Person_Config::Get(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->PreabName, c.prefab);
        EXPECT_EQ(row->BabyIcon, c.icon);
    }
}

TEST_F(ConfigTablesTest, LoadingAgainKeepsTheRowCounts) {
    Level_Config::Load();
    Merge_Config::Load();
    Person_Config::Load();
    // Taken after a first round of loading, so the tables are filled by now and the second round
    // is a true repeat.
    const Level_ConfigData* before = Level_Config::Get("3");
    Level_Config::Load();
    Merge_Config::Load();
    Person_Config::Load();

    // A Load that added its rows again would give 50, 42 and 60 here.
    EXPECT_EQ(Level_Config::GetAll().size(), 25u);
    EXPECT_EQ(Merge_Config::GetAll().size(), 21u);
    EXPECT_EQ(Person_Config::GetAll().size(), 30u);
    // Code that keeps a row pointer from Get relies on this: a repeated Load must not move the
    // rows.
    EXPECT_EQ(Level_Config::Get("3"), before);  // the rows were not rebuilt
}

namespace {

// A copy of the game's table files in a folder of its own, with one file replaced.
class TableFiles {
public:
    // Copies the whole folder, because CheckAll goes over all the tables and a missing one would
    // be a fault of its own. The Config folder has to exist before the files are copied into it.
    TableFiles() {
        std::filesystem::create_directories(dir.path() / "Config");
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(CUPID_ASSETS_DIR) / "Config"))
            std::filesystem::copy_file(e.path(), dir.path() / "Config" / e.path().filename());
    }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before a table is read. Binary mode keeps line ends as given.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() / "Config" / name, std::ios::binary | std::ios::trunc) << text;
    }
    // The folder that holds Config, as Read and CheckAll expect, not Config itself. The reference
    // is good only as long as this object lives.
    const std::filesystem::path& root() const { return dir.path(); }

private:
    testutil::TempDir dir;
};

}  // namespace

TEST_F(ConfigTablesTest, TheTablesComeFromTheirFilesAsWritten) {
    TableFiles files;
    // The second row shows how little a level row must satisfy: a key that is no number, empty
    // texts and 99, the highest Target allowed, are all accepted.
    files.Write("Level.json", R"([{"ID": "1", "Level": "007", "Target": 3, "PrefabBG": "bg2"},
                                  {"ID": "x", "Level": "", "Target": 99, "PrefabBG": ""}])");
    Level_Config::Map rows;
    std::string error;
    ASSERT_TRUE(Level_Config::Read(files.root(), rows, error)) << error;
    // Rows keep the order of the file.
    ASSERT_EQ(Keys(rows), (std::vector<std::string>{"1", "x"}));
    EXPECT_EQ(rows.Find("1")->Level, "007");
    EXPECT_EQ(rows.Find("1")->Target, 3);
    EXPECT_EQ(rows.Find("x")->Target, 99);
    EXPECT_TRUE(GameTables::CheckAll(files.root(), error)) << error;
    // The game's own tables pass the same check.
    EXPECT_TRUE(GameTables::CheckAll(CUPID_ASSETS_DIR, error)) << error;
}

namespace {

// A prop kinds table of one row.
std::string Prop(const std::string& kind, const std::string& layer, const std::string& arrow,
                 const std::string& animal) {
    // The arguments go into the JSON unescaped, so they must not hold quotes or backslashes. The
    // result is a complete list with its brackets, which have to be cut off before two of them can
    // be joined.
    return R"([{"Kind": ")" + kind + R"(", "Layer": ")" + layer + R"(", "Prefabs": [], "Arrow": ")" + arrow +
           R"(", "Animal": ")" + animal + R"(", "Sound": "", "Speed": 1, "Jump": 0, "About": ""}])";
}

}  // namespace

TEST_F(ConfigTablesTest, ABadTableFileFailsWholeWithOneLineNamingTheFileTheRowAndTheFault) {
    // Each case spoils one file; says is a part of the expected message, not the whole of it.
    struct Case {
        const char* name;
        const char* file;
        std::string text;  // empty: the file is removed
        const char* says;
    };
    // A good row, placed ahead of the bad one so that the message must count rows from 1 and name
    // row 2.
    const std::string level = R"({"ID": "1", "Level": "001", "Target": 1, "PrefabBG": "bg3"})";
    std::string many = "[";
    // 1001 rows, one over the limit. They have only an ID, so the message about the count must win
    // over the one about missing columns.
    for (int i = 0; i < 1001; ++i) many += (i ? ",{\"ID\":\"" : "{\"ID\":\"") + std::to_string(i) + "\"}";
    many += "]";
    // For two kinds on one layer, the first Prop loses both its brackets and the second only its
    // opening one, so the joined text is a single list of two rows. The oversized file is an empty
    // list padded with 5 MiB of blanks: the size has to be reported rather than the lack of rows.
    // Likewise the 300 nested brackets must be refused for their depth.
    const Case cases[] = {
        {"missing file", "Level.json", "", "Level.json: file not found"},
        {"not JSON", "Level.json", "[{\"ID\": \"1\",", "line 1"},
        {"not a list", "Level.json", "{\"rows\": []}", "is not a list of rows"},
        {"no rows", "Level.json", "[]", "has no rows"},
        {"row not an object", "Level.json", "[" + level + ", 7]", "row 2 is not an object of columns"},
        {"column missing", "Level.json", R"([{"ID": "1", "Level": "001", "Target": 1}])", "row 1 has no \"PrefabBG\""},
        {"column unknown", "Level.json", R"([{"ID": "1", "Level": "001", "Target": 1, "PrefabBG": "bg3", "Bg": 2}])",
         "row 1 has a column \"Bg\" the table does not have"},
        {"text where a number goes", "Level.json", R"([{"ID": "1", "Level": "001", "Target": "1", "PrefabBG": "bg3"}])",
         "row 1 has a \"Target\" that is not a whole number from 1 to 99 (\"1\")"},
        {"number out of range", "Level.json", R"([{"ID": "1", "Level": "001", "Target": 0, "PrefabBG": "bg3"}])",
         "\"Target\" that is not a whole number from 1 to 99 (0)"},
        {"fraction", "Level.json", R"([{"ID": "1", "Level": "001", "Target": 1.5, "PrefabBG": "bg3"}])", "(1.5)"},
        {"number where a text goes", "Person.json", R"([{"ID": 1, "PreabName": "White_m", "BabyIcon": ""}])",
         "row 1 has a \"ID\" that is not a text (1)"},
        {"repeated key", "Merge.json",
         R"([{"ID": "1", "ManID": "1", "WomenID": "2", "BabyID": "13"},
             {"ID": "1", "ManID": "3", "WomenID": "4", "BabyID": "11"}])",
         "row 2 repeats the key \"1\""},
        {"too many rows", "Merge.json", many, "more than 1000"},
        {"a unit of size 0", "NumberUnits.json", R"([{"Letter": "K", "From": 1000, "Below": 10000, "Divisor": 0}])",
         "row 1 has a \"Divisor\" that is not a whole number from 1 to"},
        {"a text without its English", "Texts.json", R"([{"Key": "menu.play", "fr": "Jouer"}])", "row 1 has no \"en\""},
        {"a layer named twice", "Layers.json", R"([{"Layer": 3, "Name": "Floor"}, {"Layer": 3, "Name": "Ground"}])",
         "layer 3 is named twice (\"Floor\" and \"Ground\")"},
        {"an engine's layer renamed", "Layers.json", R"([{"Layer": 5, "Name": "Floor"}])",
         "layer 5 is \"UI\" already, not \"Floor\""},
        {"a layer past the physics bits", "Layers.json", R"([{"Layer": 16, "Name": "Lava"}])",
         "\"Layer\" that is not a whole number from 0 to 15 (16)"},
        {"unknown arrow action", "Props.json", Prop("Floor", "Floor", "sticks", ""),
         "the kind \"Floor\" has the arrow action \"sticks\"; it is one of \"\", \"stick\", \"ride\", \"drop\", "
         "\"bounce\", \"cut\""},
        {"unknown animal action", "Props.json", Prop("Floor", "Floor", "stick", "jump"), "the animal action \"jump\""},
        {"unknown layer", "Props.json", Prop("Floor", "Lava", "stick", ""),
         "names the layer \"Lava\", which the game does not have"},
        {"an action without a layer", "Props.json", Prop("Floor", "", "stick", ""), "has no layer"},
        {"two kinds on one layer", "Props.json",
         "[" + Prop("Floor", "Floor", "stick", "").substr(1, Prop("Floor", "Floor", "stick", "").size() - 2) + "," +
             Prop("Ground", "Floor", "stick", "").substr(1),
         "the kind \"Ground\" shares the layer \"Floor\" with \"Floor\""},
        {"nested too deep", "Level.json", std::string(300, '[') + std::string(300, ']'), "deep"},
        {"too large", "Level.json", "[" + std::string(5 * 1024 * 1024, ' ') + "]", "more than the 4 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that a fault from an earlier one cannot be what CheckAll
        // reports.
        TableFiles files;
        // Empty text stands for a removed file, so this table of cases cannot describe a file that
        // exists but is empty.
        if (c.text.empty())
            std::filesystem::remove(files.root() / "Config" / c.file);
        else
            files.Write(c.file, c.text);
        std::string error;
        EXPECT_FALSE(GameTables::CheckAll(files.root(), error));
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Holds even for the repeated key, whose file text spans two lines.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The table read for play is empty rather than half read, and says why in the log.
        Level_Config::Map rows;
        std::string again;
        // Made a std::string so that the text is compared, not the pointers. Only the level cases
        // go on to Read, since rows is a level map.
        if (std::string(c.file) == "Level.json") {
            EXPECT_FALSE(Level_Config::Read(files.root(), rows, again));
            // In the case of the row that is not an object, the first row is good, and it must not
            // remain in the map either.
            EXPECT_TRUE(rows.empty());
        }
    }
}
