/*
 * Holds settings in memory as ints or texts and saves them as one JSON file. Construction takes
 * the folder lock and then loads the file; setters change only the map and mark it dirty, and
 * Flush does the writing. Load, the getters and ReportBadValue share a set of reported keys and
 * the file's original text, so a bad value is logged once and the text is copied aside before a
 * save replaces it. mSaving turns false when this run must not write, and Flush then does nothing.
 * PlayerPrefs forwards to the current engine's store.
 */
#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SafeFile.h"

namespace engine {

namespace {
// Load moves aside a file whose "format" differs from this text, so changing it makes existing
// saves start from defaults.
constexpr const char* kFormat = "cupid-settings/1";
// Shared by all stores in the process, not held per store.
SettingsStore::SavedHook gSavedHook = nullptr;

// Writes `data` to `path` and flushes it to the disk. Returns an error text, empty on success.
std::string WriteFileDurably(const std::filesystem::path& path, const std::string& data) {
    // O_TRUNC empties a file left under this name by an earlier attempt, so no old bytes can trail
    // behind shorter new data.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot create ") + path.string() + ": " + std::strerror(errno);
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may take fewer bytes than asked: of 10 bytes it may accept 6, then p moves on by 6
        // and left becomes 4 for the next round. An interrupted call (EINTR) is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The text is built before close, which may change errno.
            std::string err = std::string("cannot write ") + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return err;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before Flush renames the file; otherwise a power cut could
    // leave the new name pointing at incomplete contents.
    if (::fsync(fd) != 0) {
        std::string err = std::string("cannot flush ") + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return err;
    }
    // close can still report a delayed write error, so it counts as a failure too.
    if (::close(fd) != 0) return std::string("cannot close ") + path.string() + ": " + std::strerror(errno);
    return {};
}

// Makes a rename inside the folder durable, since flushing a file does not flush its directory
// entry. Best effort: a failure here is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder) : mFolder(std::move(folder)) {
    // Memory-only store: no lock and no file, and Flush returns early for an empty folder.
    if (mFolder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(mFolder, ec);
    if (ec) Debug::Log("settings: cannot create the save folder " + mFolder.string() + ": " + ec.message());
    // Lock goes first, so mSaving already reflects who owns the folder when Load runs; Load can
    // still turn it off but never on.
    Lock();
    Load();
}

// Does not save: changes made since the last successful Flush are lost, so flush before destroying
// the store.
SettingsStore::~SettingsStore() {
    if (mLockFd >= 0) ::close(mLockFd);  // releases the lock
}

void SettingsStore::Lock() {
    const auto lockPath = mFolder / kLockName;
    // O_NOFOLLOW makes the open fail if the lock name is a symbolic link. O_CLOEXEC keeps the
    // descriptor out of programs started from this one, which would otherwise hold the lock after
    // the game has ended.
    mLockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (mLockFd < 0) {
        // A folder we cannot even create a file in cannot be saved to either;
        // the write failure is reported when it happens.
        if (errno == EACCES || errno == EROFS) return;
        Debug::Log("settings: cannot open the lock " + lockPath.string() + " (" + std::strerror(errno) +
                   "); this run does not save");
        mSaving = false;
        return;
    }
    // LOCK_NB returns at once with EWOULDBLOCK when the lock is held elsewhere, instead of
    // waiting.
    if (::flock(mLockFd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because the close below may overwrite errno.
        const int err = errno;
        ::close(mLockFd);
        mLockFd = -1;
        mSaving = false;
        if (err == EWOULDBLOCK)
            Debug::Log("settings: another game is using the save folder " + mFolder.string() +
                       "; this one reads its progress but does not save");
        else
            Debug::Log("settings: cannot lock the save folder " + mFolder.string() + " (" + std::strerror(err) +
                       "); this run does not save");
        return;
    }
    // Holding the lock, no other game is writing: temporary files left by a killed run can go.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a prefix test: "settings.json.tmp.4711" matches whatever its
        // process id, while "settings.json.bad" does not.
        if (name.rfind(std::string(kFileName) + ".tmp", 0) == 0 && entry.is_regular_file(ec))
            std::filesystem::remove(entry.path(), ec);
    }
}

std::filesystem::path SettingsStore::tempPath() const {
    return mFolder / (std::string(kFileName) + ".tmp." + std::to_string(::getpid()));
}

// Tries settings.json.bad, then .bad.1, .bad.2 and so on until a name is free, so earlier backups
// are not overwritten. symlink_status looks at the link itself, so even a dangling link counts as
// taken.
std::filesystem::path SettingsStore::FreeBackupName() const {
    std::error_code ec;
    std::filesystem::path backup = mFolder / (std::string(kFileName) + ".bad");
    for (int i = 1; std::filesystem::exists(std::filesystem::symlink_status(backup, ec)); ++i)
        backup = mFolder / (std::string(kFileName) + ".bad." + std::to_string(i));
    return backup;
}

// A missing file is a normal first start and leaves the store empty. Otherwise an empty `problem`
// after the checks means the values are usable; a filled one sends the whole file aside.
void SettingsStore::Load() {
    const auto path = filePath();
    std::string text, problem;
    const ReadStatus status = ReadWholeFile(path, FileKind::Settings, text, problem);
    if (status == ReadStatus::Missing) return;

    nlohmann::json doc;
    if (status == ReadStatus::Ok) {
        std::string why;
        if (!ParseJson(text, LimitsOf(FileKind::Settings).maxDepth, doc, why))
            problem = path.string() + ": " + why;
        else if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_string() ||
                 doc["format"].get<std::string>() != kFormat || !doc.contains("values") || !doc["values"].is_object())
            problem = path.string() + ": is not a settings file";
    }
    if (problem.empty()) {
        std::vector<std::pair<std::string, std::string>> bad;  // key, what is wrong
        // Sorts out single bad entries without rejecting the file. A fraction such as 1.5 fails
        // both integer tests and is listed as holding "number". Listed keys stay out of mValues,
        // so getters give the caller's default.
        for (auto& [key, v] : doc["values"].items()) {
            if (v.is_string())
                mValues[key] = v.get<std::string>();
            else if (std::optional<long long> n = CheckedInt(v); n && v.is_number_integer())
                mValues[key] = static_cast<int>(*n);
            else if (v.is_number_integer())
                bad.emplace_back(key, "= " + v.dump() + " is out of range for a whole number");
            else
                bad.emplace_back(key, "holds " + std::string(v.type_name()) + ", not a whole number or a text");
        }
        // Must be set before KeepOriginalText below, which copies from this member.
        mOriginalText = std::move(text);
        for (const auto& [key, what] : bad) {
            Debug::Log("settings: \"" + key + "\" " + what + "; it reads as its default");
            // Marks the key as reported, so a later ReportBadValue for it stays silent.
            mReportedKeys.insert(key);
        }
        // Copied right away because the bad entries are not in mValues, and the next save would
        // drop them from the file.
        if (!bad.empty()) KeepOriginalText();
        return;
    }

