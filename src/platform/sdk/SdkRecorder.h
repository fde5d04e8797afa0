#pragma once
// What the game asked of its ad and analytics services during a run, kept for
// the automation `state` line ("ads", "analytics"): each Take returns what
// happened since the previous Take.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One named string parameter of an analytics event.
struct AnalyticsParameter {
    std::string name;
    std::string value;
    bool operator==(const AnalyticsParameter&) const = default;
};

/// One analytics event as it reached the analytics SDK.
struct AnalyticsRecord {
    std::string name;
    std::vector<AnalyticsParameter> params;
    bool operator==(const AnalyticsRecord&) const = default;
};

class SdkRecorder {
public:
    /// Untaken entries beyond this many are dropped, oldest first (a run no script reads).
    static constexpr std::size_t kMaxPending = 4096;

    /// An ad request of the game ("ShowInterstitialAd").
    void RecordAd(std::string_view call);
    /// An analytics event handed to the analytics SDK.
    void RecordAnalytics(std::string_view name, const std::vector<AnalyticsParameter>& params);

    /// The ad requests since the previous call, oldest first.
    std::vector<std::string> TakeAds();
    /// The analytics events since the previous call, oldest first.
    std::vector<AnalyticsRecord> TakeAnalytics();

    /// What the next Take would return, without taking it.
    const std::deque<std::string>& pendingAds() const { return mAds; }

private:
    std::deque<std::string> mAds;
    std::deque<AnalyticsRecord> mAnalytics;
};

}  // namespace engine
