#pragma once
// The game's ad service over the ad-mediation SDK. It initialises the SDK
// once, keeps one interstitial and one rewarded ad loaded (reloading after
// every show, display failure or load failure, backing off 2, 4, 8, 16, 32,
// 64, 64, ... seconds after consecutive load failures; each failure waits on
// a timer of its own, so a load asked for by a show during a back-off runs a
// chain of its own beside the pending one), creates a bottom
// banner, and reports a rewarded ad's outcome through two callbacks.
//
// The ad-unit identifiers and the SDK key are settings (see SdkSettings);
// nothing is built in. Nothing is logged for any ad event.

#include <functional>
#include <string>

#include "platform/core/Handle.h"

namespace engine {
class GTweener;
struct AdErrorInfo;
struct AdInfo;
struct AdReward;
struct SdkConfiguration;
}  // namespace engine

class AppLovinSDK {
public:
    /// The current engine's instance, made on first use and destroyed with the engine.
    static AppLovinSDK& Instance();

    /// Subscribes to the SDK's initialised event, passes the key and
    /// initialises the SDK. Only the first call does anything.
    void InitSDK();
    /// Shows the interstitial if it is ready, otherwise asks for a load (and shows nothing).
    void ShowInterstitialAd();
    /// Shows the rewarded ad if ready, otherwise asks for a load; then keeps
    /// both callbacks until the next call: `sucCallBack` runs when the reward is
    /// granted, `defCallBack` when the ad closes, fails to display or fails to load.
    void ShowRewardedAd(std::function<void()> sucCallBack, std::function<void()> defCallBack);
    void ShowBanner();
    void HideBanner();

    /// Run by the SDK-initialised handler: subscribe to a format's events and start it.
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();

    std::function<void()> SucCallBack;
    std::function<void()> DefCallBack;
    bool isInited = false;

    // Read-outs for tests and tools.
    const std::string& interstitialId() const { return mInterstitialId; }
    const std::string& rewardedId() const { return mRewardedId; }
    const std::string& bannerAdUnitId() const { return mBannerAdUnitId; }
    int retryAttemptInterstitial() const { return mRretryAttemptInterstitial; }
    int retryAttemptRewardedAds() const { return mRetryAttemptRewardedAds; }

    AppLovinSDK(const AppLovinSDK&) = delete;
    AppLovinSDK& operator=(const AppLovinSDK&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    AppLovinSDK();
    /// Seconds to wait before reloading after `attempts` consecutive failures.
    static float RetryDelay(int attempts);
    static void RunCallback(const std::function<void()>& callback);

    void OnSdkInitializedEvent(const engine::SdkConfiguration& config);

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const engine::AdErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const engine::AdErrorInfo& errorInfo,
                                              const engine::AdInfo& adInfo);
    void LoadInterstitial();

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const engine::AdErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const engine::AdErrorInfo& errorInfo,
                                          const engine::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const engine::AdReward& reward,
                                         const engine::AdInfo& adInfo);
    void LoadRewardedAd();

    void OnBannerAdLoadedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const engine::AdErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnBannerAdExpandedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);
    void OnBannerAdCollapsedEvent(const std::string& adUnitId, const engine::AdInfo& adInfo);

    std::string mInterstitialId;
    int mRretryAttemptInterstitial = 0;
    std::string mRewardedId;
    int mRetryAttemptRewardedAds = 0;
    std::string mBannerAdUnitId;
};
