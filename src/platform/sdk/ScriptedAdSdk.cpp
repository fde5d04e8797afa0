/*
 * Stands in for an ad SDK by logging the game's commands and playing back outcomes as events. Each
 * command goes through Record into one list, which the query methods filter by name. Load calls
 * may answer themselves according to the Reply settings, by way of the same Raise methods a test
 * calls directly. Two lists of ad unit ids say which ads are ready: load events and the setters
 * change them, showing an ad clears its entry, and the readiness queries read them without being
 * logged.
 */
#include "platform/sdk/ScriptedAdSdk.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// Keeps each id in the list at most once, so setting a state that already holds changes nothing.
// At most one of the two branches runs, which matters because the insertion may invalidate the
// iterator.
void SetReady(std::vector<std::string>& ready, std::string_view id, bool on) {
    auto it = std::find(ready.begin(), ready.end(), id);
    if (on && it == ready.end()) ready.emplace_back(id);
    if (!on && it != ready.end()) ready.erase(it);
}

bool IsIn(const std::vector<std::string>& ready, std::string_view id) {
    return std::find(ready.begin(), ready.end(), id) != ready.end();
}

AdInfo Info(std::string_view id, const char* format) {
    AdInfo info;
    info.adUnitIdentifier = std::string(id);
    info.adFormat = format;
    info.networkName = "Scripted";
    return info;
}

}  // namespace

// Returns copies, so a result kept by a test does not change as more calls are logged.
std::vector<ScriptedAdSdk::Call> ScriptedAdSdk::CallsNamed(std::string_view name) const {
    std::vector<Call> out;
    for (const Call& c : mCalls)
        if (c.name == name) out.push_back(c);
    return out;
}

int ScriptedAdSdk::Count(std::string_view name) const {
    return static_cast<int>(std::count_if(mCalls.begin(), mCalls.end(), [&](const Call& c) { return c.name == name; }));
}

std::vector<double> ScriptedAdSdk::TimesOf(std::string_view name) const {
    std::vector<double> out;
    for (const Call& c : mCalls)
        if (c.name == name) out.push_back(c.time);
    return out;
}

std::vector<std::string> ScriptedAdSdk::Names() const {
    std::vector<std::string> out;
    for (const Call& c : mCalls) out.push_back(c.name);
    return out;
}

void ScriptedAdSdk::Record(std::string name, std::string_view adUnitId, std::string detail) {
    // Calls made before the SDK is installed in a module are stamped 0.
    mCalls.push_back({std::move(name), std::string(adUnitId), std::move(detail), attached() ? Now() : 0.0});
}

// Takes effect at once and raises no event, unlike RaiseInterstitial with Loaded.
void ScriptedAdSdk::SetInterstitialReady(std::string_view adUnitId, bool ready) {
    SetReady(mReadyInterstitials, adUnitId, ready);
}
void ScriptedAdSdk::SetRewardedReady(std::string_view adUnitId, bool ready) {
    SetReady(mReadyRewarded, adUnitId, ready);
}

void ScriptedAdSdk::RaiseInitialized() {
    // Post needs a host: on an SDK that is not installed in a module the event is dropped.
    Post([this] { initialized.Invoke(SdkConfiguration{true, "ZZ"}); });
}

void ScriptedAdSdk::RaiseInterstitial(Event event, std::string_view adUnitId) {
    // The callback runs on a later frame, when the caller's view may no longer point at live text,
    // so it captures its own copy.
    const std::string id(adUnitId);
    Post([this, event, id] {
        const AdInfo info = Info(id, "INTER");
        // Load and display failures both report this one error.
        const AdErrorInfo error{AdErrorCode::NoFill, "scripted failure"};
        switch (event) {
            case Event::Loaded:
                // Readiness changes before the handlers run, so a loaded handler that asks
                // IsInterstitialReady gets true and can show the ad straight away. It also changes
                // only on delivery, so the ad is not yet ready in the frame of the request.
                SetInterstitialReady(id, true);
                interstitial.loaded.Invoke(id, info);
                break;
            case Event::LoadFailed:
                SetInterstitialReady(id, false);
                interstitial.loadFailed.Invoke(id, error);
                break;
            case Event::Displayed:
                interstitial.displayed.Invoke(id, info);
                break;
            case Event::Clicked:
                interstitial.clicked.Invoke(id, info);
                break;
            case Event::Hidden:
                interstitial.hidden.Invoke(id, info);
                break;
            case Event::DisplayFailed:
                interstitial.displayFailed.Invoke(id, error, info);
                break;
            case Event::RevenuePaid:
            case Event::RewardReceived:
                break;  // not interstitial events
        }
    });
}

