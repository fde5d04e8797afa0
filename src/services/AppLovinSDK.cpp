/*
 * Drives interstitial, rewarded and banner ads through the mediation SDK. InitSDK starts the SDK,
 * and its initialized event then subscribes the handlers of each ad format, requests the first
 * interstitial and rewarded ad and creates the banner. After that the two full-screen formats keep
 * themselves supplied: closing an ad or failing to display it loads the next, and a failed load is
 * retried after a growing delay. The rewarded events also run the callbacks stored by the latest
 * ShowRewardedAd, which stay stored after they have run.
 */
#include "services/AppLovinSDK.h"

#include <algorithm>
#include <cmath>

#include "platform/sdk/AdMediation.h"
#include "platform/ui/tween/GTween.h"

using engine::Sdk;

// The ad units are read once, from the settings of the engine the service belongs to.
AppLovinSDK::AppLovinSDK() {
    const engine::SdkSettings& settings = Sdk::Settings();
    mInterstitialId = settings.interstitialAdUnitId;
    mRewardedId = settings.rewardedAdUnitId;
    mBannerAdUnitId = settings.bannerAdUnitId;
}

// Seconds to wait after the given number of failures in a row, doubling up to a cap: 1 gives 2, 3
// gives 8, 6 and above give 64.
float AppLovinSDK::RetryDelay(int attempts) { return static_cast<float>(std::pow(2.0, std::min(6, attempts))); }

void AppLovinSDK::RunCallback(const std::function<void()>& callback) {
    // A copy: the callback may store new callbacks (another ShowRewardedAd) while it runs.
    if (!callback) return;
    std::function<void()> run = callback;
    run();
}

// ---- public operations -------------------------------------------------------------

void AppLovinSDK::InitSDK() {
    // Recorded ahead of the guard, so repeated calls are recorded too, though they start nothing.
    Sdk::Recorder().RecordAd("InitSDK");
    // A second pass would subscribe again, and each ad event would then be handled twice.
    if (isInited) return;
    engine::AdMediationSdk& ads = Sdk::Ads();
    // Subscribed before InitializeSdk, so the event reaches us even if it is raised during that
    // call. The key, too, is set before the start.
    ads.initialized.Subscribe([this](const engine::SdkConfiguration& c) { OnSdkInitializedEvent(c); });
    ads.SetSdkKey(Sdk::Settings().sdkKey);
    ads.InitializeSdk();
    isInited = true;
}

void AppLovinSDK::ShowInterstitialAd() {
    Sdk::Recorder().RecordAd("ShowInterstitialAd");
    engine::AdMediationSdk& ads = Sdk::Ads();
    if (ads.IsInterstitialReady(mInterstitialId)) {
        ads.ShowInterstitial(mInterstitialId);
    } else {
        // Nothing is shown in this case: the request only starts a load, and a later call can show
        // the ad once it is ready.
        LoadInterstitial();
    }
}

void AppLovinSDK::ShowRewardedAd(std::function<void()> sucCallBack, std::function<void()> defCallBack) {
    Sdk::Recorder().RecordAd("ShowRewardedAd");
    engine::AdMediationSdk& ads = Sdk::Ads();
    if (ads.IsRewardedAdReady(mRewardedId)) {
        ads.ShowRewardedAd(mRewardedId);
    } else {
        // As with interstitials, the loaded ad is not shown by itself. The callbacks are stored
        // all the same, so a failed load runs defCallBack, while a successful one runs neither.
        LoadRewardedAd();
    }
    SucCallBack = std::move(sucCallBack);
    DefCallBack = std::move(defCallBack);
}

void AppLovinSDK::ShowBanner() {
    Sdk::Recorder().RecordAd("ShowBanner");
    // The banner under this id is created in InitializeBannerAds, once the SDK has reported that
    // it is initialized.
    Sdk::Ads().ShowBanner(mBannerAdUnitId);
}

void AppLovinSDK::HideBanner() {
    Sdk::Recorder().RecordAd("HideBanner");
    Sdk::Ads().HideBanner(mBannerAdUnitId);
}

// ---- start-up ----------------------------------------------------------------------

