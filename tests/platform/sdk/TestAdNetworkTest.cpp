// The desktop test-ad network: loads on the game clock, failures as set, and
// what it puts on the overlay for interstitial, rewarded and banner ads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/sdk/TestAdNetwork.h"

using namespace engine;

namespace {

// Runs the test-ad network on the game clock and checks its two outputs: the events it raises and
// the state of the shared overlay. The fixture installs a network, subscribes to its events before
// it is initialised, and notes each one with its frame number. The usual order is initialise,
// load, wait for the latency, then show. Calls change the overlay at once, while the matching
// events arrive on a later frame, so many checks come in pairs around a Frames(1). At 60 frames a
// second the default latency of 0.5 s is 30 frames.
const std::string kUnit = "0123456789abcdef";

// Every event of the network as "<format>.<event>@<frame>" (plus the error code for failures).
class TestAdNetworkTest : public testutil::EngineTest {
protected:
    // Installs the network in the engine's module and keeps only a reference to it. The module
    // owns it, so the reference is good until a test installs another.
    TestAdNetworkTest() : net(Sdk::Module().SetAds(std::make_unique<TestAdNetwork>())) {
        // The handler takes the ad unit id and any further arguments, so one helper fits events
        // with different signatures.
        auto add = [this](auto& event, std::string name) {
            event.Subscribe([this, name](const std::string&, const auto&...) { Note(name); });
        };
        net.initialized.Subscribe([this](const SdkConfiguration&) { Note("sdk.initialized"); });
        add(net.interstitial.loaded, "inter.loaded");
        add(net.interstitial.displayed, "inter.displayed");
        add(net.interstitial.clicked, "inter.clicked");
        add(net.interstitial.hidden, "inter.hidden");
        add(net.rewarded.loaded, "reward.loaded");
        add(net.rewarded.displayed, "reward.displayed");
        add(net.rewarded.revenuePaid, "reward.revenuePaid");
        add(net.rewarded.hidden, "reward.hidden");
        add(net.rewarded.rewardReceived, "reward.received");
        add(net.banner.loaded, "banner.loaded");
        // Builds a handler that adds the error code to the name, giving for example
        // "inter.displayFailed(-24)@2".
        auto failed = [this](std::string name) {
            return [this, name](const std::string&, const AdErrorInfo& e, const auto&...) {
                Note(name + "(" + std::to_string(e.code) + ")");
            };
        };
        net.interstitial.loadFailed.Subscribe(failed("inter.loadFailed"));
        net.interstitial.displayFailed.Subscribe(failed("inter.displayFailed"));
        net.rewarded.loadFailed.Subscribe(failed("reward.loadFailed"));
        net.rewarded.displayFailed.Subscribe(failed("reward.displayFailed"));
        net.banner.loadFailed.Subscribe(failed("banner.loadFailed"));
    }
    void Note(const std::string& what) { events.push_back(what + "@" + std::to_string(Time::frameCount())); }
    SdkSettings& settings() { return Sdk::Module().settings(); }
    AdOverlay& overlay() { return Sdk::Overlay(); }
    /// Initialises the network and clears the event list.
    void Initialise() {
        // Completion arrives on the next frame, not inside the call. Tests that expect fixed frame
        // numbers count on this helper ending at frame 1.
        net.InitializeSdk();
        Frames(1);
        ASSERT_TRUE(net.isInitialized());
        events.clear();
    }
    void LoadInterstitialAndWait() {
        net.LoadInterstitial(kUnit);
        // The extra 0.05 s is three frames of margin past the end of the load.
        Seconds(settings().testAdLatency + 0.05);
        ASSERT_TRUE(net.IsInterstitialReady(kUnit));
        events.clear();
    }

