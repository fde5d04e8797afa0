// The ad service over a scripted ad SDK: start-up, reloads with back-off,
// show requests, the rewarded callbacks, the banner; and over the desktop
// test-ad network, end to end.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Time.h"
#include "platform/sdk/ScriptedAdSdk.h"
#include "platform/sdk/TestAdNetwork.h"
#include "services/AppLovinSDK.h"
#include "services/SDKManager.h"

using namespace engine;
using Event = ScriptedAdSdk::Event;
using Reply = ScriptedAdSdk::Reply;

namespace {

const std::string kInterstitialUnit = "0123456789abcdef";
const std::string kRewardedUnit = "fedcba9876543210";
const std::string kBannerUnit = "00112233445566ff";

class AppLovinSDKTest : public testutil::EngineTest {
protected:
    // The scripted SDK and the settings are in place before a test first asks for the service,
    // which takes its key and ad units from these settings. The SDK module owns the scripted SDK;
    // ads only refers to it.
    AppLovinSDKTest() : ads(Sdk::Module().SetAds(std::make_unique<ScriptedAdSdk>())) {
        SdkSettings& s = Sdk::Module().settings();
        s.sdkKey = "scripted-key";
        s.interstitialAdUnitId = kInterstitialUnit;
        s.rewardedAdUnitId = kRewardedUnit;
        s.bannerAdUnitId = kBannerUnit;
    }

    AppLovinSDK& service() { return AppLovinSDK::Instance(); }
    /// InitSDK and the frame that delivers the SDK's initialised event.
    void Start() {
        service().InitSDK();
        Frames(1);
    }
    /// Runs frames until `done` holds, for at most `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        // Frames are a sixtieth of a second, so 200 s is 12000 frames at most. The condition is
        // tested before each frame and once more after the last, so one met by the final frame
        // still counts.
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    std::function<void()> Note(const char* what) {
        return [this, what] { calls.push_back(what); };
    }

    ScriptedAdSdk& ads;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(AppLovinSDKTest, StartUpInitialisesOnceAndPreparesEveryFormat) {
    service().InitSDK();
    service().InitSDK();
    // Until the SDK reports that it is initialised, only the key and the start request go out; the
    // loads and the banner follow in the frames below. isInited is already true by then and says
    // only that start-up was asked for.
    EXPECT_EQ(ads.Names(), (std::vector<std::string>{"SetSdkKey", "InitializeSdk"}));
    EXPECT_EQ(ads.sdkKey(), "scripted-key");
    EXPECT_TRUE(service().isInited);
    Frames(2);
    service().InitSDK();
    Frames(2);
    EXPECT_EQ(ads.Names(),
              (std::vector<std::string>{"SetSdkKey", "InitializeSdk", "LoadInterstitial", "LoadRewardedAd",
                                        "CreateBanner", "SetBannerExtraParameter", "SetBannerBackgroundColor"}));
    // One handler for each event however often InitSDK is called; a second one would answer each
    // event twice, for instance with two reloads.
    EXPECT_EQ(ads.initialized.count(), 1u);
    EXPECT_EQ(ads.interstitial.loaded.count(), 1u);
    EXPECT_EQ(ads.rewarded.rewardReceived.count(), 1u);
    EXPECT_EQ(ads.banner.collapsed.count(), 1u);
    EXPECT_EQ(ads.CallsNamed("LoadInterstitial")[0].adUnitId, kInterstitialUnit);
    EXPECT_EQ(ads.CallsNamed("LoadRewardedAd")[0].adUnitId, kRewardedUnit);
    const auto banner = ads.CallsNamed("CreateBanner")[0];
    EXPECT_EQ(banner.adUnitId, kBannerUnit);
    EXPECT_EQ(banner.detail, "position=" + std::to_string(static_cast<int>(BannerPosition::BottomCenter)));
    EXPECT_EQ(ads.CallsNamed("SetBannerExtraParameter")[0].detail, "adaptive_banner=false");
    EXPECT_EQ(ads.CallsNamed("SetBannerBackgroundColor")[0].detail, "0,0,0,0");
    // The recorder notes requests, not effects: all three InitSDK calls are there although one did
    // the work.
    EXPECT_EQ(Sdk::Recorder().TakeAds(), (std::vector<std::string>{"InitSDK", "InitSDK", "InitSDK"}));
}

class AppLovinSDKBackOffTest : public AppLovinSDKTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppLovinSDKBackOffTest, FailedLoadsWaitLongerEachTimeUntilASuccess) {
    const bool interstitial = GetParam();
    const char* load = interstitial ? "LoadInterstitial" : "LoadRewardedAd";
    // A reference into the script, so each later assignment to reply changes how the chosen
    // format's next loads are answered.
    Reply& reply = interstitial ? ads.interstitialLoads : ads.rewardedLoads;
    reply = Reply::Fail;
    Start();