void AppLovinSDK::OnSdkInitializedEvent(const engine::SdkConfiguration&) {
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

void AppLovinSDK::InitializeInterstitialAds() {
    // All handlers are in place before the first load at the end, so its outcome cannot be missed.
    // They capture `this`, so the service has to live as long as these events can fire.
    auto& e = Sdk::Ads().interstitial;
    e.loaded.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnInterstitialLoadedEvent(id, i); });
    e.loadFailed.Subscribe(
        [this](const std::string& id, const engine::AdErrorInfo& err) { OnInterstitialLoadFailedEvent(id, err); });
    e.displayed.Subscribe(
        [this](const std::string& id, const engine::AdInfo& i) { OnInterstitialDisplayedEvent(id, i); });
    e.clicked.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnInterstitialClickedEvent(id, i); });
    e.hidden.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnInterstitialHiddenEvent(id, i); });
    e.displayFailed.Subscribe([this](const std::string& id, const engine::AdErrorInfo& err, const engine::AdInfo& i) {
        OnInterstitialAdFailedToDisplayEvent(id, err, i);
    });
    LoadInterstitial();
}

void AppLovinSDK::InitializeRewardedAds() {
    // Same order as for interstitials: subscribe first, then load. This format has two more
    // events, for revenue and for the reward.
    auto& e = Sdk::Ads().rewarded;
    e.loaded.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnRewardedAdLoadedEvent(id, i); });
    e.loadFailed.Subscribe(
        [this](const std::string& id, const engine::AdErrorInfo& err) { OnRewardedAdLoadFailedEvent(id, err); });
    e.displayed.Subscribe(
        [this](const std::string& id, const engine::AdInfo& i) { OnRewardedAdDisplayedEvent(id, i); });
    e.clicked.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnRewardedAdClickedEvent(id, i); });
    e.revenuePaid.Subscribe(
        [this](const std::string& id, const engine::AdInfo& i) { OnRewardedAdRevenuePaidEvent(id, i); });
    e.hidden.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnRewardedAdHiddenEvent(id, i); });
    e.displayFailed.Subscribe([this](const std::string& id, const engine::AdErrorInfo& err, const engine::AdInfo& i) {
        OnRewardedAdFailedToDisplayEvent(id, err, i);
    });
    e.rewardReceived.Subscribe([this](const std::string& id, const engine::AdReward& r, const engine::AdInfo& i) {
        OnRewardedAdReceivedRewardEvent(id, r, i);
    });
    LoadRewardedAd();
}

void AppLovinSDK::InitializeBannerAds() {
    engine::AdMediationSdk& ads = Sdk::Ads();
    // The banner has to exist before its parameter and background are set by id. Unlike the other
    // formats, no load is requested here.
    ads.CreateBanner(mBannerAdUnitId, engine::BannerPosition::BottomCenter);
    ads.SetBannerExtraParameter(mBannerAdUnitId, "adaptive_banner", "false");
    // Zero in all four channels, alpha included, makes the background fully transparent.
    ads.SetBannerBackgroundColor(mBannerAdUnitId, engine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    auto& e = ads.banner;
    e.loaded.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnBannerAdLoadedEvent(id, i); });
    e.loadFailed.Subscribe(
        [this](const std::string& id, const engine::AdErrorInfo& err) { OnBannerAdLoadFailedEvent(id, err); });
    e.clicked.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnBannerAdClickedEvent(id, i); });
    e.revenuePaid.Subscribe(
        [this](const std::string& id, const engine::AdInfo& i) { OnBannerAdRevenuePaidEvent(id, i); });
    e.expanded.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnBannerAdExpandedEvent(id, i); });
    e.collapsed.Subscribe([this](const std::string& id, const engine::AdInfo& i) { OnBannerAdCollapsedEvent(id, i); });
}

// ---- interstitial ------------------------------------------------------------------

void AppLovinSDK::LoadInterstitial() { Sdk::Ads().LoadInterstitial(mInterstitialId); }

void AppLovinSDK::OnInterstitialLoadedEvent(const std::string&, const engine::AdInfo&) {
    // Ends the run of failures, so the next one waits 2 seconds again rather than continuing from
    // the longer delays.
    mRretryAttemptInterstitial = 0;
}

void AppLovinSDK::OnInterstitialLoadFailedEvent(const std::string&, const engine::AdErrorInfo&) {
    // Counted before the delay is worked out, so the first failure waits 2 seconds, not 1. The
    // tween's value from 0 to 1 is unused; it serves as a timer whose completion starts the load.
    ++mRretryAttemptInterstitial;
    // Each failure waits on its own timer (a pending one goes on), on the frame clock:
    // the network's reload does not wait for a paused level.
    engine::GTween::To(0.0f, 1.0f, RetryDelay(mRretryAttemptInterstitial)).SetIgnoreTimeScale().OnComplete([this] { LoadInterstitial(); });
}

