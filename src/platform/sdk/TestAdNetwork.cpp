/*
 * Simulates an ad network on the desktop. Each interstitial and rewarded unit walks through Idle,
 * Loading, Ready and Showing and back to Idle, whereas a banner keeps separate flags and is drawn
 * from what they add up to. Load timers move the states forward, Tick advances the ad on the
 * shared overlay, and the overlay calls back here when the player closes or clicks. Events caused
 * by a call from the game or the overlay are queued with Post rather than raised inside that call.
 * Initialisation has to have completed before a load can fill.
 */
#include "platform/sdk/TestAdNetwork.h"

#include "platform/core/Debug.h"

namespace engine {

namespace {
const char* FormatName(bool interstitial) { return interstitial ? "INTER" : "REWARDED"; }
}  // namespace

// ---- start-up ------------------------------------------------------------------

void TestAdNetwork::SetSdkKey(std::string_view key) { mKeySet = !key.empty(); }

void TestAdNetwork::InitializeSdk() {
    if (mInitStarted) return;
    // Two flags are needed: this one turns a repeated call into a no-op at once, while
    // mInitialized waits for the queued callback, so a full-screen load requested in between still
    // fails with NotInitialized.
    mInitStarted = true;
    const SdkSettings& s = host().settings();
    // Only whether each value is set: the key and the ad units stay out of the log.
    Debug::Log("Test ads: " + s.Describe() + (mKeySet ? "" : " (no key was passed to the SDK)") +
               (s.testAds ? "" : "; test ads are off, every load fails"));
    Post([this] {
        // Set before the event, so a listener that loads an ad straight away is accepted.
        mInitialized = true;
        initialized.Invoke(SdkConfiguration{host().settings().testAds, "ZZ"});
    });
}

// ---- full-screen formats ---------------------------------------------------------

void TestAdNetwork::LoadInterstitial(std::string_view adUnitId) { Load(Format::Interstitial, adUnitId); }
bool TestAdNetwork::IsInterstitialReady(std::string_view adUnitId) const {
    return IsReady(Format::Interstitial, adUnitId);
}
void TestAdNetwork::ShowInterstitial(std::string_view adUnitId, std::string_view placement, std::string_view) {
    Show(Format::Interstitial, adUnitId, placement);
}

void TestAdNetwork::LoadRewardedAd(std::string_view adUnitId) { Load(Format::Rewarded, adUnitId); }
bool TestAdNetwork::IsRewardedAdReady(std::string_view adUnitId) const { return IsReady(Format::Rewarded, adUnitId); }
void TestAdNetwork::ShowRewardedAd(std::string_view adUnitId, std::string_view placement, std::string_view) {
    Show(Format::Rewarded, adUnitId, placement);
}

bool TestAdNetwork::IsReady(Format format, std::string_view adUnitId) const {
    const Units& units = UnitsOf(format);
    auto it = units.find(adUnitId);
    return it != units.end() && it->second == Slot::Ready;
}

void TestAdNetwork::Load(Format format, std::string_view adUnitId) {
    std::string id(adUnitId);
    if (!mInitialized) {
        Post([this, format, id] {
            RaiseLoadFailed(format, id, {AdErrorCode::NotInitialized, "the SDK is not initialised"});
        });
        return;
    }
    // A unit seen for the first time gets a value-initialised slot, which is Idle because that is
    // the first enumerator.
    Slot& slot = UnitsOf(format)[id];
    switch (slot) {
        case Slot::Loading:
        case Slot::Showing:
            return;
        case Slot::Ready:
            Post([this, format, id] {
                // The ad may have been shown since this was queued, so readiness is tested again
                // when the event is due.
                if (!IsReady(format, id)) return;
                const AdInfo info = InfoFor(format, id);
                (format == Format::Interstitial ? interstitial.loaded : rewarded.loaded).Invoke(id, info);
            });
            return;
        case Slot::Idle:
            // Changed before the timer starts: a second request then meets Loading and returns,
            // leaving one timer per load.
            slot = Slot::Loading;
            PostAfter(host().settings().testAdLatency, [this, format, id] { FinishLoad(format, id); });
            return;
    }
}

void TestAdNetwork::FinishLoad(Format format, const std::string& adUnitId) {
    Slot& slot = UnitsOf(format)[adUnitId];
    if (slot != Slot::Loading) return;
    if (std::optional<AdErrorInfo> error = DrawLoadOutcome()) {
        // The slot is settled before the event, here and on success, so a listener can load again
        // from loadFailed or show the ad from loaded.
        slot = Slot::Idle;
        RaiseLoadFailed(format, adUnitId, *error);
        return;
    }
    slot = Slot::Ready;
    const AdInfo info = InfoFor(format, adUnitId);
    (format == Format::Interstitial ? interstitial.loaded : rewarded.loaded).Invoke(adUnitId, info);
}

void TestAdNetwork::RaiseLoadFailed(Format format, const std::string& adUnitId, const AdErrorInfo& error) {
    (format == Format::Interstitial ? interstitial.loadFailed : rewarded.loadFailed).Invoke(adUnitId, error);
}

std::optional<AdErrorInfo> TestAdNetwork::DrawLoadOutcome() {
    const SdkSettings& s = host().settings();
    if (!s.testAds) return AdErrorInfo{AdErrorCode::NoNetwork, "the network is unreachable (test ads are off)"};
    // Drawn on every load, so the sequence of outcomes does not hang on which setting was read.
    const double draw = static_cast<double>(mRandom()) / 4294967296.0;
    // mt19937 yields 0 to 4294967295, so draw lies in [0, 1) and the strict comparison makes rate
    // 0 never fail and rate 1 always fail. At rate 0.25 an output of 1073741823 fails and
    // 1073741824, exactly 0.25, fills.
    if (draw < s.testAdFailureRate) return AdErrorInfo{AdErrorCode::NoFill, "no fill"};
    return std::nullopt;
}

void TestAdNetwork::Show(Format format, std::string_view adUnitId, std::string_view placement) {
    std::string id(adUnitId);
    AdOverlay& overlay = host().overlay();
    AdInfo info = InfoFor(format, id, placement);
    auto& failed = format == Format::Interstitial ? interstitial.displayFailed : rewarded.displayFailed;
    if (overlay.fullScreenVisible()) {
        Post([&failed, id, info] {
            failed.Invoke(id, {AdErrorCode::FullscreenAdAlreadyShowing, "another ad is on screen"}, info);
        });
        return;
    }
    if (!IsReady(format, id)) {
        Post([&failed, id, info] { failed.Invoke(id, {AdErrorCode::AdNotReady, "the ad is not ready"}, info); });
        return;
    }
    // Leaving Ready means one load allows one showing. The mShowing fields are filled before the
    // overlay is touched because Tick, OnOverlayClose and OnOverlayClick work from them.
    UnitsOf(format)[id] = Slot::Showing;
    mShowing = true;
    mShowingFormat = format;
    mShowingUnit = id;
    mShowingInfo = info;
    overlay.SetController(this);
    overlay.BeginFullScreen(format == Format::Interstitial ? AdOverlayKind::Interstitial : AdOverlayKind::Rewarded, id,
                            host().settings().testRewardedSeconds);
    if (format == Format::Interstitial) {
        Post([this, id, info] { interstitial.displayed.Invoke(id, info); });
    } else {
        Post([this, id, info] {
            rewarded.displayed.Invoke(id, info);
            rewarded.revenuePaid.Invoke(id, info);
        });
    }
}

AdInfo TestAdNetwork::InfoFor(Format format, const std::string& adUnitId, std::string_view placement) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = FormatName(format == Format::Interstitial);
    info.networkName = kNetworkName;
    info.placement = std::string(placement);
    info.creativeIdentifier = "house-" + std::to_string(++mCreatives);
    return info;
}

