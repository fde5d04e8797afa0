/*
 * Sends analytics events, on the desktop as JSON lines in a file of bounded size, and in tests
 * into memory. LogEvent records an event and passes it to the implementation's SendEvent. The
 * desktop one builds the line, gets the file ready through Open, sets a full file aside through
 * Rotate and appends. The descriptor, path and size stay in members between events, so the file is
 * not reopened for each one. Results of dependency checks go out through Post.
 */
#include "platform/sdk/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/Debug.h"

namespace engine {

void AnalyticsSdk::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& params) {
    // Recording does not depend on the collection switch, which the desktop SDK checks only in
    // SendEvent.
    if (attached()) host().recorder().RecordAnalytics(name, params);
    SendEvent(std::string(name), params);
}

// ---- desktop ------------------------------------------------------------------------

void DesktopAnalytics::CheckAndFixDependencies(DependencyCallback done) {
    // The setting is read when the check is asked for; changing it before the callback runs has no
    // effect on that check.
    const DependencyStatus status = host().settings().analyticsStatus;
    Post([done = std::move(done), status] {
        if (done) done(status);
    });
}

void DesktopAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    mUserProperties[std::string(name)] = std::string(value);
}

std::filesystem::path DesktopAnalytics::filePath() const {
    if (mFileChosen) return mFile;
    if (!attached() || host().saveDir().empty()) return {};
    return host().saveDir() / kFileName;
}

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::filesystem::path OlderFile(const std::filesystem::path& path) {
    // Only the last extension is split off: "a.b.jsonl" becomes "a.b.1.jsonl" in the same folder.
    return path.parent_path() / (path.stem().string() + ".1" + path.extension().string());
}

}  // namespace

DesktopAnalytics::~DesktopAnalytics() { Close(); }

void DesktopAnalytics::Close() {
    if (mFd < 0) return;
    ::fsync(mFd);
    ::close(mFd);
    mFd = -1;
}

void DesktopAnalytics::ReportFailure(const std::filesystem::path& path, const std::string& why) {
    // One flag serves all paths and reasons, so only the first failure is logged, though later
    // events still try to open the file.
    if (!mWriteFailureReported)
        Debug::Log("Analytics: cannot write " + path.string() + " (" + why + "); events are not kept");
    mWriteFailureReported = true;
}

bool DesktopAnalytics::Open(const std::filesystem::path& path) {
    // A different path, such as after the save folder changes, closes the old file and opens the
    // new one.
    if (mFd >= 0 && mOpenPath == path) return true;
    Close();
    // O_NONBLOCK: a FIFO in the file's place must not stop the game.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        ReportFailure(path, std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        ReportFailure(path, "it is not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size > mMaxBytes) {
        // Already past the bound (an older game wrote it): set it aside whole first.
        ::close(fd);
        std::error_code ec;
        std::filesystem::rename(path, OlderFile(path), ec);
        if (ec) {
            ReportFailure(path, "it is too large and cannot be set aside: " + ec.message());
            return false;
        }
        // The rename freed the path, so this second call creates an empty file.
        return Open(path);
    }
    // A kill in the middle of a line leaves it torn at the end: cut it off.
    if (size > 0) {
        std::size_t keep = size;  // bytes up to and including the last line break
        char buf[4096];
        // Searches backwards in blocks. With 10000 bytes and the last line break at offset 8000,
        // the first block starts at 5904, the break is at 2096 in it, and keep becomes 8001. A
        // failed read leaves keep at size, so nothing is cut.
        for (std::size_t end = size; end > 0;) {
            const std::size_t chunk = std::min(end, sizeof buf);
            if (::pread(fd, buf, chunk, static_cast<off_t>(end - chunk)) != static_cast<ssize_t>(chunk)) break;
            const char* nl = static_cast<const char*>(::memrchr(buf, '\n', chunk));
            if (nl) {
                keep = end - chunk + static_cast<std::size_t>(nl - buf) + 1;
                break;
            }
            end -= chunk;
            if (end == 0) keep = 0;  // not one whole line
        }
        if (keep < size) {
            if (::ftruncate(fd, static_cast<off_t>(keep)) == 0) {
                Debug::Log("Analytics: " + path.string() + " ended in a torn line (" + std::to_string(size - keep) +
                           " bytes, from a run that was stopped while writing it); it was dropped");
                size = keep;
            }
        }
    }
    mFd = fd;
    mOpenPath = path;
    mSize = size;
    mLastSync = SteadySeconds();
    return true;
}

void DesktopAnalytics::Rotate(const std::filesystem::path& path) {
    // Without this, Open would find the same path still open and go on writing to the renamed
    // file.
    Close();
    std::error_code ec;
    std::filesystem::rename(path, OlderFile(path), ec);
    if (ec) std::filesystem::remove(path, ec);  // never grow without bound
}

void DesktopAnalytics::SendEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    if (!mCollection) return;
    const std::filesystem::path path = filePath();
    if (path.empty()) return;

    nlohmann::ordered_json line;
    line["frame"] = host().Frame();
    line["time"] = std::round(host().Now() * 1e6) / 1e6;
    line["name"] = name;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    // If a name comes twice, the later value wins.
    for (const auto& param : params) p[param.name] = param.value;
    line["params"] = p;
    if (!mUserProperties.empty()) {
        nlohmann::ordered_json user = nlohmann::ordered_json::object();
        for (const auto& [k, v] : mUserProperties) user[k] = v;
        line["user"] = user;
    }
    // Invalid UTF-8 is replaced instead of throwing. Line breaks inside values are escaped, so a
    // raw one only ends an event, which the search in Open relies on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    if (!Open(path)) return;
    // With a bound of 1000 and 950 bytes written, a 50-byte line still fits and a 51-byte one
    // rotates. A line longer than the bound goes into an empty file, as rotating that would gain
    // nothing.
    if (mSize > 0 && mSize + text.size() > mMaxBytes) {
        Rotate(path);
        if (!Open(path)) return;
    }
    // One write of the whole line: it is whole, or torn only at the file's end.
    std::size_t done = 0;
    // write may take only part of the line, so the rest is sent in further calls.
    while (done < text.size()) {
        const ssize_t n = ::write(mFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ReportFailure(path, std::strerror(errno));
            // Part of the line may be in the file and mSize does not count it. Closing makes the
            // next event reopen, which reads the size again and looks for a torn tail.
            Close();
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    mSize += text.size();
    const double now = SteadySeconds();
    if (now - mLastSync >= 5.0) {
        ::fdatasync(mFd);
        mLastSync = now;
    }
}

// ---- scripted -----------------------------------------------------------------------

void ScriptedAnalytics::CheckAndFixDependencies(DependencyCallback done) {
    ++checks;
    // Queued before autoReport is looked at, so this check is among those answered.
    mPending.push_back(std::move(done));
    if (autoReport) ReportDependencies(status);
}

void ScriptedAnalytics::ReportDependencies(DependencyStatus reported) {
    // Taking the list out first means each callback is answered once, and a check started from
    // inside a callback joins a new list.
    auto pending = std::move(mPending);
    mPending.clear();
    Post([pending = std::move(pending), reported] {
        for (const auto& fn : pending)
            if (fn) fn(reported);
    });
}

}  // namespace engine
