// The test-ad network's overlay drawn by the UI: shown above every window,
// closed through its close button as a player would.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GRoot.h"

using namespace engine;

namespace {
// Drives the drawn test ad from the player's side: a full-size game window that counts clicks goes
// up first, then an interstitial is loaded and shown over it. Taps are sent through GRoot in
// screen coordinates, so hit testing decides whether the ad or the window below receives them. The
// ad must be initialised, loaded and ready before it is shown, and frames must run in between.
class AdOverlayViewTest : public testutil::EngineTest {
protected:
    void SetUp() override {
        AdOverlayView::Install(*engine);
        GRoot::Of(*engine).followPointer = false;
        // A game window below the ad.
        below = std::make_shared<Window>();
        auto pane = std::make_shared<GComponent>();
        pane->SetSize(1080, 1920);
        auto bg = std::make_shared<GGraph>();
        bg->name = "bg";
        bg->SetSize(1080, 1920);
        bg->color = {0.6f, 0.85f, 1.0f, 1};
        bg->onClick.Add([this](UIEvent&) { ++belowClicks; });
        pane->AddChild(bg);
        below->SetContentPane(pane);
        below->name = "MainUI";
        below->sortingOrder = 300;
        below->Show();
    }
    void ShowInterstitial() {
        auto& ads = Sdk::Ads();
        ads.InitializeSdk();
        Frames(2);
        ads.LoadInterstitial("ad");
        Seconds(1.0);
        // A fatal assertion leaves only this helper. If the ad is not ready, nothing is shown and
        // the caller's own check for AdUI stops the test.
        ASSERT_TRUE(ads.IsInterstitialReady("ad"));
        ads.ShowInterstitial("ad");
        Frames(2);
    }
    std::shared_ptr<Window> below;
    int belowClicks = 0;
};
}  // namespace

TEST_F(AdOverlayViewTest, InterstitialCoversEveryWindowAndClosesByItsButton) {
    ShowInterstitial();
    GRoot& root = GRoot::Of(*engine);
    ASSERT_EQ(root.windows().back()->name, "AdUI");
    EXPECT_FALSE(root.FindOnScreen("AdUI/closeBtn"));  // the close button waits two seconds
    root.TouchBegin({540, 300});
    root.TouchEnd({540, 300});
    EXPECT_EQ(belowClicks, 0);  // the ad blocks the game
    Seconds(2.1);
    GObject* close = root.FindOnScreen("AdUI/closeBtn");
    ASSERT_NE(close, nullptr);

    std::string err;
    std::filesystem::create_directories("/tmp/sdk-shots");
    RenderModule::Of(*engine).SaveScreenshot("/tmp/sdk-shots/interstitial.png", err);

    Vec2 c = root.ScreenCentre(*close);
    root.TouchBegin(c);
    root.TouchEnd(c);
    Frames(2);
    EXPECT_FALSE(Sdk::Overlay().fullScreenVisible());
    EXPECT_EQ(root.windows().back()->name, "MainUI");
    // The same tap as the blocked one now reaches the window. A count of exactly 1 also shows that
    // the earlier tap was not kept and delivered late.
    root.TouchBegin({540, 300});
    root.TouchEnd({540, 300});
    EXPECT_EQ(belowClicks, 1);
}
