#pragma once
// A scriptable ad-mediation SDK for tests. It records every call with the
// game time it was made at, answers loads as told, and raises any event on
// request. Like a real SDK it raises events through the module's queue, so
// they arrive at a later frame, never inside the call.
//
//     auto& ads = engine::Sdk::Module().SetAds(std::make_unique<engine::ScriptedAdSdk>());
//     ads.interstitialLoads = engine::ScriptedAdSdk::Reply::Fail;
//     ... run frames ...
//     ads.TimesOf("LoadInterstitial");

#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/AdMediation.h"

namespace engine {

class ScriptedAdSdk final : public AdMediationSdk {
public:
    /// How a load is answered: not at all (the test raises the outcome), or
    /// at the next frame with loaded (the ad becomes ready) or load-failed.
    enum class Reply { Manual, Fill, Fail };
    /// Events the test can raise by name.
    enum class Event { Loaded, LoadFailed, Displayed, Clicked, RevenuePaid, Hidden, DisplayFailed, RewardReceived };

    struct Call {
        std::string name;      // "LoadInterstitial", "ShowBanner", ...
        std::string adUnitId;  // empty where the call has none
        std::string detail;    // "key=value" for extra parameters, the position, the colour
        double time = 0.0;     // game time of the call
    };

    Reply interstitialLoads = Reply::Manual;
    Reply rewardedLoads = Reply::Manual;
    /// InitializeSdk raises `initialized` at the next frame (otherwise call RaiseInitialized).
    bool autoInitialize = true;

    // ---- what the game did ----------------------------------------------------
    const std::vector<Call>& calls() const { return mCalls; }
    std::vector<Call> CallsNamed(std::string_view name) const;
    int Count(std::string_view name) const;
    /// Game times of the calls named `name`, in order.
    std::vector<double> TimesOf(std::string_view name) const;
    /// Names of every call, in order.
    std::vector<std::string> Names() const;
    /// The last key passed to SetSdkKey.
    const std::string& sdkKey() const { return mKey; }

    // ---- steering -------------------------------------------------------------
    void SetInterstitialReady(std::string_view adUnitId, bool ready);
    void SetRewardedReady(std::string_view adUnitId, bool ready);
    void RaiseInitialized();
    /// Raises an interstitial or rewarded event for `adUnitId` (at the next frame).
    /// Loaded makes the ad ready; LoadFailed makes it not ready.
    void RaiseInterstitial(Event event, std::string_view adUnitId);
    void RaiseRewarded(Event event, std::string_view adUnitId);

    // ---- AdMediationSdk ---------------------------------------------------------
    void SetSdkKey(std::string_view key) override;
    void InitializeSdk() override;
    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view adUnitId) const override;
    void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {},
                          std::string_view customData = {}) override;
    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view adUnitId) const override;
    void ShowRewardedAd(std::string_view adUnitId, std::string_view placement = {},
                        std::string_view customData = {}) override;
    void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
    void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) override;
    void SetBannerBackgroundColor(std::string_view adUnitId, Color color) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;

private:
    void Record(std::string name, std::string_view adUnitId, std::string detail = {});
    std::vector<Call> mCalls;
    std::vector<std::string> mReadyInterstitials;
    std::vector<std::string> mReadyRewarded;
    std::string mKey;
};

}  // namespace engine