void TestAdNetwork::Tick(double deltaSeconds) {
    if (!mShowing) return;
    AdOverlay& overlay = host().overlay();
    if (overlay.controller() != this || !overlay.fullScreenVisible()) return;
    // Advance must stay on the left: if the format were tested first, && would skip the call for
    // an interstitial and that ad would not advance.
    if (overlay.Advance(deltaSeconds) && mShowingFormat == Format::Rewarded) {
        // Already on the main thread, outside any game call: raised at once.
        rewarded.rewardReceived.Invoke(mShowingUnit, AdReward{"coins", 1}, mShowingInfo);
    }
}

void TestAdNetwork::OnOverlayClose() {
    if (!mShowing) return;
    // Cleared first so that a second close does nothing. The copies are needed because the next
    // Show overwrites the fields, possibly before the event runs.
    mShowing = false;
    const Format format = mShowingFormat;
    const std::string id = mShowingUnit;
    const AdInfo info = mShowingInfo;
    // Idle, not Ready: the unit must be loaded again, and a listener on hidden can already do so.
    UnitsOf(format)[id] = Slot::Idle;
    host().overlay().EndFullScreen();
    // Reached from a UI tap: the event waits for the queue like any other.
    Post([this, format, id, info] {
        (format == Format::Interstitial ? interstitial.hidden : rewarded.hidden).Invoke(id, info);
    });
}

void TestAdNetwork::OnOverlayClick() {
    if (!mShowing) return;
    const Format format = mShowingFormat;
    const std::string id = mShowingUnit;
    const AdInfo info = mShowingInfo;
    Post([this, format, id, info] {
        (format == Format::Interstitial ? interstitial.clicked : rewarded.clicked).Invoke(id, info);
    });
}