    TestAdNetwork& net;
    std::vector<std::string> events;
};

// Turns each call into a short text, such as "show reward/1/close/banner", so a test can compare a
// whole sequence at once. The overlay keeps only a pointer to it, so a test must take it off with
// SetPresenter(nullptr) before it goes out of scope.
class Presenter : public AdOverlayPresenter {
public:
    void Show(const AdOverlay& o) override {
        std::string what = o.kind() == AdOverlayKind::Interstitial ? "inter"
                           : o.kind() == AdOverlayKind::Rewarded   ? "reward"
                                                                   : "none";
        // Only a rewarded ad has its countdown written out.
        if (o.kind() == AdOverlayKind::Rewarded) what += "/" + std::to_string(o.countdownSeconds());
        if (o.closeVisible()) what += "/close";
        if (o.bannerVisible()) what += "/banner";
        calls.push_back("show " + what);
    }
    void Hide() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(TestAdNetworkTest, ALoadCompletesAfterItsLatencyOnTheGameClock) {
    Initialise();
    Frames(9);  // frame 10
    net.LoadInterstitial(kUnit);
    EXPECT_TRUE(events.empty());  // never inside the call
    EXPECT_FALSE(net.IsInterstitialReady(kUnit));
    Frames(29);  // frame 39: 0.4833 s after the load
    EXPECT_TRUE(events.empty());
    Frames(1);  // frame 40: 0.5 s
    EXPECT_EQ(events, std::vector<std::string>{"inter.loaded@40"});
    EXPECT_TRUE(net.IsInterstitialReady(kUnit));
    EXPECT_FALSE(net.IsRewardedAdReady(kUnit));  // the formats keep apart
    // A load while one runs is ignored; a load of a loaded ad reports it again.
    events.clear();
    // This is frame 40. The second rewarded request does not restart or double the load, which
    // completes once at 40 + 30 = 70. The interstitial is already loaded, so it is reported again
    // on the very next frame, 41.
    net.LoadRewardedAd(kUnit);
    net.LoadRewardedAd(kUnit);
    net.LoadInterstitial(kUnit);
    Seconds(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"inter.loaded@41", "reward.loaded@70"}));
}

TEST_F(TestAdNetworkTest, LoadsFailAsTheSettingsSay) {
    struct Case {
        const char* name;
        bool testAds;
        double failureRate;
        bool initialise;
        std::string expected;
    };
    const Case cases[] = {
        {"every load fails", true, 1.0, true, "(204)"},
        {"test ads off: no network", false, 0.0, true, "(-1009)"},
        {"before initialising", true, 0.0, false, "(-5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Replacing the network ends the fixture's one, so this test uses `fresh` and not `net`. A
        // new one per case also means that no case inherits initialisation from the case before.
        TestAdNetwork& fresh = Sdk::Module().SetAds(std::make_unique<TestAdNetwork>());
        std::vector<std::string> seen;
        fresh.interstitial.loadFailed.Subscribe(
            [&](const std::string&, const AdErrorInfo& e) { seen.push_back("inter(" + std::to_string(e.code) + ")"); });
        fresh.rewarded.loadFailed.Subscribe([&](const std::string&, const AdErrorInfo& e) {
            seen.push_back("reward(" + std::to_string(e.code) + ")");
        });
        fresh.banner.loadFailed.Subscribe([&](const std::string&, const AdErrorInfo& e) {
            seen.push_back("banner(" + std::to_string(e.code) + ")");
        });
        // The settings outlive the network, so every case sets both of them.
        settings().testAds = c.testAds;
        settings().testAdFailureRate = c.failureRate;
        if (c.initialise) {
            fresh.InitializeSdk();
            Frames(1);
        }
        fresh.LoadInterstitial(kUnit);
        fresh.LoadRewardedAd(kUnit);
        fresh.CreateBanner(kUnit, BannerPosition::BottomCenter);
        // The banner is asked to show although its load fails, and it must stay off the screen.
        fresh.ShowBanner(kUnit);
        Seconds(1.0);
        // The failures arrive in the order of the requests, one for each format.
        EXPECT_EQ(seen, (std::vector<std::string>{"inter" + c.expected, "reward" + c.expected, "banner" + c.expected}));
        EXPECT_FALSE(fresh.IsInterstitialReady(kUnit));
        EXPECT_FALSE(overlay().bannerVisible());
    }
}

TEST_F(TestAdNetworkTest, AFailureRateFailsThatShareOfLoads) {
    settings().testAdFailureRate = 0.3;
    settings().testAdLatency = 0.0;
    Initialise();
    int fills = 0, failures = 0;
    net.rewarded.loaded.Subscribe([&](const std::string&, const AdInfo&) { ++fills; });
    net.rewarded.loadFailed.Subscribe([&](const std::string&, const AdErrorInfo&) { ++failures; });
    for (int i = 0; i < 400; ++i) {
        // A new unit each time makes every request a real load. A unit that is already loaded
        // would just be reported again.
        net.LoadRewardedAd("unit" + std::to_string(i));
        Frames(1);
        Frames(1);
    }
    // Every load ends in exactly one of the two events.
    EXPECT_EQ(fills + failures, 400);
    // Chance moves the count by about 9 either way (the root of 400 x 0.3 x 0.7), so limits 40
    // away from 120 leave more than four times that.
    EXPECT_GT(failures, 80);  // 30 % of 400 is 120
    EXPECT_LT(failures, 160);
}

TEST_F(TestAdNetworkTest, AnInterstitialCoversTheScreenUntilThePlayerClosesIt) {
    Initialise();
    LoadInterstitialAndWait();
    const int shownAt = Time::frameCount();
    net.ShowInterstitial(kUnit);
    EXPECT_EQ(overlay().kind(), AdOverlayKind::Interstitial);
    EXPECT_EQ(overlay().adUnitId(), kUnit);
    EXPECT_STREQ(AdOverlay::kTitle, "Advertisement");
    EXPECT_FALSE(net.IsInterstitialReady(kUnit));  // shown once
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"inter.displayed@" + std::to_string(shownAt + 1)});

    // The close button is there after two seconds and not before.
    Frames(118);
    EXPECT_FALSE(overlay().closeVisible());
    // A close that comes too early returns false and leaves the ad on screen.
    EXPECT_FALSE(overlay().Close());
    EXPECT_EQ(overlay().kind(), AdOverlayKind::Interstitial);
    // A click counts before the close button is there. It is made at frame shownAt + 119, so its
    // event is noted at shownAt + 120.
    EXPECT_TRUE(overlay().Click());
    Frames(1);
    EXPECT_TRUE(overlay().closeVisible());
    EXPECT_NEAR(overlay().secondsOnScreen(), 2.0, 1e-6);

    EXPECT_TRUE(overlay().Close());
    EXPECT_EQ(overlay().kind(), AdOverlayKind::None);
    const int closedAt = Time::frameCount();
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"inter.displayed@" + std::to_string(shownAt + 1),
                                                "inter.clicked@" + std::to_string(shownAt + 120),
                                                "inter.hidden@" + std::to_string(closedAt + 1)}));
    EXPECT_FALSE(overlay().Close());  // nothing left to close
}

