#pragma once
// The analytics SDK as the game sees it: a dependency check whose result
// arrives later on the main thread, the collection switch, user properties,
// the visit (session) timeout, and events with named string parameters.
//
// Every event handed to LogEvent is also kept by the SDK module's recorder
// for the automation `state` line, whichever implementation is installed.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/DependencyStatus.h"
#include "platform/sdk/Sdk.h"
#include "platform/sdk/SdkRecorder.h"

namespace engine {

class AnalyticsSdk : public SdkService {
public:
    /// The predefined user property for how the player signed up.
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    using DependencyCallback = std::function<void(DependencyStatus)>;

    /// Starts the dependency check; `done` runs later, on the main thread.
    virtual void CheckAndFixDependencies(DependencyCallback done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void SetSessionTimeoutDuration(std::chrono::seconds timeout) = 0;

    /// Sends one event; it is recorded for the `state` line first.
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& params);

protected:
    virtual void SendEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) = 0;
};

/// The desktop analytics SDK: each event becomes one JSON line in
/// <save folder>/analytics.jsonl, for example
///     {"frame":61,"time":1.016667,"name":"Enter","params":{"LevelId":"2"},"user":{"sign_up_method":"Google"}}
/// The dependency check reports the `analyticsStatus` setting (default
/// Available) at the next frame. Events are written while collection is on
/// (on unless switched off). A file that cannot be written is reported once.
///
/// Each line goes to the file in one append, so a line is whole or, after a
/// kill in the middle of it, torn at the very end: the first write of the
/// next run cuts that torn tail off (one log line). When the file would grow
/// past `maxBytes` it becomes analytics.1.jsonl (replacing the older one) and
/// a new file starts. The file is flushed to the disk when it is rotated,
/// when the SDK goes away, and after an event when the last flush is five
/// seconds old.
class DesktopAnalytics final : public AnalyticsSdk {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOlderFileName = "analytics.1.jsonl";
    static constexpr std::size_t kDefaultMaxBytes = 1024 * 1024;

    DesktopAnalytics() = default;
    /// Writes to `file` instead of the save folder's analytics.jsonl (the
    /// older file is beside it, named after it: "<stem>.1<extension>").
    explicit DesktopAnalytics(std::filesystem::path file, std::size_t maxBytes = kDefaultMaxBytes)
        : mFile(std::move(file)), mFileChosen(true), mMaxBytes(maxBytes) {}
    ~DesktopAnalytics() override;
    DesktopAnalytics(const DesktopAnalytics&) = delete;
    DesktopAnalytics& operator=(const DesktopAnalytics&) = delete;

    void CheckAndFixDependencies(DependencyCallback done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { mCollection = enabled; }
    void SetUserProperty(std::string_view name, std::string_view value) override;
    void SetSessionTimeoutDuration(std::chrono::seconds timeout) override { mSessionTimeout = timeout; }

    /// Where the events go (empty when there is no save folder).
    std::filesystem::path filePath() const;
    std::chrono::seconds sessionTimeout() const { return mSessionTimeout; }

protected:
    void SendEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override;

private:
    bool Open(const std::filesystem::path& path);
    void Close();
    void Rotate(const std::filesystem::path& path);
    void ReportFailure(const std::filesystem::path& path, const std::string& why);

    std::filesystem::path mFile;
    bool mFileChosen = false;
    std::size_t mMaxBytes = kDefaultMaxBytes;
    int mFd = -1;
    std::filesystem::path mOpenPath;
    std::size_t mSize = 0;  // bytes in the open file
    double mLastSync = 0;   // seconds on the steady clock
    bool mCollection = true;
    bool mWriteFailureReported = false;
    std::chrono::seconds mSessionTimeout{30 * 60};
    std::map<std::string, std::string, std::less<>> mUserProperties;
};

/// An analytics SDK for tests: records everything and reports the dependency
/// check as told.
class ScriptedAnalytics final : public AnalyticsSdk {
public:
    /// What the check reports; with autoReport it does so at the next frame,
    /// otherwise when the test calls ReportDependencies.
    DependencyStatus status = DependencyStatus::Available;
    bool autoReport = true;

    void CheckAndFixDependencies(DependencyCallback done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collection = enabled; }
    void SetUserProperty(std::string_view name, std::string_view value) override {
        userProperties[std::string(name)] = std::string(value);
    }
    void SetSessionTimeoutDuration(std::chrono::seconds timeout) override { sessionTimeout = timeout; }

    /// Runs the pending checks' callbacks with `reported` (at the next frame).
    void ReportDependencies(DependencyStatus reported);

    int checks = 0;
    std::optional<bool> collection;
    std::map<std::string, std::string, std::less<>> userProperties;
    std::optional<std::chrono::seconds> sessionTimeout;
    std::vector<AnalyticsRecord> events;

protected:
    void SendEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override {
        events.push_back({name, params});
    }

private:
    std::vector<DependencyCallback> mPending;
};

}  // namespace engine