    // Keep the unreadable file aside; never overwrite the only copy.
    mValues.clear();
    const std::filesystem::path backup = FreeBackupName();
    std::error_code ec;
    std::filesystem::rename(path, backup, ec);
    if (ec) {
        Debug::Log("settings: " + problem + "; it could not be moved aside (" + ec.message() +
                   "), so this run starts from defaults without saving");
        mSaving = false;  // memory only: do not overwrite the only copy
        return;
    }
    mBackupPath = backup;
    Debug::Log("settings: " + problem + "; kept it as " + backup.string() + " and started from defaults");
}

// Const because getters reach it through ReportBadValue; the members it changes are mutable. The
// flag is set before the write, so a run makes at most one attempt.
void SettingsStore::KeepOriginalText() const {
    if (mOriginalKept || mFolder.empty() || mOriginalText.empty()) return;
    mOriginalKept = true;
    const std::filesystem::path backup = FreeBackupName();
    std::string err = WriteFileDurably(backup, mOriginalText);
    if (!err.empty()) {
        Debug::Log("settings: cannot keep a copy of the file as read (" + err + ")");
        return;
    }
    mBackupPath = backup;
    mOriginalText.clear();
    mOriginalText.shrink_to_fit();
    Debug::Log("settings: the file as it was read is kept as " + backup.string());
}

void SettingsStore::ReportBadValue(std::string_view key, std::string_view problem) const {
    // insert gives false for a key already in the set, which limits a value read every frame to
    // one log line.
    if (!mReportedKeys.insert(std::string(key)).second) return;
    Debug::Log("settings: \"" + std::string(key) + "\" " + std::string(problem));
    KeepOriginalText();
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return defaultValue;
    // A text under this key is not converted, not even "5": the caller gets the default and the
    // stored text stays as it is.
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    ReportBadValue(key, "holds a text where a whole number is expected; it reads as " + std::to_string(defaultValue));
    return defaultValue;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    auto it = mValues.find(key);
    if (it != mValues.end()) {
        // Setting 5 over 5 leaves the store clean and avoids a write; setting 5 over the text "5"
        // replaces it and changes its type.
        if (const int* v = std::get_if<int>(&it->second); v && *v == value) return;
        it->second = value;
    } else {
        mValues.emplace(std::string(key), value);
    }
    mDirty = true;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    ReportBadValue(key,
                   "holds a whole number where a text is expected; it reads as \"" + std::string(defaultValue) + "\"");
    return std::string(defaultValue);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    auto it = mValues.find(key);
    if (it != mValues.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second); v && *v == value) return;
        it->second = std::string(value);
    } else {
        mValues.emplace(std::string(key), std::string(value));
    }
    mDirty = true;
}

bool SettingsStore::HasKey(std::string_view key) const { return mValues.find(key) != mValues.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = mValues.find(key);
    // Deleting an absent key does not mark the store dirty.
    if (it == mValues.end()) return;
    mValues.erase(it);
    mDirty = true;
}