    // The first load and seven reloads after seven failures.
    ASSERT_TRUE(RunUntil([&] { return ads.Count(load) == 8; }, 200.0));
    // The wait is 2 to the power of the failure count, with the power held at 6: the third failure
    // waits 8 s, the sixth and the seventh 64 s each. Together that is 190 s, inside the 200 s
    // allowed above.
    const std::vector<double> waits = {2, 4, 8, 16, 32, 64, 64};
    auto times = ads.TimesOf(load);
    for (std::size_t i = 0; i < waits.size(); ++i)
        EXPECT_NEAR(times[i + 1] - times[i], waits[i], 1.5 / 60.0) << "after failure " << i + 1;
    EXPECT_EQ(interstitial ? service().retryAttemptInterstitial() : service().retryAttemptRewardedAds(), 7);

    // The eighth load fills; the counter starts again.
    reply = Reply::Fill;
    // The ninth load comes after one more wait of 64 s, hence the limit of 70 s; its fill is
    // delivered on the next frame and clears the counter.
    ASSERT_TRUE(RunUntil([&] { return ads.Count(load) == 9; }, 70.0));
    Frames(1);
    EXPECT_EQ(interstitial ? service().retryAttemptInterstitial() : service().retryAttemptRewardedAds(), 0);

    // After the ad is watched and closed the reload fails: the wait is 2 s again.
    reply = Reply::Fail;
    // The ad is ready, so the show itself loads nothing. Closing it starts load 10 at once; that
    // fails with the counter at 0, and load 11 follows 2 s later. Their times are entries 9 and
    // 10.
    if (interstitial) {
        service().ShowInterstitialAd();
        ads.RaiseInterstitial(Event::Hidden, kInterstitialUnit);
    } else {
        service().ShowRewardedAd(nullptr, nullptr);
        ads.RaiseRewarded(Event::Hidden, kRewardedUnit);
    }
    ASSERT_TRUE(RunUntil([&] { return ads.Count(load) == 11; }, 10.0));
    times = ads.TimesOf(load);
    EXPECT_NEAR(times[10] - times[9], 2.0, 1.5 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AppLovinSDKBackOffTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Interstitial" : "Rewarded"; });

TEST_F(AppLovinSDKTest, EachFailedLoadStartsAReloadTimerOfItsOwn) {
    ads.interstitialLoads = Reply::Fail;
    ads.rewardedLoads = Reply::Fail;
    Start();
    Seconds(0.5);  // the first loads failed; a reload is due 2 s after each failure
    // A show loads at once, and fails again: a reload 4 s after that.
    service().ShowInterstitialAd();
    service().ShowRewardedAd(nullptr, nullptr);
    // Start-up load at 0 s, the show's at 0.5 s, reloads at 2 s and 4.5 s. The failure at 2 s is
    // the third and waits 8 s, so its reload at 10 s falls after the end of the run at 5.5 s.
    Seconds(5.0);
    for (const char* load : {"LoadInterstitial", "LoadRewardedAd"}) {
        SCOPED_TRACE(load);
        const auto times = ads.TimesOf(load);
        // First load, the show's load, the first failure's reload at its 2 s mark
        // (the second failure does not cancel it), the second's at its 4 s mark.
        ASSERT_EQ(times.size(), 4u);
        EXPECT_NEAR(times[2] - times[0], 2.0, 1.5 / 60.0);
        EXPECT_NEAR(times[3] - times[1], 4.0, 1.5 / 60.0);
    }
    EXPECT_EQ(service().retryAttemptInterstitial(), 4);
    EXPECT_EQ(service().retryAttemptRewardedAds(), 4);
}

// The reload timers run on the frame clock: a level paused under settings does
// not hold the ad network's reloads back.
TEST_F(AppLovinSDKTest, ReloadTimersRunOnWhileThePlayIsPaused) {
    ads.interstitialLoads = Reply::Fail;
    ads.rewardedLoads = Reply::Fail;
    Start();
    engine::Time::SetTimeScale(0.0f);
    const double paused = engine->GetTime().timeAsDouble();
    Seconds(1.9);  // the first loads failed at once; their reloads are due 2 s after
    EXPECT_EQ(ads.Count("LoadInterstitial"), 1);
    EXPECT_EQ(ads.Count("LoadRewardedAd"), 1);
    // 1.9 s and then 0.2 s more put the 2 s mark between the two checks.
    Seconds(0.2);
    EXPECT_EQ(ads.Count("LoadInterstitial"), 2);
    EXPECT_EQ(ads.Count("LoadRewardedAd"), 2);
    EXPECT_EQ(engine->GetTime().timeAsDouble(), paused) << "the game clock stood still";
}

TEST_F(AppLovinSDKTest, ShowWithNoAdReadyLoadsAndShowsNothing) {
    Start();
    Frames(1);
    service().ShowInterstitialAd();
    service().ShowRewardedAd(Note("suc"), Note("def"));
    EXPECT_EQ(ads.Count("LoadInterstitial"), 2);
    EXPECT_EQ(ads.Count("LoadRewardedAd"), 2);
    // The earlier requests are not remembered: an ad that arrives after them is kept ready, but
    // does not open by itself, and neither callback runs.
    ads.RaiseInterstitial(Event::Loaded, kInterstitialUnit);
    ads.RaiseRewarded(Event::Loaded, kRewardedUnit);
    Seconds(1.0);
    EXPECT_EQ(ads.Count("ShowInterstitial"), 0);
    EXPECT_EQ(ads.Count("ShowRewardedAd"), 0);
    EXPECT_TRUE(calls.empty());

    // Once ready, the next request shows it.
    service().ShowInterstitialAd();
    service().ShowRewardedAd(Note("suc"), Note("def"));
    EXPECT_EQ(ads.CallsNamed("ShowInterstitial").at(0).adUnitId, kInterstitialUnit);
    EXPECT_EQ(ads.CallsNamed("ShowRewardedAd").at(0).adUnitId, kRewardedUnit);
    EXPECT_EQ(ads.Count("LoadInterstitial"), 2);
}

TEST_F(AppLovinSDKTest, AWatchedRewardedAdGivesTheRewardThenTheCloseCallback) {
    ads.rewardedLoads = Reply::Fill;
    Start();
    Frames(1);
    service().ShowRewardedAd(Note("suc"), Note("def"));
    ASSERT_EQ(ads.Count("ShowRewardedAd"), 1);
    ads.RaiseRewarded(Event::Displayed, kRewardedUnit);
    ads.RaiseRewarded(Event::RewardReceived, kRewardedUnit);
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"suc"});
    // The second callback runs on closing even though the reward was given, so it can't be read as
    // a sign of failure alone.
    ads.RaiseRewarded(Event::Hidden, kRewardedUnit);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"suc", "def"}));
    EXPECT_EQ(ads.Count("LoadRewardedAd"), 2);  // reloaded at once on close
}

