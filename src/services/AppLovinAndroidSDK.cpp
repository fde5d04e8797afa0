/*
 * Forwards ad requests to the host's Java bridge object and runs the stored callbacks when the
 * host reports a rewarded ad's outcome. InitSDK has to come first, as the other requests go
 * through the object it makes.
 */
#include "services/AppLovinAndroidSDK.h"

#include <string>

using engine::Sdk;

void AppLovinAndroidSDK::RunCallback(const std::function<void()>& callback) {
    // A copy: the callback may ask for another rewarded ad while it runs.
    if (!callback) return;
    std::function<void()> run = callback;
    run();
}

void AppLovinAndroidSDK::CallJava(const char* operation, const char* method) {
    // Recorded before the null check, so requests show up even where there is no Java object.
    Sdk::Recorder().RecordAd(std::string("Android.") + operation);
    if (!mJo) return;
    Sdk::Java().Call(mJo, method, {});
}

void AppLovinAndroidSDK::InitSDK() {
    Sdk::Recorder().RecordAd("Android.InitSDK");
    mJo = Sdk::Java().NewObject(Sdk::Settings().androidAdBridgeClass, {});
}

// The first name is for the record, the second is the Java method, whose case matters.
void AppLovinAndroidSDK::ShowInterstitialAd() { CallJava("ShowInterstitialAd", "showInterstitialAd"); }

void AppLovinAndroidSDK::ShowRewardedAd(std::function<void()> sucCallBack, std::function<void()> defCallBack) {
    CallJava("ShowRewardedAd", "ShowRewardedAd");
    SucCallBack = std::move(sucCallBack);
    DefCallBack = std::move(defCallBack);
}

void AppLovinAndroidSDK::ShowBanner() { CallJava("ShowBanner", "ShowBanner"); }
void AppLovinAndroidSDK::HideBanner() { CallJava("HideBanner", "HideBanner"); }
void AppLovinAndroidSDK::ShowNativeAd() { CallJava("ShowNativeAd", "ShowNativeAd"); }
void AppLovinAndroidSDK::HideNativeAd() { CallJava("HideNativeAd", "HideNativeAd"); }

// The callback stays stored after running, until the next ShowRewardedAd replaces it.
void AppLovinAndroidSDK::RewardSucCallBack() { RunCallback(SucCallBack); }
void AppLovinAndroidSDK::RewardDefCallBack() { RunCallback(DefCallBack); }
