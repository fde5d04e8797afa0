#include "platform/sdk/Analytics.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Debug.h"

namespace engine {

void AnalyticsSdk::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& params) {
    if (attached()) host().recorder().RecordAnalytics(name, params);
    SendEvent(std::string(name), params);
}

// ---- desktop ------------------------------------------------------------------------

void DesktopAnalytics::CheckAndFixDependencies(DependencyCallback done) {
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

void DesktopAnalytics::SendEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    if (!mCollection) return;
    const std::filesystem::path path = filePath();
    if (path.empty()) return;

    nlohmann::ordered_json line;
    line["frame"] = host().Frame();
    line["time"] = std::round(host().Now() * 1e6) / 1e6;
    line["name"] = name;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& param : params) p[param.name] = param.value;
    line["params"] = p;
    if (!mUserProperties.empty()) {
        nlohmann::ordered_json user = nlohmann::ordered_json::object();
        for (const auto& [k, v] : mUserProperties) user[k] = v;
        line["user"] = user;
    }

    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    if (!out || !out.flush()) {
        if (!mWriteFailureReported) Debug::Log("Analytics: cannot write " + path.string() + "; events are not kept");
        mWriteFailureReported = true;
    }
}

// ---- scripted -----------------------------------------------------------------------

void ScriptedAnalytics::CheckAndFixDependencies(DependencyCallback done) {
    ++checks;
    mPending.push_back(std::move(done));
    if (autoReport) ReportDependencies(status);
}

void ScriptedAnalytics::ReportDependencies(DependencyStatus reported) {
    auto pending = std::move(mPending);
    mPending.clear();
    Post([pending = std::move(pending), reported] {
        for (const auto& fn : pending)
            if (fn) fn(reported);
    });
}

}  // namespace engine