TEST_F(AppLovinSDKTest, EveryFailedRewardedLoadRunsTheStoredFailureCallback) {
    ads.rewardedLoads = Reply::Fail;
    Start();
    Frames(1);  // the start-up load failed with no callback stored
    ASSERT_EQ(ads.Count("LoadRewardedAd"), 1);
    service().ShowRewardedAd(Note("suc"), Note("def"));
    // The show's load, the start-up failure's reload at 2 s, then each failure's
    // own reload 4, 8 and 16 s after it (at about 4, 10 and 20 s).
    Seconds(30.0);
    const int failedSinceStored = ads.Count("LoadRewardedAd") - 1;
    // Loads at about 0, 2, 4, 10 and 20 s after the show; the next would be the 10 s failure's, 32
    // s later at 42 s. The one stored callback runs for each of the five and stays stored.
    EXPECT_EQ(failedSinceStored, 5);
    EXPECT_EQ(calls, std::vector<std::string>(failedSinceStored, "def"));
}

TEST_F(AppLovinSDKTest, DisplayFailuresReloadAtOnceWithoutBackingOff) {
    ads.interstitialLoads = Reply::Fail;
    Start();
    Frames(1);
    ASSERT_EQ(service().retryAttemptInterstitial(), 1);
    ads.interstitialLoads = Reply::Manual;
    ads.RaiseInterstitial(Event::DisplayFailed, kInterstitialUnit);
    ads.RaiseRewarded(Event::DisplayFailed, kRewardedUnit);
    // The raised events are delivered in the next frame, so this callback is stored in time and
    // the display failure runs it, although the event was raised first.
    service().ShowRewardedAd(Note("suc"), Note("def"));  // not ready: a load
    Frames(1);
    EXPECT_EQ(ads.Count("LoadInterstitial"), 2);
    EXPECT_EQ(ads.Count("LoadRewardedAd"), 3);
    // Still 1: a display failure neither adds to the counter nor clears it. Only a few frames have
    // passed, so the 2 s reload timer has not fired either.
    EXPECT_EQ(service().retryAttemptInterstitial(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"def"});
}

