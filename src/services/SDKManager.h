#pragma once
// A second ad service with the same public face as AppLovinSDK. Every
// operation does nothing; nothing in the game calls it.

#include <functional>

class SDKManager {
public:
    static SDKManager& Instance();

    void InitSDK() {}
    void ShowInterstitialAd() {}
    void ShowRewardedAd(std::function<void()> /*sucCallBack*/, std::function<void()> /*defCallBack*/) {}
    void ShowBanner() {}
    void HideBanner() {}

    SDKManager(const SDKManager&) = delete;
    SDKManager& operator=(const SDKManager&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    SDKManager() = default;
};
