#pragma once
// The desktop ad-mediation SDK: a local test-ad network serving house ads for
// this game, so a player and a developer see every ad the game asks for.
//
// - A load completes after `testAdLatency` seconds of game time. It fails
//   with "no fill" at the rate `testAdFailureRate`, drawn from the network's
//   own seeded random source (runs repeat; the game's random source is left
//   alone), and always, as an unreachable network would, when `testAds` is
//   off. A load while the same ad is loading or on screen is ignored; a load
//   of an ad already loaded reports it loaded again.
// - Showing an interstitial puts a full-screen "Advertisement" on the overlay
//   (AdOverlay); its close button appears after two seconds; displayed is
//   raised at once, hidden when the player closes it.
// - A rewarded ad shows the same with a countdown of `testRewardedSeconds`;
//   reward-received is raised when it ends, hidden on close (closing before
//   the end forfeits the reward).
// - A banner is created hidden and loads like the others (retrying every ten
//   seconds after a failure); while shown and loaded it is a strip at its
//   position on the overlay.
// - Showing an ad that is not ready, or while another is on screen, raises
//   display-failed.
// - Loads before InitializeSdk fail ("not initialised").

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "platform/sdk/AdMediation.h"

namespace engine {

class TestAdNetwork final : public AdMediationSdk, private AdOverlayController {
public:
    static constexpr const char* kNetworkName = "Cupid House Ads";
    /// Seconds between a failed banner load and the next try.
    static constexpr double kBannerRetry = 10.0;

    TestAdNetwork() = default;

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

    void Tick(double deltaSeconds) override;
    void OnDetach() override;

    bool isInitialized() const { return mInitialized; }
    /// A banner's extra parameter ("" when unset).
    std::string bannerExtraParameter(std::string_view adUnitId, std::string_view key) const;

private:
    enum class Format { Interstitial, Rewarded };
    enum class Slot { Idle, Loading, Ready, Showing };
    struct Banner {
        bool created = false;
        bool loading = false;
        bool loaded = false;
        bool shown = false;
        BannerPosition position = BannerPosition::BottomCenter;
        Color background{0.0f, 0.0f, 0.0f, 0.0f};
        std::map<std::string, std::string, std::less<>> extras;
    };
    using Units = std::map<std::string, Slot, std::less<>>;

    Units& UnitsOf(Format format) { return format == Format::Interstitial ? mInterstitials : mRewarded; }
    const Units& UnitsOf(Format format) const { return format == Format::Interstitial ? mInterstitials : mRewarded; }
    bool IsReady(Format format, std::string_view adUnitId) const;
    void Load(Format format, std::string_view adUnitId);
    void FinishLoad(Format format, const std::string& adUnitId);
    void Show(Format format, std::string_view adUnitId, std::string_view placement);
    void RaiseLoadFailed(Format format, const std::string& adUnitId, const AdErrorInfo& error);
    /// None when the load fills; otherwise why it failed.
    std::optional<AdErrorInfo> DrawLoadOutcome();
    AdInfo InfoFor(Format format, const std::string& adUnitId, std::string_view placement = {});
    void LoadBanner(const std::string& adUnitId);
    void FinishBannerLoad(const std::string& adUnitId);
    void RefreshBanner();

    void OnOverlayClose() override;
    void OnOverlayClick() override;
    void OnBannerClick() override;

    Units mInterstitials;
    Units mRewarded;
    std::map<std::string, Banner, std::less<>> mBanners;
    std::string mLastShownBanner;
    bool mKeySet = false;
    bool mInitStarted = false;
    bool mInitialized = false;
    bool mShowing = false;
    Format mShowingFormat = Format::Interstitial;
    std::string mShowingUnit;
    AdInfo mShowingInfo;
    unsigned mCreatives = 0;
    std::mt19937 mRandom{0x5eed};
};

}  // namespace engine