TEST_F(TestAdNetworkTest, ARewardedAdCountsDownToItsReward) {
    settings().testRewardedSeconds = 5.0;
    Initialise();
    net.LoadRewardedAd(kUnit);
    Seconds(0.6);
    events.clear();
    net.ShowRewardedAd(kUnit);
    std::vector<int> shown;
    // Runs six seconds for a five-second ad, so the last second shows whether the countdown stays
    // at 0 and the reward comes only once.
    for (int i = 0; i < 6 * 60; ++i) {
        // Keeps a value only when it changes. The countdown rounds up: it starts at 5 and reaches
        // 0 only when the full time has passed.
        if (shown.empty() || shown.back() != overlay().countdownSeconds())
            shown.push_back(overlay().countdownSeconds());
        Frames(1);
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(overlay().rewardEarned());
    ASSERT_EQ(events.size(), 3u);
    // 360 frames have run since the ad was shown, so 60 frames back is frame 300 of the ad, which
    // is 5 s.
    EXPECT_EQ(events[2], "reward.received@" + std::to_string(Time::frameCount() - 60));  // at 5 s, once
    EXPECT_TRUE(overlay().Close());
    Frames(1);
    EXPECT_EQ(events.back(), "reward.hidden@" + std::to_string(Time::frameCount()));
    // Closing adds the hidden event alone; the reward is not given a second time.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TestAdNetworkTest, ClosingARewardedAdEarlyForfeitsTheReward) {
    Initialise();
    net.LoadRewardedAd(kUnit);
    Seconds(0.6);
    net.ShowRewardedAd(kUnit);
    Seconds(2.5);
    EXPECT_EQ(overlay().countdownSeconds(), 3);
    EXPECT_TRUE(overlay().Close());
    // Waits past the moment when the countdown would have ended, so a reward that was still
    // pending would show up in the events.
    Seconds(5.0);
    for (const auto& e : events) EXPECT_EQ(e.find("reward.received"), std::string::npos) << e;
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("reward.hidden", 0) == 0; }),
              1);
}

TEST_F(TestAdNetworkTest, ShowingWhatIsNotReadyFailsToDisplay) {
    Initialise();
    net.ShowInterstitial(kUnit);  // never loaded
    Frames(1);
    // The network was initialised at frame 1, so the failure is reported on the frame after the
    // call, 2.
    EXPECT_EQ(events, std::vector<std::string>{"inter.displayFailed(-24)@2"});
    LoadInterstitialAndWait();
    net.LoadRewardedAd(kUnit);
    Seconds(0.6);
    events.clear();
    net.ShowInterstitial(kUnit);
    // A different code from the one above: this ad is ready, but the screen is taken. The failed
    // attempt does not use the ad up.
    net.ShowRewardedAd(kUnit);  // the interstitial is on screen
    Frames(1);
    const std::string f = std::to_string(Time::frameCount());
    EXPECT_EQ(events, (std::vector<std::string>{"inter.displayed@" + f, "reward.displayFailed(-23)@" + f}));
    EXPECT_TRUE(net.IsRewardedAdReady(kUnit));  // still there for later
}