// Needs no reaction: the next load starts when the ad is hidden or fails to display.
void AppLovinSDK::OnInterstitialDisplayedEvent(const std::string&, const engine::AdInfo&) {}

void AppLovinSDK::OnInterstitialClickedEvent(const std::string&, const engine::AdInfo&) {}

// Loads the next ad as soon as this one closes, so that it can be ready for the next
// ShowInterstitialAd.
void AppLovinSDK::OnInterstitialHiddenEvent(const std::string&, const engine::AdInfo&) { LoadInterstitial(); }

void AppLovinSDK::OnInterstitialAdFailedToDisplayEvent(const std::string&, const engine::AdErrorInfo&,
                                                       const engine::AdInfo&) {
    // No hidden event is relied on after a failed display, so the reload is started here as well.
    LoadInterstitial();
}

// ---- rewarded ----------------------------------------------------------------------

void AppLovinSDK::LoadRewardedAd() { Sdk::Ads().LoadRewardedAd(mRewardedId); }

void AppLovinSDK::OnRewardedAdLoadedEvent(const std::string&, const engine::AdInfo&) { mRetryAttemptRewardedAds = 0; }

void AppLovinSDK::OnRewardedAdLoadFailedEvent(const std::string&, const engine::AdErrorInfo&) {
    // Counts separately from the interstitial failures, so trouble with one format does not
    // lengthen the other's delays.
    ++mRetryAttemptRewardedAds;
    // Each failure waits on its own timer (a pending one goes on), on the frame clock:
    // the network's reload does not wait for a paused level.
    engine::GTween::To(0.0f, 1.0f, RetryDelay(mRetryAttemptRewardedAds)).SetIgnoreTimeScale().OnComplete([this] { LoadRewardedAd(); });
    // Runs on each failed load, retries included, and does not wait for the timer. Before the
    // first ShowRewardedAd nothing is stored and this does nothing.
    RunCallback(DefCallBack);
}

void AppLovinSDK::OnRewardedAdDisplayedEvent(const std::string&, const engine::AdInfo&) {}

void AppLovinSDK::OnRewardedAdClickedEvent(const std::string&, const engine::AdInfo&) {}

void AppLovinSDK::OnRewardedAdRevenuePaidEvent(const std::string&, const engine::AdInfo&) {}

void AppLovinSDK::OnRewardedAdHiddenEvent(const std::string&, const engine::AdInfo&) {
    // The reload comes before the callback, so a callback that asks for another rewarded ad finds
    // the load already requested. DefCallBack runs on closing whether or not a reward was
    // received.
    LoadRewardedAd();
    RunCallback(DefCallBack);
}

void AppLovinSDK::OnRewardedAdFailedToDisplayEvent(const std::string&, const engine::AdErrorInfo&,
                                                   const engine::AdInfo&) {
    // Same order as on closing: request the next ad, then tell the caller.
    LoadRewardedAd();
    RunCallback(DefCallBack);
}

void AppLovinSDK::OnRewardedAdReceivedRewardEvent(const std::string&, const engine::AdReward&, const engine::AdInfo&) {
    // The reward's kind and amount are not passed on; the caller's callback decides what is
    // granted.
    RunCallback(SucCallBack);
}

// ---- banner: every event is received and ignored -----------------------------------

void AppLovinSDK::OnBannerAdLoadedEvent(const std::string&, const engine::AdInfo&) {}
// No retry is started from here, unlike the failed loads of the other two formats.
void AppLovinSDK::OnBannerAdLoadFailedEvent(const std::string&, const engine::AdErrorInfo&) {}
void AppLovinSDK::OnBannerAdClickedEvent(const std::string&, const engine::AdInfo&) {}
void AppLovinSDK::OnBannerAdRevenuePaidEvent(const std::string&, const engine::AdInfo&) {}
void AppLovinSDK::OnBannerAdExpandedEvent(const std::string&, const engine::AdInfo&) {}
void AppLovinSDK::OnBannerAdCollapsedEvent(const std::string&, const engine::AdInfo&) {}
