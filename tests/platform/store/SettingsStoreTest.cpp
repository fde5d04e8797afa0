// The settings store: persistence, failed writes and unreadable files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestEngine.h"
#include "platform/core/SafeFile.h"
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
    // A key read with the other type reads as the default, with one line.
    EXPECT_EQ(PlayerPrefs::GetInt("BabyList", -7), -7);
    EXPECT_EQ(PlayerPrefs::GetInt("BabyList", -7), -7);
    EXPECT_EQ(e2.Log().Count("settings: \"BabyList\" holds a text where a whole number is expected; it reads as -7"),
              1u);
    PlayerPrefs::DeleteKey("Level");
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    for (const auto& entry : fs::directory_iterator(dir.path()))  // no temporary file is left behind
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(SettingsStore, FailedWriteKeepsThePreviousFileAndTheGameRuns) {
    testutil::TempDir dir;
    Engine e(testutil::TestConfig(dir.path()));
    PlayerPrefs::SetInt("Level", 2);
    e.Frame();
    const std::string before = ReadAll(dir.path() / SettingsStore::kFileName);

    // Block the temporary file's name with a folder: the write cannot even start,
    // whoever runs the test (a read-only folder does not stop root).
    fs::create_directory(e.Settings().tempPath());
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
    fs::remove(e.Settings().tempPath());
    e.Frame();
    EXPECT_FALSE(e.Settings().dirty());
    Engine e2(testutil::TestConfig(dir.path()));
    EXPECT_EQ(e2.Settings().GetInt("Level"), 3);
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndDefaultsApply) {
    const std::string bad[] = {
        "{not json",
        R"({"format":"something-else","values":{}})",
        R"({"format":1,"values":{}})",
        R"({"format":null})",
        "{}",
        R"({"format":"cupid-settings/1","values":{"Level":1e999}})",
        R"({"format":"cupid-settings/1","values":)" + std::string(100, '[') + std::string(100, ']') + "}",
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

TEST(SettingsStore, ValuesOutOfRangeOrOfTheWrongTypeAreLoggedAndTheFileKept) {
    testutil::TempDir dir;
    const std::string text = R"({"format":"cupid-settings/1","values":{"Level":4294967297,"Money":1099511627776,)"
                             R"("Gem":18446744073709551615,"TipProp":2.5,"Virabe":true,"PowerNum":7,"BabyList":"x"}})";
    WriteAll(dir.path() / SettingsStore::kFileName, text);
    Engine e(testutil::TestConfig(dir.path()));
    // Nothing wraps: 2^32+1 does not read as 1, nor 2^40 as 0; good values stay.
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Money"));
    EXPECT_EQ(PlayerPrefs::GetInt("PowerNum", 5), 7);
    EXPECT_EQ(PlayerPrefs::GetString("BabyList"), "x");
    for (const char* line : {
             R"(settings: "Level" = 4294967297 is out of range for a whole number; it reads as its default)",
             R"(settings: "Money" = 1099511627776 is out of range for a whole number; it reads as its default)",
             R"(settings: "Gem" = 18446744073709551615 is out of range for a whole number; it reads as its default)",
             R"(settings: "TipProp" holds number, not a whole number or a text; it reads as its default)",
             R"(settings: "Virabe" holds boolean, not a whole number or a text; it reads as its default)",
         })
        EXPECT_EQ(e.Log().Count(line), 1u) << line;
    // The file as it was read is kept before anything rewrites it.
    EXPECT_EQ(e.Settings().backupPath(), dir.path() / "settings.json.bad");
    EXPECT_EQ(ReadAll(dir.path() / "settings.json.bad"), text);
    PlayerPrefs::SetInt("Level", 2);
    e.Frame();
    EXPECT_EQ(ReadAll(dir.path() / "settings.json.bad"), text);
    EXPECT_EQ(Engine(testutil::TestConfig(dir.path())).Settings().GetInt("PowerNum"), 7);
}

TEST(SettingsStore, AFileThatIsNoFileOrTooLargeIsMovedAsideAtOnce) {
    {
        testutil::TempDir dir;
        ASSERT_EQ(::mkfifo((dir.path() / SettingsStore::kFileName).c_str(), 0600), 0);
        Engine e(testutil::TestConfig(dir.path()));  // does not wait for a writer
        EXPECT_TRUE(e.Log().Contains("settings.json: is a FIFO, not a regular file; kept it as"));
        PlayerPrefs::SetInt("Level", 3);
        e.Frame();
        EXPECT_EQ(Engine(testutil::TestConfig(dir.path())).Settings().GetInt("Level"), 3);
    }
    {
        testutil::TempDir dir;
        fs::create_symlink("/dev/zero", dir.path() / SettingsStore::kFileName);
        Engine e(testutil::TestConfig(dir.path()));
        EXPECT_TRUE(e.Log().Contains("settings.json: is a device, not a regular file"));
    }
    {
        testutil::TempDir dir;
        // Valid, but far larger than any honest settings file: refused unread.
        std::string big =
            R"({"format":"cupid-settings/1","values":{"Level":3,"pad":")" + std::string(5 << 20, 'x') + R"("}})";
        WriteAll(dir.path() / SettingsStore::kFileName, big);
        Engine e(testutil::TestConfig(dir.path()));
        EXPECT_TRUE(e.Log().Contains("more than the 4 MiB such a file may have; kept it as"));
        EXPECT_EQ(fs::file_size(dir.path() / "settings.json.bad"), big.size());
    }
}

TEST(SettingsStore, ASecondGameOnTheSameFolderReadsButNeverWrites) {
    testutil::TempDir dir;
    auto first = std::make_unique<Engine>(testutil::TestConfig(dir.path()));
    first->Settings().SetInt("Level", 4);
    ASSERT_TRUE(first->Settings().Flush());
    EXPECT_TRUE(first->Settings().ownsFolder());
    {
        SettingsStore second(dir.path());
        EXPECT_FALSE(second.ownsFolder());
        EXPECT_EQ(second.GetInt("Level"), 4);
        EXPECT_EQ(first->Log().Count("settings: another game is using the save folder " + dir.path().string() +
                                     "; this one reads its progress but does not save"),
                  1u);
        second.SetInt("Level", 9);
        EXPECT_TRUE(second.Flush());  // nothing to report: this run does not save, as it said
        EXPECT_EQ(second.GetInt("Level"), 9);
        first->Settings().SetInt("Level", 5);
        EXPECT_TRUE(first->Settings().Flush());
    }
    EXPECT_NE(ReadAll(dir.path() / SettingsStore::kFileName).find("\"Level\":5"), std::string::npos);
    // Once the first game ends, the folder is free again.
    first.reset();
    SettingsStore third(dir.path());
    EXPECT_TRUE(third.ownsFolder());
    EXPECT_EQ(third.GetInt("Level"), 5);
}

// The saved hook (the browser build's IndexedDB copy) runs once per write that
// landed, when the new file is already in place, and never for a failed or
// needless write.
namespace {
std::vector<std::string> gSavedContents;
void RecordSaved(const fs::path& folder) { gSavedContents.push_back(ReadAll(folder / SettingsStore::kFileName)); }
}  // namespace

TEST(SettingsStore, SavedHookRunsAfterEachWriteThatLanded) {
    testutil::TempDir dir;
    gSavedContents.clear();
    SettingsStore::SetSavedHook(&RecordSaved);
    {
        Engine e(testutil::TestConfig(dir.path()));
        e.Frame();  // nothing changed: no write, no hook
        EXPECT_TRUE(gSavedContents.empty());
        PlayerPrefs::SetInt("Level", 2);
        e.Frame();
        ASSERT_EQ(gSavedContents.size(), 1u);
        EXPECT_NE(gSavedContents[0].find("\"Level\":2"), std::string::npos) << gSavedContents[0];

        fs::create_directory(e.Settings().tempPath());  // the next write cannot start
        PlayerPrefs::SetInt("Level", 3);
        e.Frame();
        EXPECT_EQ(gSavedContents.size(), 1u);
        fs::remove(e.Settings().tempPath());
        e.Frame();  // the retried write lands
        ASSERT_EQ(gSavedContents.size(), 2u);
        EXPECT_NE(gSavedContents[1].find("\"Level\":3"), std::string::npos) << gSavedContents[1];
    }
    SettingsStore::SetSavedHook(nullptr);
}

TEST(SettingsStore, WhatIsWrittenIsAlwaysReadBack) {
    const std::size_t bound = LimitsOf(FileKind::Settings).maxBytes;
    testutil::TempDir dir;
    // A valid compact file just under the read bound, with many keys: pretty-printed
    // (a line of its own and a space after the colon: 4 bytes a key more) it is past it.
    std::string compact = R"({"format":"cupid-settings/1","values":{"Level":7)";
    const std::size_t keys = 20000;
    const std::string value((bound - 40 * 1024) / keys - 16, 'b');
    for (std::size_t i = 0; i < keys; ++i) compact += ",\"Stars" + std::to_string(i) + "\":\"" + value + "\"";
    compact += "}}";
    ASSERT_LT(compact.size(), bound);
    ASSERT_GT(compact.size() + 4 * keys, bound);
    WriteAll(dir.path() / SettingsStore::kFileName, compact);
    {
        Engine e(testutil::TestConfig(dir.path()));
        ASSERT_EQ(PlayerPrefs::GetInt("Level"), 7);
        PlayerPrefs::SetInt("Level", 8);
        e.Frame();
        EXPECT_LE(fs::file_size(dir.path() / SettingsStore::kFileName), bound);
    }
    {
        Engine e(testutil::TestConfig(dir.path()));
        EXPECT_EQ(PlayerPrefs::GetInt("Level"), 8);  // not set aside, not back at level 1
        EXPECT_TRUE(e.Settings().backupPath().empty());
        EXPECT_FALSE(fs::exists(dir.path() / "settings.json.bad"));

        // Settings that would outgrow the bound are not written: the last good file stays.
        const std::string before = ReadAll(dir.path() / SettingsStore::kFileName);
        PlayerPrefs::SetString("Huge", std::string(bound, 'h'));
        e.Frame();
        e.Frame();
        EXPECT_EQ(ReadAll(dir.path() / SettingsStore::kFileName), before);
        std::size_t refusals = 0;
        for (const auto& line : e.Log().Lines())
            refusals += line.text.rfind("settings: not saved: the settings take ", 0) == 0 &&
                        line.text.find(" bytes, more than the 4 MiB the game reads back; the previous file is kept") !=
                            std::string::npos;
        EXPECT_EQ(refusals, 1u) << (e.Log().Lines().empty() ? "" : e.Log().Lines().back().text);
        // Back within the bound, the next change is saved.
        PlayerPrefs::DeleteKey("Huge");
        PlayerPrefs::SetInt("Level", 9);
        e.Frame();
    }
    EXPECT_EQ(Engine(testutil::TestConfig(dir.path())).Settings().GetInt("Level"), 9);
}

TEST(SettingsStore, ASaveFolderDeletedWhileTheGameRunsIsMadeAgain) {
    testutil::TempDir dir;
    const fs::path save = dir.path() / "save";
    Engine e(testutil::TestConfig(save));
    PlayerPrefs::SetInt("Level", 2);
    e.Frame();
    fs::remove_all(save);
    PlayerPrefs::SetInt("Level", 3);
    e.Frame();
    EXPECT_EQ(e.Log().Count("settings: the save folder " + save.string() +
                            " was gone; made it again and saved the progress there"),
              1u);
    EXPECT_FALSE(e.Log().Contains("the previous file is kept"));
    EXPECT_FALSE(e.Settings().dirty());
    // The new folder is locked like the first: a second game does not write it.
    {
        SettingsStore second(save);
        EXPECT_FALSE(second.ownsFolder());
    }
    PlayerPrefs::SetInt("Level", 4);
    e.Frame();
    e.Frame();
    EXPECT_EQ(SettingsStore(save).GetInt("Level"), 4);

    // A folder that cannot be made again says so instead of claiming a file is kept.
    fs::remove_all(save);
    WriteAll(save, "a file where the folder was");
    PlayerPrefs::SetInt("Level", 5);
    e.Frame();
    EXPECT_TRUE(e.Log().Contains("settings: saving failed, the save folder is gone and cannot be made again"))
        << e.Log().Lines().back().text;
    EXPECT_EQ(e.Log().Count("settings: the save folder " + save.string() +
                            " was gone; made it again and saved the progress there"),
              1u);
}
