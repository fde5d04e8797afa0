#pragma once
// The ad-mediation SDK as the game sees it: initialisation, interstitial and
// rewarded ads (load, is-ready, show) and a banner (create, extra parameter,
// background colour, show, hide), each with its events.
//
// Every event is raised through the SDK module's queue: handlers run on the
// main thread, at a later frame, never inside the call that caused them.
//
//     auto& ads = engine::Sdk::Ads();
//     ads.interstitial.loaded.Subscribe([](const std::string& unit, const engine::AdInfo&) { ... });
//     ads.LoadInterstitial(unit);

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/Sdk.h"

namespace engine {

/// A list of handlers an SDK calls when something happens. Handlers may
/// subscribe and unsubscribe while it runs; a handler added during a run
/// waits for the next one.
template <class... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// Adds a handler; the number returned removes it again.
    int Subscribe(Handler handler) {
        mHandlers.push_back({mNextId, std::move(handler)});
        return mNextId++;
    }
    void Unsubscribe(int id) {
        mHandlers.erase(
            std::remove_if(mHandlers.begin(), mHandlers.end(), [id](const auto& h) { return h.first == id; }),
            mHandlers.end());
    }
    void Clear() { mHandlers.clear(); }
    std::size_t count() const { return mHandlers.size(); }

    /// Calls every handler, in the order they subscribed.
    void Invoke(Args... args) const {
        const auto handlers = mHandlers;  // a handler may change the list
        for (const auto& [id, fn] : handlers) {
            const bool stillThere =
                std::any_of(mHandlers.begin(), mHandlers.end(), [id = id](const auto& h) { return h.first == id; });
            if (stillThere && fn) fn(args...);
        }
    }

private:
    std::vector<std::pair<int, Handler>> mHandlers;
    int mNextId = 1;
};

class AdMediationSdk : public SdkService {
public:
    using AdEvent = SdkEvent<const std::string&, const AdInfo&>;
    using AdErrorEvent = SdkEvent<const std::string&, const AdErrorInfo&>;
    using AdDisplayErrorEvent = SdkEvent<const std::string&, const AdErrorInfo&, const AdInfo&>;
    using AdRewardEvent = SdkEvent<const std::string&, const AdReward&, const AdInfo&>;

    struct InterstitialEvents {
        AdEvent loaded;
        AdErrorEvent loadFailed;
        AdEvent displayed;
        AdEvent clicked;
        AdEvent hidden;
        AdDisplayErrorEvent displayFailed;
    };
    struct RewardedEvents {
        AdEvent loaded;
        AdErrorEvent loadFailed;
        AdEvent displayed;
        AdEvent clicked;
        AdEvent revenuePaid;
        AdEvent hidden;
        AdDisplayErrorEvent displayFailed;
        AdRewardEvent rewardReceived;
    };
    struct BannerEvents {
        AdEvent loaded;
        AdErrorEvent loadFailed;
        AdEvent clicked;
        AdEvent revenuePaid;
        AdEvent expanded;
        AdEvent collapsed;
    };

    /// Raised once the SDK has initialised.
    SdkEvent<const SdkConfiguration&> initialized;
    InterstitialEvents interstitial;
    RewardedEvents rewarded;
    BannerEvents banner;

    // ---- start-up ------------------------------------------------------------
    virtual void SetSdkKey(std::string_view key) = 0;
    /// Initialises the SDK (no ad-unit list); `initialized` follows.
    virtual void InitializeSdk() = 0;

    // ---- interstitial --------------------------------------------------------
    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
    virtual void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {},
                                  std::string_view customData = {}) = 0;

    // ---- rewarded ------------------------------------------------------------
    virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
    virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
    virtual void ShowRewardedAd(std::string_view adUnitId, std::string_view placement = {},
                                std::string_view customData = {}) = 0;

    // ---- banner ----------------------------------------------------------------
    /// Creates (and starts loading) a banner; it stays hidden until shown.
    virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
    virtual void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key, std::string_view value) = 0;
    virtual void SetBannerBackgroundColor(std::string_view adUnitId, Color color) = 0;
    virtual void ShowBanner(std::string_view adUnitId) = 0;
    virtual void HideBanner(std::string_view adUnitId) = 0;
};

}  // namespace engine