TEST_F(AppLovinSDKTest, ACallbackMayAskForTheNextRewardedAd) {
    ads.rewardedLoads = Reply::Fill;
    Start();
    Frames(1);
    int rewards = 0;
    // A named std::function, since the lambda has to refer to itself. It replaces the stored
    // callback while it is running, so the service must keep the running function alive until it
    // returns.
    std::function<void()> again = [&] {
        ++rewards;
        service().ShowRewardedAd(again, nullptr);  // replaces the running callback
    };
    service().ShowRewardedAd(again, nullptr);
    ads.RaiseRewarded(Event::RewardReceived, kRewardedUnit);
    ads.RaiseRewarded(Event::RewardReceived, kRewardedUnit);
    Frames(1);
    EXPECT_EQ(rewards, 2);
}

TEST_F(AppLovinSDKTest, TheBannerIsShownAndHiddenOnRequestOnly) {
    Start();
    Frames(1);
    EXPECT_EQ(ads.Count("ShowBanner"), 0);
    service().ShowBanner();
    service().HideBanner();
    EXPECT_EQ(ads.CallsNamed("ShowBanner").at(0).adUnitId, kBannerUnit);
    EXPECT_EQ(ads.CallsNamed("HideBanner").at(0).adUnitId, kBannerUnit);
}

TEST_F(AppLovinSDKTest, EveryRequestIsRecordedForTheStateLine) {
    Start();
    // Taking the list empties it; this drops the InitSDK entry left by Start.
    Sdk::Recorder().TakeAds();
    service().ShowInterstitialAd();
    service().ShowRewardedAd(nullptr, nullptr);
    service().ShowBanner();
    service().HideBanner();
    SDKManager::Instance().ShowInterstitialAd();  // the idle second service records nothing
    EXPECT_EQ(Sdk::Recorder().TakeAds(),
              (std::vector<std::string>{"ShowInterstitialAd", "ShowRewardedAd", "ShowBanner", "HideBanner"}));
    EXPECT_TRUE(Sdk::Recorder().TakeAds().empty());
}

TEST_F(AppLovinSDKTest, TheSecondServiceDoesNothing) {
    SDKManager& m = SDKManager::Instance();
    m.InitSDK();
    m.ShowInterstitialAd();
    m.ShowRewardedAd(Note("suc"), Note("def"));
    m.ShowBanner();
    m.HideBanner();
    Seconds(1.0);
    EXPECT_TRUE(ads.calls().empty());
    EXPECT_TRUE(calls.empty());
}

// ---- over the desktop test-ad network ------------------------------------------------

