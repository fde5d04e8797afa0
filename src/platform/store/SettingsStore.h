#pragma once
// The persistent settings store: ints and texts by key.
//
// Values live in memory and in one JSON file in the save folder. Changes made
// during a frame are written at the end of that frame (Flush), atomically: a
// temporary file is written and flushed, renamed over the old one, and the
// folder is flushed, so a kill at any instant leaves the old or the new state.
// A file that cannot be read is moved aside as a backup, reported with one log
// line, and the store starts from defaults. A failed write leaves the previous
// file as it was, logs one line, and the game goes on (the change is retried
// at the next flush).

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
public:
    /// Name of the store's file inside the save folder.
    static constexpr const char* kFileName = "settings.json";

    SettingsStore() = default;
    /// Opens the store in `folder` (created when missing) and reads its file.
    /// An empty folder keeps the store in memory only.
    explicit SettingsStore(std::filesystem::path folder);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the file when something changed since the last successful write.
    /// Returns false when a write was needed and failed.
    bool Flush();
    bool dirty() const { return mDirty; }

    const std::filesystem::path& folder() const { return mFolder; }
    std::filesystem::path filePath() const { return mFolder / kFileName; }
    /// Where an unreadable file was moved (empty when none was).
    const std::filesystem::path& backupPath() const { return mBackupPath; }

    /// The stored values as one JSON object text (the `state` line's "saved").
    std::string ToJson() const;

private:
    using Value = std::variant<int, std::string>;
    void Load();

    std::filesystem::path mFolder;
    std::filesystem::path mBackupPath;
    std::map<std::string, Value, std::less<>> mValues;
    bool mDirty = false;
    bool mWriteFailedReported = false;
};

/// Game code's view of the current engine's settings store.
class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
};

}  // namespace engine
