#pragma once
// The second route to ads: an ad-bridge class of the Android host, driven
// through the Java bridge, which reports a rewarded ad's outcome back through
// the host's two calls into the game scene (RewardSucCallBack and
// RewardDefCallBack, forwarded here by the scene entry).
//
// The bridge class's name is the setting androidAdBridgeClass. Before
// InitSDK there is no Java object and the outgoing operations do nothing; on
// the desktop there is no Java at all, so they never do anything there.

#include <functional>

#include "platform/sdk/JavaBridge.h"

class AppLovinAndroidSDK {
public:
    static AppLovinAndroidSDK& Instance();

    /// Makes a new object of the host's ad-bridge class (no arguments) and keeps it.
    void InitSDK();
    void ShowInterstitialAd();
    /// Asks the host for a rewarded ad, then keeps both callbacks until the next call.
    void ShowRewardedAd(std::function<void()> sucCallBack, std::function<void()> defCallBack);
    void ShowBanner();
    void HideBanner();
    void ShowNativeAd();
    void HideNativeAd();

    /// The host reports a granted reward: runs SucCallBack if one is kept.
    void RewardSucCallBack();
    /// The host reports a rewarded ad without reward: runs DefCallBack if one is kept.
    void RewardDefCallBack();

    std::function<void()> SucCallBack;
    std::function<void()> DefCallBack;

    /// The host's ad-bridge object (null before InitSDK and without Java).
    const engine::JavaObjectRef& javaObject() const { return mJo; }

    AppLovinAndroidSDK(const AppLovinAndroidSDK&) = delete;
    AppLovinAndroidSDK& operator=(const AppLovinAndroidSDK&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    AppLovinAndroidSDK() = default;
    /// Records `operation` for the `state` line and calls the Java `method` on the bridge object.
    void CallJava(const char* operation, const char* method);
    static void RunCallback(const std::function<void()>& callback);

    engine::JavaObjectRef mJo;
};
