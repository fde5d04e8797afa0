#pragma once
// The persistent settings store: ints and texts by key.
//
// Values live in memory and in one JSON file in the save folder. Changes made
// during a frame are written at the end of that frame (Flush), atomically: a
// temporary file is written and flushed, renamed over the old one, and the
// folder is flushed, so a kill at any instant leaves the old or the new state.
// A file that cannot be read (not a regular file, too large, not JSON, not a
// settings file) is moved aside as a backup, reported with one log line, and
// the store starts from defaults. A value that is out of range or of the wrong
// type is reported with one log line naming its key, reads as the caller's
// default, and the file as it was read is copied aside first, so its text is
// never lost. A failed write leaves the previous file as it was, logs one
// line, and the game goes on (the change is retried at the next flush).
// The file is written compact, and never larger than the bound it is read
// back with: settings that would be refused at the next start are not
// written (one log line; the last good file stays). A save folder deleted
// while the game runs is made again at the next write.
//
// One game at a time owns a save folder: the store holds an exclusive lock on
// "settings.lock" there for its lifetime. A second game started on the same
// folder reads the saved values, says with one log line that it will not
// save, and keeps its changes in memory only. (Waiting for the lock instead
// would leave that second window frozen at its start with nothing to tell
// the player why.) The temporary file of a write carries the process id, so
// two processes never write into one temporary file.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
public:
    /// Name of the store's file inside the save folder.
    static constexpr const char* kFileName = "settings.json";

    /// The lock file that keeps a second game from writing the same folder.
    static constexpr const char* kLockName = "settings.lock";

    SettingsStore() = default;
    /// Opens the store in `folder` (created when missing), takes the folder's
    /// lock and reads its file. An empty folder keeps the store in memory only.
    explicit SettingsStore(std::filesystem::path folder);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    /// Writes the file when something changed since the last successful write.
    /// Returns false when a write was needed and failed. Without the folder's
    /// lock nothing is written and this returns true.
    bool Flush();
    bool dirty() const { return mDirty; }

    /// Reports a stored value that its reader cannot use (for example a saved
    /// level past the last reachable one): one log line per key, and the file
    /// as it was read is kept aside before anything rewrites it.
    void ReportBadValue(std::string_view key, std::string_view problem) const;

    const std::filesystem::path& folder() const { return mFolder; }
    std::filesystem::path filePath() const { return mFolder / kFileName; }
    /// The temporary file a write goes through (unique to this process).
    std::filesystem::path tempPath() const;
    /// Where an unreadable file was moved, or the file as read was copied
    /// (empty when neither happened).
    const std::filesystem::path& backupPath() const { return mBackupPath; }
    /// False when another game holds the save folder (this one does not save).
    bool ownsFolder() const { return mLockFd >= 0 || mFolder.empty(); }

    /// The stored values as one JSON object text (the `state` line's "saved").
    std::string ToJson() const;

    /// Called after each successful write, once the file and its folder are
    /// flushed (the browser build copies the save folder into IndexedDB then).
    /// One hook for the process; null removes it.
    using SavedHook = void (*)(const std::filesystem::path& folder);
    static void SetSavedHook(SavedHook hook);

private:
    using Value = std::variant<int, std::string>;
    void Lock();
    void Load();
    /// The save folder exists, made again (and locked again) when it was deleted while the game runs.
    bool EnsureFolder();
    std::filesystem::path FreeBackupName() const;
    void KeepOriginalText() const;

    std::filesystem::path mFolder;
    mutable std::filesystem::path mBackupPath;
    std::map<std::string, Value, std::less<>> mValues;
    int mLockFd = -1;
    bool mSaving = true;  ///< false: memory only (another game owns the folder, or the file could not be moved aside)
    bool mDirty = false;
    bool mWriteFailedReported = false;
    bool mTooLargeReported = false;
    // The file's text as it was read, until a copy of it is kept or a write replaces it.
    mutable std::string mOriginalText;
    mutable bool mOriginalKept = false;
    mutable std::set<std::string, std::less<>> mReportedKeys;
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
    /// See SettingsStore::ReportBadValue.
    static void ReportBadValue(std::string_view key, std::string_view problem);
};

}  // namespace engine