std::string SettingsStore::ToJson() const {
    // Starts as an object so that an empty store gives {} rather than null, which Load would
    // refuse under "values".
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [k, v] : mValues) {
        if (const int* i = std::get_if<int>(&v))
            values[k] = *i;
        else
            values[k] = std::get<std::string>(v);
    }
    // A text set with broken UTF-8 is saved with replacement characters rather than failing the write.
    return values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SettingsStore::SetSavedHook(SavedHook hook) { gSavedHook = hook; }

// False means either that the folder cannot be made or that another game locked the new one; Flush
// tells the two apart by mSaving.
bool SettingsStore::EnsureFolder() {
    std::error_code ec;
    if (std::filesystem::is_directory(mFolder, ec)) return true;
    // Deleted while the game runs (a cleaner, the player): made again, and the lock taken on the new folder.
    std::filesystem::create_directories(mFolder, ec);
    if (ec) return false;
    // The old descriptor still refers to the lock file of the deleted folder and protects nothing
    // in the new one.
    if (mLockFd >= 0) {
        ::close(mLockFd);
        mLockFd = -1;
    }
    Lock();
    if (!mSaving) return false;  // another game took the new folder first: it saves, this one no longer does
    Debug::Log("settings: the save folder " + mFolder.string() +
               " was gone; made it again and saved the progress there");
    return true;
}

bool SettingsStore::Flush() {
    // True here means no write was needed or allowed, not that something was saved.
    if (!mDirty || mFolder.empty() || !mSaving) return true;
    nlohmann::json doc;
    doc["format"] = kFormat;
    // Going through ToJson's text means broken UTF-8 has already been replaced before the values
    // enter the document.
    doc["values"] = nlohmann::json::parse(ToJson());
    // Compact, so what is written is never larger than the bound it is read back with.
    const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ec;
    const bool hadFile = std::filesystem::exists(std::filesystem::symlink_status(filePath(), ec));
    const std::size_t bound = LimitsOf(FileKind::Settings).maxBytes;
    if (text.size() > bound) {
        // The next start would refuse it and set it aside: keep the last file that can be read.
        if (!mTooLargeReported)
            Debug::Log("settings: not saved: the settings take " + std::to_string(text.size()) +
                       " bytes, more than the " + std::to_string(bound / (1024 * 1024)) + " MiB the game reads back; " +
                       (hadFile ? "the previous file is kept" : "nothing was saved before"));
        mTooLargeReported = true;
        mDirty = false;  // tried again at the next change, not every frame
        return false;
    }
    mTooLargeReported = false;

    const bool folderThere = EnsureFolder();
    if (!mSaving) return true;  // another game owns the re-made folder
    // The file about to be replaced still holds a value reported as unusable: keep its text first.
    if (!mReportedKeys.empty() && !mOriginalKept && !mOriginalText.empty()) KeepOriginalText();
    const auto tmp = tempPath();
    std::string err = WriteFileDurably(tmp, text);
    if (err.empty()) {
        // The temporary file lies in the same folder, so the rename stays within one file system
        // and replaces the old file in one step.
        std::filesystem::rename(tmp, filePath(), ec);
        if (ec) err = "cannot replace " + filePath().string() + ": " + ec.message();
    }
    if (!err.empty()) {
        if (std::filesystem::is_regular_file(tmp, ec)) std::filesystem::remove(tmp, ec);
        // Logs the first failure of a row only. mDirty stays set, so the next Flush tries again,
        // and the first success logs that saving works and re-arms this message.
        if (!mWriteFailedReported) {
            const bool fileThere = std::filesystem::exists(std::filesystem::symlink_status(filePath(), ec));
            const char* kept = !folderThere ? "the save folder is gone and cannot be made again"
                               : fileThere  ? "the previous file is kept"
                                            : "there is no previous file";
            Debug::Log(std::string("settings: saving failed, ") + kept + " (" + err + ")");
            mWriteFailedReported = true;
        }
        return false;
    }
    // Needed after the rename: until the folder is flushed, a power cut could bring the old file
    // back. The hook runs after it, so it sees the finished state.
    SyncFolder(mFolder);
    mDirty = false;
    if (gSavedHook) gSavedHook(mFolder);
    if (mWriteFailedReported) {
        Debug::Log("settings: saving works again");
        mWriteFailedReported = false;
    }
    return true;
}

// ---- facade ---------------------------------------------------------------------

static SettingsStore* Store() {
    // Looked up on each call; with no current engine, reads give the default and writes are
    // dropped.
    Engine* e = Engine::Current();
    return e ? &e->Settings() : nullptr;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Store() ? Store()->GetInt(key, defaultValue) : defaultValue;
}
void PlayerPrefs::SetInt(std::string_view key, int value) {
    if (auto* s = Store()) s->SetInt(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store() ? Store()->GetString(key, defaultValue) : std::string(defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    if (auto* s = Store()) s->SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) { return Store() && Store()->HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) {
    if (auto* s = Store()) s->DeleteKey(key);
}
void PlayerPrefs::ReportBadValue(std::string_view key, std::string_view problem) {
    if (auto* s = Store()) s->ReportBadValue(key, problem);
}

}  // namespace engine