TEST_F(TestAdNetworkTest, TheBannerIsAStripWhileShownAndLoaded) {
    Initialise();
    net.CreateBanner(kUnit, BannerPosition::BottomCenter);
    net.SetBannerExtraParameter(kUnit, "adaptive_banner", "false");
    net.SetBannerBackgroundColor(kUnit, Color{0.0f, 0.0f, 0.0f, 0.0f});
    Seconds(1.0);
    // Creating the banner starts its load without a separate call: created at frame 1, loaded 30
    // frames later at 31.
    EXPECT_EQ(events, std::vector<std::string>{"banner.loaded@31"});
    EXPECT_FALSE(overlay().bannerVisible());  // created hidden
    EXPECT_EQ(net.bannerExtraParameter(kUnit, "adaptive_banner"), "false");

    net.ShowBanner(kUnit);
    // Showing a loaded banner takes effect inside the call, as does hiding it; no frame has to
    // run.
    EXPECT_TRUE(overlay().bannerVisible());
    EXPECT_EQ(overlay().bannerAdUnitId(), kUnit);
    EXPECT_EQ(overlay().bannerPosition(), BannerPosition::BottomCenter);
    EXPECT_EQ(overlay().bannerBackground(), (Color{0.0f, 0.0f, 0.0f, 0.0f}));
    net.HideBanner(kUnit);
    EXPECT_FALSE(overlay().bannerVisible());

    // Shown before its load completes, it appears once loaded.
    const std::string other = "ffffffffffffffff";
    net.CreateBanner(other, BannerPosition::TopCenter);
    net.ShowBanner(other);
    EXPECT_FALSE(overlay().bannerVisible());
    Seconds(0.6);
    EXPECT_TRUE(overlay().bannerVisible());
    EXPECT_EQ(overlay().bannerPosition(), BannerPosition::TopCenter);
}

TEST_F(TestAdNetworkTest, ThePresenterHearsOfEveryVisibleChange) {
    settings().testRewardedSeconds = 3.0;
    Initialise();
    net.CreateBanner(kUnit, BannerPosition::BottomCenter);
    net.LoadRewardedAd(kUnit);
    Seconds(0.6);
    Presenter presenter;
    // Nothing is visible at this point, so setting the presenter makes no call to it.
    overlay().SetPresenter(&presenter);
    EXPECT_TRUE(presenter.calls.empty());  // nothing to show yet
    net.ShowBanner(kUnit);
    net.ShowRewardedAd(kUnit);
    Seconds(3.0);
    overlay().Close();
    net.HideBanner(kUnit);
    overlay().SetPresenter(nullptr);
    net.ShowBanner(kUnit);  // no presenter: nobody is told
    // The ad lasts 3 s. After 1 s the countdown turns to 2, and after 2 s it turns to 1 on the
    // same frame as the close button appears, so both changes share one call. Closing the ad
    // leaves the banner up and gives another show; hide comes only when neither is left.
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"show none/banner", "show reward/3/banner",
                                                         "show reward/2/banner", "show reward/1/close/banner",
                                                         "show reward/0/close/banner", "show none/banner", "hide"}));
    // A presenter set while something is visible is shown it at once.
    Presenter late;
    overlay().SetPresenter(&late);
    EXPECT_EQ(late.calls, std::vector<std::string>{"show none/banner"});
    overlay().SetPresenter(nullptr);
}

TEST_F(TestAdNetworkTest, ReplacingTheNetworkTakesItsAdsOffTheScreen) {
    Initialise();
    LoadInterstitialAndWait();
    net.ShowInterstitial(kUnit);
    net.CreateBanner(kUnit, BannerPosition::BottomCenter);
    Seconds(1.0);
    ASSERT_TRUE(overlay().fullScreenVisible());
    // The outgoing network clears the overlay and gives up control of it within this call, without
    // waiting for a frame. `net` must not be used after it.
    Sdk::Module().SetAds(std::make_unique<TestAdNetwork>());
    EXPECT_FALSE(overlay().fullScreenVisible());
    EXPECT_FALSE(overlay().bannerVisible());
    EXPECT_EQ(overlay().controller(), nullptr);
}