// Works like RaiseInterstitial on the rewarded list and handlers, but here every Event value has a
// delivery, including RevenuePaid and RewardReceived.
void ScriptedAdSdk::RaiseRewarded(Event event, std::string_view adUnitId) {
    const std::string id(adUnitId);
    Post([this, event, id] {
        const AdInfo info = Info(id, "REWARDED");
        const AdErrorInfo error{AdErrorCode::NoFill, "scripted failure"};
        switch (event) {
            case Event::Loaded:
                SetRewardedReady(id, true);
                rewarded.loaded.Invoke(id, info);
                break;
            case Event::LoadFailed:
                SetRewardedReady(id, false);
                rewarded.loadFailed.Invoke(id, error);
                break;
            case Event::Displayed:
                rewarded.displayed.Invoke(id, info);
                break;
            case Event::Clicked:
                rewarded.clicked.Invoke(id, info);
                break;
            case Event::RevenuePaid:
                rewarded.revenuePaid.Invoke(id, info);
                break;
            case Event::Hidden:
                rewarded.hidden.Invoke(id, info);
                break;
            case Event::DisplayFailed:
                rewarded.displayFailed.Invoke(id, error, info);
                break;
            case Event::RewardReceived:
                // The reward is fixed at one "coins" and comes only when this event is raised;
                // Hidden or Displayed does not bring it along.
                rewarded.rewardReceived.Invoke(id, AdReward{"coins", 1}, info);
                break;
        }
    });
}

void ScriptedAdSdk::SetSdkKey(std::string_view key) {
    mKey = std::string(key);
    // The log entry leaves the key out; sdkKey() returns it.
    Record("SetSdkKey", {});
}

void ScriptedAdSdk::InitializeSdk() {
    Record("InitializeSdk", {});
    if (autoInitialize) RaiseInitialized();
}

void ScriptedAdSdk::LoadInterstitial(std::string_view adUnitId) {
    Record("LoadInterstitial", adUnitId);
    // The setting is read now, so changing it after the call does not alter an answer already
    // queued. With Manual neither line applies and the load stays open until the test raises an
    // outcome.
    if (interstitialLoads == Reply::Fill) RaiseInterstitial(Event::Loaded, adUnitId);
    if (interstitialLoads == Reply::Fail) RaiseInterstitial(Event::LoadFailed, adUnitId);
}

bool ScriptedAdSdk::IsInterstitialReady(std::string_view adUnitId) const { return IsIn(mReadyInterstitials, adUnitId); }

// Showing raises no events: Displayed, Hidden and the rest come from the test. The call is logged
// whether or not the ad was ready, and the placement and custom data are ignored.
void ScriptedAdSdk::ShowInterstitial(std::string_view adUnitId, std::string_view, std::string_view) {
    Record("ShowInterstitial", adUnitId);
    // Cleared inside the call, not a frame later, so a second readiness check in the same frame
    // already gives false.
    SetInterstitialReady(adUnitId, false);
}

void ScriptedAdSdk::LoadRewardedAd(std::string_view adUnitId) {
    Record("LoadRewardedAd", adUnitId);
    if (rewardedLoads == Reply::Fill) RaiseRewarded(Event::Loaded, adUnitId);
    if (rewardedLoads == Reply::Fail) RaiseRewarded(Event::LoadFailed, adUnitId);
}

bool ScriptedAdSdk::IsRewardedAdReady(std::string_view adUnitId) const { return IsIn(mReadyRewarded, adUnitId); }

void ScriptedAdSdk::ShowRewardedAd(std::string_view adUnitId, std::string_view, std::string_view) {
    Record("ShowRewardedAd", adUnitId);
    SetRewardedReady(adUnitId, false);
}

void ScriptedAdSdk::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    // The position is logged as its enum number, so the value 0 reads "position=0".
    Record("CreateBanner", adUnitId, "position=" + std::to_string(static_cast<int>(position)));
}

void ScriptedAdSdk::SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) {
    Record("SetBannerExtraParameter", adUnitId, std::string(key) + "=" + std::string(value));
}

void ScriptedAdSdk::SetBannerBackgroundColor(std::string_view adUnitId, Color color) {
    char text[96];
    // %g drops trailing zeros, so the components 1, 0.5, 0 and 1 give "1,0.5,0,1". Four numbers of
    // at most 13 characters plus separators fit the buffer.
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", color.r, color.g, color.b, color.a);
    Record("SetBannerBackgroundColor", adUnitId, text);
}

// Banners keep no visible state here; whether one is showing has to be worked out from the order
// of these entries.
void ScriptedAdSdk::ShowBanner(std::string_view adUnitId) { Record("ShowBanner", adUnitId); }
void ScriptedAdSdk::HideBanner(std::string_view adUnitId) { Record("HideBanner", adUnitId); }

}  // namespace engine