// ---- banner ------------------------------------------------------------------------

void TestAdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    std::string id(adUnitId);
    // May find an entry made earlier by ShowBanner or one of the setters; `created` tells such an
    // entry from a real banner, and the colour, extras and shown flag stored there are kept.
    Banner& b = mBanners[id];
    b.created = true;
    b.position = position;
    if (!b.loaded && !b.loading) LoadBanner(id);
    RefreshBanner();
}

void TestAdNetwork::SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) {
    mBanners[std::string(adUnitId)].extras[std::string(key)] = std::string(value);
}

void TestAdNetwork::SetBannerBackgroundColor(std::string_view adUnitId, Color color) {
    mBanners[std::string(adUnitId)].background = color;
    RefreshBanner();
}

void TestAdNetwork::ShowBanner(std::string_view adUnitId) {
    Banner& b = mBanners[std::string(adUnitId)];
    b.shown = true;
    mLastShownBanner = std::string(adUnitId);
    RefreshBanner();
}

void TestAdNetwork::HideBanner(std::string_view adUnitId) {
    auto it = mBanners.find(adUnitId);
    if (it == mBanners.end()) return;
    it->second.shown = false;
    RefreshBanner();
}

std::string TestAdNetwork::bannerExtraParameter(std::string_view adUnitId, std::string_view key) const {
    auto it = mBanners.find(adUnitId);
    if (it == mBanners.end()) return {};
    auto e = it->second.extras.find(key);
    return e == it->second.extras.end() ? std::string() : e->second;
}

void TestAdNetwork::LoadBanner(const std::string& adUnitId) {
    mBanners[adUnitId].loading = true;
    PostAfter(host().settings().testAdLatency, [this, adUnitId] { FinishBannerLoad(adUnitId); });
}

void TestAdNetwork::FinishBannerLoad(const std::string& adUnitId) {
    Banner& b = mBanners[adUnitId];
    b.loading = false;
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = "BANNER";
    info.networkName = kNetworkName;
    info.creativeIdentifier = "house-" + std::to_string(++mCreatives);
    // Initialisation is judged when the load ends, not when it was asked for, so a banner created
    // early can still fill. The conditional also keeps an uninitialised attempt from using up a
    // random draw.
    std::optional<AdErrorInfo> error =
        mInitialized ? DrawLoadOutcome() : AdErrorInfo{AdErrorCode::NotInitialized, "the SDK is not initialised"};
    if (error) {
        banner.loadFailed.Invoke(adUnitId, *error);
        // The state is tested again after the wait, because a new CreateBanner in the meantime may
        // have started or finished a load of its own. With a latency of 0.5 the retry completes
        // about 10.5 seconds after the failure.
        PostAfter(kBannerRetry, [this, adUnitId] {
            Banner& again = mBanners[adUnitId];
            if (again.created && !again.loaded && !again.loading) LoadBanner(adUnitId);
        });
        return;
    }
    b.loaded = true;
    RefreshBanner();
    banner.loaded.Invoke(adUnitId, info);
}

void TestAdNetwork::RefreshBanner() {
    auto visible = [](const Banner& b) { return b.created && b.loaded && b.shown; };
    const std::string* id = nullptr;
    const Banner* shown = nullptr;
    auto last = mBanners.find(mLastShownBanner);
    // The banner shown last wins. If it is hidden or not loaded, the loop picks the first visible
    // one in order of unit name, as the map is sorted.
    if (last != mBanners.end() && visible(last->second)) {
        id = &last->first;
        shown = &last->second;
    } else {
        for (const auto& [name, b] : mBanners)
            if (visible(b)) {
                id = &name;
                shown = &b;
                break;
            }
    }
    AdOverlay& overlay = host().overlay();
    if (shown) overlay.SetController(this);
    if (shown) {
        overlay.SetBanner(true, *id, shown->position, shown->background);
    } else if (overlay.controller() == this) {
        // Only the current controller blanks the strip; otherwise hiding a banner here would wipe
        // one that another controller put up.
        overlay.SetBanner(false, {}, BannerPosition::BottomCenter, Color{0.0f, 0.0f, 0.0f, 0.0f});
    }
}

void TestAdNetwork::OnBannerClick() {
    const std::string id = host().overlay().bannerAdUnitId();
    AdInfo info;
    info.adUnitIdentifier = id;
    info.adFormat = "BANNER";
    info.networkName = kNetworkName;
    Post([this, id, info] { banner.clicked.Invoke(id, info); });
}

void TestAdNetwork::OnDetach() {
    AdOverlay& overlay = host().overlay();
    // Another controller may have taken over the overlay by now, and its ads must stay.
    if (overlay.controller() == this) overlay.Clear();
}

}  // namespace engine