namespace {

// No SDK is scripted here, so the service runs over the ad network that the desktop engine sets up
// itself.
class AppLovinSDKDesktopTest : public testutil::EngineTest {};

}  // namespace

TEST_F(AppLovinSDKDesktopTest, AnInterstitialIsShownClosedAndReloaded) {
    AppLovinSDK& s = AppLovinSDK::Instance();
    s.InitSDK();
    Seconds(1.0);
    AdOverlay& overlay = Sdk::Overlay();
    s.ShowInterstitialAd();
    ASSERT_EQ(overlay.kind(), AdOverlayKind::Interstitial);
    // Close is refused while the ad has only just opened; after 2 s it is accepted.
    EXPECT_FALSE(overlay.Close());
    Seconds(2.0);
    EXPECT_TRUE(overlay.Close());
    EXPECT_EQ(overlay.kind(), AdOverlayKind::None);
    Seconds(1.0);
    EXPECT_TRUE(Sdk::Ads().IsInterstitialReady(s.interstitialId()));  // reloaded after the close
}

TEST_F(AppLovinSDKDesktopTest, ARewardedAdOverTheNetworkRewardsThenCloses) {
    AppLovinSDK& s = AppLovinSDK::Instance();
    s.InitSDK();
    Seconds(1.0);
    std::vector<std::string> calls;
    s.ShowRewardedAd([&] { calls.push_back("suc"); }, [&] { calls.push_back("def"); });
    // Runs just past the watch time, at which the reward is given with the ad still open; closing
    // it then runs the second callback.
    Seconds(Sdk::Settings().testRewardedSeconds + 0.1);
    EXPECT_EQ(calls, std::vector<std::string>{"suc"});
    Sdk::Overlay().Close();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"suc", "def"}));
}

TEST_F(AppLovinSDKDesktopTest, TheSdkKeyAndAdUnitsNeverReachTheLog) {
    // A recognisable start and end around a long middle: the search below looks for the whole key
    // and for its first three characters, so a shortened key would be found too.
    const std::string key = "Lv_" + std::string(80, 'k') + "q9Z";
    std::ofstream(save.path() / SdkSettings::kFileName)
        << R"({"sdkKey":")" << key << R"(","interstitialAdUnitId":")" << kInterstitialUnit
        << R"(","rewardedAdUnitId":")" << kRewardedUnit << R"(","bannerAdUnitId":")" << kBannerUnit << R"("})";
    Restart();  // the settings are read when the game starts
    AppLovinSDK& s = AppLovinSDK::Instance();
    s.InitSDK();
    Seconds(1.0);
    s.ShowInterstitialAd();
    s.ShowBanner();
    Seconds(3.0);
    Sdk::Overlay().Close();
    Seconds(1.0);
    // Without these checks the search would pass for the wrong reason if the settings had not been
    // read.
    ASSERT_EQ(s.interstitialId(), kInterstitialUnit);  // the file was read
    ASSERT_EQ(s.rewardedId(), kRewardedUnit);
    EXPECT_EQ(Log().Count("Test ads: SDK key set, interstitial ad unit set, rewarded ad unit set, banner ad unit set"),
              1u);
    for (const auto& line : Log().Lines())
        for (const std::string& secret : {key, kInterstitialUnit, kRewardedUnit, kBannerUnit, std::string("Lv_")})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST_F(AppLovinSDKDesktopTest, WithTestAdsOffNothingIsEverShown) {
    std::ofstream(save.path() / SdkSettings::kFileName) << R"({"testAds": false})";
    Restart();  // the settings are read when the game starts
    AppLovinSDK& s = AppLovinSDK::Instance();
    s.InitSDK();
    Seconds(3.0);
    s.ShowInterstitialAd();
    s.ShowBanner();
    Seconds(3.0);
    EXPECT_FALSE(Sdk::Overlay().fullScreenVisible());
    EXPECT_FALSE(Sdk::Overlay().bannerVisible());
    // Loads fail with test ads off, so the service goes on backing off: the first failure at the
    // start and a second about 2 s later, when the first reload fails.
    EXPECT_GE(s.retryAttemptInterstitial(), 2);
}
