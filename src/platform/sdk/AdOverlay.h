#pragma once
// What the desktop test-ad network puts on the screen, as a model: the
// full-screen ad on show (interstitial or rewarded, a house ad for this game)
// with its clock, close button and reward countdown, and the banner strip.
//
// The overlay draws nothing itself. A presenter (the UI) draws it: set one
// with SetPresenter and it gets Show(overlay) whenever something visible
// changes (an ad appears, its close button appears, the countdown ticks a
// whole second, the banner comes or goes) and Hide() when nothing is left to
// show. It should draw above every other window and, while a full-screen ad
// is on, keep taps from reaching the game underneath; its close button calls
// Close(), a tap on the ad Click(), a tap on the banner ClickBanner().

#include <string>

#include "platform/core/Math.h"
#include "platform/sdk/AdTypes.h"

namespace engine {

class AdOverlay;

enum class AdOverlayKind { None, Interstitial, Rewarded };

/// Draws the overlay (implemented by the UI).
class AdOverlayPresenter {
public:
    virtual ~AdOverlayPresenter() = default;
    /// Something visible changed: draw what `overlay` says now. The overlay
    /// outlives the presenter's registration; it may keep the reference and
    /// read it every frame.
    virtual void Show(const AdOverlay& overlay) = 0;
    /// Nothing is left on the overlay.
    virtual void Hide() = 0;
};

/// The network running the ads on the overlay; told about the player's taps.
class AdOverlayController {
public:
    virtual ~AdOverlayController() = default;
    virtual void OnOverlayClose() = 0;
    virtual void OnOverlayClick() = 0;
    virtual void OnBannerClick() = 0;
};

class AdOverlay {
public:
    /// Seconds a full-screen ad is on screen before its close button appears.
    static constexpr double kCloseDelay = 2.0;
    static constexpr const char* kTitle = "Advertisement";
    static constexpr const char* kHeadline = "Cupid Archer";
    static constexpr const char* kBody = "Aim, shoot, and help every animal find its sweetheart!";
    static constexpr const char* kBannerText = "Cupid Archer - play more levels of love";

    AdOverlay() = default;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // ---- the full-screen ad ------------------------------------------------
    AdOverlayKind kind() const { return mKind; }
    bool fullScreenVisible() const { return mKind != AdOverlayKind::None; }
    const std::string& adUnitId() const { return mAdUnitId; }
    double secondsOnScreen() const { return mSecondsOnScreen; }
    bool closeVisible() const { return mCloseVisible; }
    /// Rewarded ads: game seconds left until the reward, and that rounded up
    /// (what the countdown shows: 5, 4, ... 1, then 0).
    double countdownLeft() const;
    int countdownSeconds() const;
    bool rewardEarned() const { return mRewardEarned; }

    // ---- the banner -------------------------------------------------------
    bool bannerVisible() const { return mBannerVisible; }
    const std::string& bannerAdUnitId() const { return mBannerAdUnitId; }
    BannerPosition bannerPosition() const { return mBannerPosition; }
    Color bannerBackground() const { return mBannerBackground; }

    // ---- the player's taps -------------------------------------------------
    /// The close button: ends the full-screen ad. False, and nothing happens,
    /// while no close button is showing.
    bool Close();
    /// A tap on the full-screen ad; false when none is showing.
    bool Click();
    /// A tap on the banner; false when none is showing.
    bool ClickBanner();

    /// The UI that draws the overlay (not owned; clear it before it goes).
    /// A new presenter is shown the current state at once.
    void SetPresenter(AdOverlayPresenter* presenter);
    AdOverlayPresenter* presenter() const { return mPresenter; }

    // ---- for the network running the ads ------------------------------------
    void SetController(AdOverlayController* controller) { mController = controller; }
    AdOverlayController* controller() const { return mController; }
    /// Puts a full-screen ad on screen; `countdown` seconds until the reward (rewarded only).
    void BeginFullScreen(AdOverlayKind kind, std::string adUnitId, double countdown);
    void EndFullScreen();
    /// Advances the full-screen ad's clock. True once, on the step where a
    /// rewarded ad's countdown reaches its end.
    bool Advance(double seconds);
    void SetBanner(bool visible, std::string adUnitId, BannerPosition position, Color background);
    /// Takes everything off the screen (the network went away).
    void Clear();

private:
    void Notify();

    AdOverlayKind mKind = AdOverlayKind::None;
    std::string mAdUnitId;
    double mSecondsOnScreen = 0.0;
    double mCountdown = 0.0;
    bool mCloseVisible = false;
    bool mRewardEarned = false;
    bool mBannerVisible = false;
    std::string mBannerAdUnitId;
    BannerPosition mBannerPosition = BannerPosition::BottomCenter;
    Color mBannerBackground{0.0f, 0.0f, 0.0f, 0.0f};
    AdOverlayPresenter* mPresenter = nullptr;
    AdOverlayController* mController = nullptr;
    bool mPresented = false;  // the presenter was last told Show
};

}  // namespace engine
