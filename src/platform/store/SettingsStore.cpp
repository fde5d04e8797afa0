#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
constexpr const char* kFormat = "cupid-settings/1";

// Writes `data` to `path` and flushes it to the disk. Returns an error text, empty on success.
std::string WriteFileDurably(const std::filesystem::path& path, const std::string& data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot create ") + path.string() + ": " + std::strerror(errno);
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string err = std::string("cannot write ") + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return err;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string err = std::string("cannot flush ") + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return err;
    }
    if (::close(fd) != 0) return std::string("cannot close ") + path.string() + ": " + std::strerror(errno);
    return {};
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

SettingsStore::SettingsStore(std::filesystem::path folder) : mFolder(std::move(folder)) {
    if (mFolder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(mFolder, ec);
    if (ec) Debug::Log("settings: cannot create the save folder " + mFolder.string() + ": " + ec.message());
    Load();
}

void SettingsStore::Load() {
    const auto path = filePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;

    std::string problem;
    nlohmann::json doc;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            problem = "cannot be opened";
        } else {
            std::stringstream ss;
            ss << in.rdbuf();
            doc = nlohmann::json::parse(ss.str(), nullptr, false);
            if (doc.is_discarded()) problem = "is not valid JSON";
        }
    }
    if (problem.empty()) {
        if (!doc.is_object() || doc.value("format", "") != kFormat || !doc.contains("values") ||
            !doc["values"].is_object()) {
            problem = "is not a settings file";
        } else {
            for (auto& [key, v] : doc["values"].items()) {
                if (v.is_number_integer()) {
                    mValues[key] = static_cast<int>(v.get<long long>());
                } else if (v.is_string()) {
                    mValues[key] = v.get<std::string>();
                } else {
                    problem = "holds a value that is neither an int nor a text (key \"" + key + "\")";
                    break;
                }
            }
        }
    }
    if (problem.empty()) return;

    // Keep the unreadable file aside; never overwrite the only copy.
    mValues.clear();
    std::filesystem::path backup = mFolder / (std::string(kFileName) + ".bad");
    for (int i = 1; std::filesystem::exists(backup, ec); ++i)
        backup = mFolder / (std::string(kFileName) + ".bad." + std::to_string(i));
    std::filesystem::rename(path, backup, ec);
    if (ec) {
        Debug::Log("settings: " + path.string() + " " + problem + " and could not be moved aside (" + ec.message() +
                   "); starting from defaults without saving");
        mFolder.clear();  // memory only: do not overwrite the only copy
        return;
    }
    mBackupPath = backup;
    Debug::Log("settings: " + path.string() + " " + problem + "; kept it as " + backup.string() +
               " and started from defaults");
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = mValues.find(key);
    if (it == mValues.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    auto it = mValues.find(key);
    if (it != mValues.end()) {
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
    if (it == mValues.end()) return;
    mValues.erase(it);
    mDirty = true;
}

void SettingsStore::DeleteAll() {
    if (mValues.empty()) return;
    mValues.clear();
    mDirty = true;
}

std::string SettingsStore::ToJson() const {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [k, v] : mValues) {
        if (const int* i = std::get_if<int>(&v))
            values[k] = *i;
        else
            values[k] = std::get<std::string>(v);
    }
    return values.dump();
}

bool SettingsStore::Flush() {
    if (!mDirty || mFolder.empty()) return true;
    nlohmann::json doc;
    doc["format"] = kFormat;
    doc["values"] = nlohmann::json::parse(ToJson());
    const std::string text = doc.dump(1) + "\n";

    const auto tmp = mFolder / (std::string(kFileName) + ".tmp");
    std::string err = WriteFileDurably(tmp, text);
    if (err.empty()) {
        std::error_code ec;
        std::filesystem::rename(tmp, filePath(), ec);
        if (ec) err = "cannot replace " + filePath().string() + ": " + ec.message();
    }
    if (!err.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(tmp, ec)) std::filesystem::remove(tmp, ec);
        if (!mWriteFailedReported) {
            Debug::Log("settings: saving failed, the previous file is kept (" + err + ")");
            mWriteFailedReported = true;
        }
        return false;
    }
    SyncFolder(mFolder);
    mDirty = false;
    if (mWriteFailedReported) {
        Debug::Log("settings: saving works again");
        mWriteFailedReported = false;
    }
    return true;
}

// ---- facade ---------------------------------------------------------------------

static SettingsStore* Store() {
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

}  // namespace engine
