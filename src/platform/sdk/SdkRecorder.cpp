/*
 * Keeps ad calls and analytics events in two separate bounded queues and hands each one over
 * whole, leaving it empty for the next round.
 */
#include "platform/sdk/SdkRecorder.h"

#include <utility>

namespace engine {

void SdkRecorder::RecordAd(std::string_view call) {
    mAds.emplace_back(call);
    while (mAds.size() > kMaxPending) mAds.pop_front();
}

void SdkRecorder::RecordAnalytics(std::string_view name, const std::vector<AnalyticsParameter>& params) {
    mAnalytics.push_back({std::string(name), params});
    while (mAnalytics.size() > kMaxPending) mAnalytics.pop_front();
}

std::vector<std::string> SdkRecorder::TakeAds() {
    std::vector<std::string> out(std::make_move_iterator(mAds.begin()), std::make_move_iterator(mAds.end()));
    // Moving the strings out leaves their emptied elements in the deque, so without the clear the
    // next Take would return them again.
    mAds.clear();
    return out;
}

std::vector<AnalyticsRecord> SdkRecorder::TakeAnalytics() {
    std::vector<AnalyticsRecord> out(std::make_move_iterator(mAnalytics.begin()),
                                     std::make_move_iterator(mAnalytics.end()));
    mAnalytics.clear();
    return out;
}

}  // namespace engine
