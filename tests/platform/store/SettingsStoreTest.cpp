// The settings store: persistence, failed writes and unreadable files.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestEngine.h"
#include "platform/store/SettingsStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void WriteAll(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}
}  // namespace

TEST(SettingsStore, ValuesPersistAcrossEngines) {
    testutil::TempDir dir;
    {
        Engine e(testutil::TestConfig(dir.path()));
        EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
        EXPECT_EQ(PlayerPrefs::GetString("PowerTimerCut", "0"), "0");
        PlayerPrefs::SetInt("Level", 4);
        PlayerPrefs::SetString("BabyList", R"({"stageBabyFiles":[{"babyId":["13"]}]})");
        PlayerPrefs::SetString("名字", "丘比特");
        EXPECT_FALSE(fs::exists(dir.path() / SettingsStore::kFileName));  // written at the frame's end
        e.Frame();
        EXPECT_TRUE(fs::exists(dir.path() / SettingsStore::kFileName));
        EXPECT_FALSE(e.Settings().dirty());
    }
    Engine e2(testutil::TestConfig(dir.path()));
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 4);
    EXPECT_EQ(PlayerPrefs::GetString("BabyList"), R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    EXPECT_EQ(PlayerPrefs::GetString("名字"), "丘比特");
    EXPECT_TRUE(PlayerPrefs::HasKey("Level"));
    // A key read with the other type reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("BabyList", -7), -7);
    PlayerPrefs::DeleteKey("Level");
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json.tmp"));
}

TEST(SettingsStore, FailedWriteKeepsThePreviousFileAndTheGameRuns) {
    testutil::TempDir dir;
    Engine e(testutil::TestConfig(dir.path()));
    PlayerPrefs::SetInt("Level", 2);
    e.Frame();
    const std::string before = ReadAll(dir.path() / SettingsStore::kFileName);

    // Block the temporary file's name with a folder: the write cannot even start,
    // whoever runs the test (a read-only folder does not stop root).
    fs::create_directory(dir.path() / "settings.json.tmp");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    PlayerPrefs::SetInt("Level", 3);
    e.Frame();
    e.Frame();
    EXPECT_EQ(ReadAll(dir.path() / SettingsStore::kFileName), before);
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 3);  // the game goes on with the new value
    std::size_t failures = 0;
    for (const auto& line : e.Log().Lines())
        failures += line.text.rfind("settings: saving failed, the previous file is kept", 0) == 0 ? 1 : 0;
    EXPECT_EQ(failures,
              1u);  // reported once, not every frame
    EXPECT_TRUE(e.Settings().dirty());

    // Once the folder is writable again the change lands.
    fs::permissions(dir.path(), fs::perms::owner_all);
    fs::remove(dir.path() / "settings.json.tmp");
    e.Frame();
    EXPECT_FALSE(e.Settings().dirty());
    Engine e2(testutil::TestConfig(dir.path()));
    EXPECT_EQ(e2.Settings().GetInt("Level"), 3);
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndDefaultsApply) {
    const std::string bad[] = {
        "{not json",
        R"({"format":"something-else","values":{}})",
        R"({"format":"cupid-settings/1","values":{"Level":[1,2]}})",
        "",
    };
    for (const auto& text : bad) {
        testutil::TempDir dir;
        WriteAll(dir.path() / SettingsStore::kFileName, text);
        Engine e(testutil::TestConfig(dir.path()));
        EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1) << text;
        const fs::path backup = dir.path() / "settings.json.bad";
        EXPECT_EQ(e.Settings().backupPath(), backup);
        EXPECT_EQ(ReadAll(backup), text);
        ASSERT_EQ(e.Log().Lines().size(), 1u) << text;
        EXPECT_NE(e.Log().Lines()[0].text.find("settings.json.bad"), std::string::npos);

        // Saving again writes a fresh file and leaves the backup alone.
        PlayerPrefs::SetInt("Level", 5);
        e.Frame();
        EXPECT_EQ(ReadAll(backup), text);
        EXPECT_EQ(Engine(testutil::TestConfig(dir.path())).Settings().GetInt("Level"), 5);
    }
}

TEST(SettingsStore, ASecondBadFileDoesNotOverwriteTheFirstBackup) {
    testutil::TempDir dir;
    WriteAll(dir.path() / "settings.json.bad", "first");
    WriteAll(dir.path() / SettingsStore::kFileName, "second");
    Engine e(testutil::TestConfig(dir.path()));
    EXPECT_EQ(ReadAll(dir.path() / "settings.json.bad"), "first");
    EXPECT_EQ(ReadAll(dir.path() / "settings.json.bad.1"), "second");
}
