/*
 * Holds the state of one full-screen ad and one banner and tells a presenter when there is
 * something new to draw. BeginFullScreen starts the ad's clock at zero, Advance moves it and
 * derives the close button, countdown and reward from it, and EndFullScreen resets them. Taps go
 * to the controller when there is one. Notify chooses between Show and Hide from what is still
 * visible.
 */
#include "platform/sdk/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
// Sums of 1/60 s land a hair off whole seconds; this much counts as there.
constexpr double kSlack = 1e-6;
}  // namespace

double AdOverlay::countdownLeft() const {
    if (mKind != AdOverlayKind::Rewarded) return 0.0;
    return std::max(0.0, mCountdown - mSecondsOnScreen);
}

int AdOverlay::countdownSeconds() const {
    const double left = countdownLeft();
    // Rounds up after taking off the slack: 4.2 s left shows 5, but 3.0000000001 s left shows 3,
    // not 4.
    return left <= kSlack ? 0 : static_cast<int>(std::ceil(left - kSlack));
}

bool AdOverlay::Close() {
    if (!fullScreenVisible() || !mCloseVisible) return false;
    // With a controller the ad stays up until EndFullScreen is called, so true means the tap was
    // accepted, not that the ad has gone.
    if (mController) {
        mController->OnOverlayClose();
    } else {
        EndFullScreen();
    }
    return true;
}

bool AdOverlay::Click() {
    if (!fullScreenVisible()) return false;
    if (mController) mController->OnOverlayClick();
    return true;
}

bool AdOverlay::ClickBanner() {
    if (!mBannerVisible) return false;
    if (mController) mController->OnBannerClick();
    return true;
}

void AdOverlay::SetPresenter(AdOverlayPresenter* presenter) {
    mPresenter = presenter;
    // This presenter has not been told Show yet, so Notify must not send it a Hide.
    mPresented = false;
    if (mPresenter && (fullScreenVisible() || mBannerVisible)) Notify();
}

void AdOverlay::BeginFullScreen(AdOverlayKind kind, std::string adUnitId, double countdown) {
    mKind = kind;
    mAdUnitId = std::move(adUnitId);
    mSecondsOnScreen = 0.0;
    mCountdown = kind == AdOverlayKind::Rewarded ? std::max(0.0, countdown) : 0.0;
    mCloseVisible = false;
    mRewardEarned = false;
    Notify();
}

void AdOverlay::EndFullScreen() {
    if (!fullScreenVisible()) return;
    mKind = AdOverlayKind::None;
    mAdUnitId.clear();
    mSecondsOnScreen = 0.0;
    mCountdown = 0.0;
    mCloseVisible = false;
    mRewardEarned = false;
    Notify();
}

bool AdOverlay::Advance(double seconds) {
    if (!fullScreenVisible()) return false;
    const int shownBefore = countdownSeconds();
    mSecondsOnScreen += seconds;
    // Comparing whole seconds keeps Notify from running on every step.
    bool changed = countdownSeconds() != shownBefore;
    if (!mCloseVisible && mSecondsOnScreen + kSlack >= kCloseDelay) {
        mCloseVisible = true;
        changed = true;
    }
    bool rewardNow = false;
    // mRewardEarned makes this fire once per ad. A countdown of 0 is earned on the first Advance,
    // not in BeginFullScreen.
    if (mKind == AdOverlayKind::Rewarded && !mRewardEarned && mSecondsOnScreen + kSlack >= mCountdown) {
        mRewardEarned = true;
        rewardNow = true;
        changed = true;
    }
    if (changed) Notify();
    return rewardNow;
}

void AdOverlay::SetBanner(bool visible, std::string adUnitId, BannerPosition position, Color background) {
    // Compared before adUnitId is moved from below.
    const bool changed =
        visible != mBannerVisible ||
        (visible && (adUnitId != mBannerAdUnitId || position != mBannerPosition || !(background == mBannerBackground)));
    mBannerVisible = visible;
    mBannerAdUnitId = visible ? std::move(adUnitId) : std::string();
    mBannerPosition = position;
    mBannerBackground = background;
    if (changed) Notify();
}

void AdOverlay::Clear() {
    EndFullScreen();
    SetBanner(false, {}, BannerPosition::BottomCenter, Color{0.0f, 0.0f, 0.0f, 0.0f});
    mController = nullptr;
}

void AdOverlay::Notify() {
    if (!mPresenter) return;
    if (fullScreenVisible() || mBannerVisible) {
        mPresented = true;
        mPresenter->Show(*this);
    } else if (mPresented) {
        mPresented = false;
        mPresenter->Hide();
    }
}

}  // namespace engine
