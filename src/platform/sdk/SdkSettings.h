#pragma once
// Settings of the platform edge: the ad SDK's key and ad units, the desktop
// test-ad network, the desktop analytics check, and the Android host's class
// names.
//
// Nothing secret is built in. Each value comes from an environment variable
// or, when that is unset or empty, from <save folder>/sdk.json:
//
//   {
//     "sdkKey": "...",                 CUPID_SDK_KEY
//     "interstitialAdUnitId": "...",   CUPID_INTERSTITIAL_AD_UNIT
//     "rewardedAdUnitId": "...",       CUPID_REWARDED_AD_UNIT
//     "bannerAdUnitId": "...",         CUPID_BANNER_AD_UNIT
//     "testAds": true,                 CUPID_TEST_ADS (on/off, true/false, 1/0)
//     "testAdFailureRate": 0.0,        CUPID_TEST_AD_FAILURE_RATE (0..1)
//     "testAdLatency": 0.5,            CUPID_TEST_AD_LATENCY (seconds)
//     "testRewardedSeconds": 5,        CUPID_TEST_REWARDED_SECONDS
//     "firstInterstitialLevel": 1,     CUPID_FIRST_INTERSTITIAL_LEVEL
//     "analyticsStatus": "Available",  CUPID_ANALYTICS_STATUS (a status name or number)
//     "androidAdBridgeClass": "...",   CUPID_ANDROID_AD_BRIDGE_CLASS
//     "androidActivityClass": "..."    CUPID_ANDROID_ACTIVITY_CLASS
//   }
//
// The key and the ad units are never written to the log: problems are
// reported by the setting's name only, and a summary says "set" or "missing".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/sdk/DependencyStatus.h"

namespace engine {

struct SdkSettings {
    static constexpr const char* kFileName = "sdk.json";

    /// The ad-mediation SDK key (86 letters, digits or underscores).
    std::string sdkKey;
    /// Ad-unit identifiers (16 lower-case hexadecimal digits each).
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;

    /// The desktop test-ad network serves ads; off, every load fails as with no network.
    bool testAds = true;
    /// Share of test-ad loads that fail with "no fill" (0: every load fills).
    double testAdFailureRate = 0.0;
    /// Game-clock seconds a test-ad load takes.
    double testAdLatency = 0.5;
    /// Length of a rewarded test ad's countdown in seconds.
    double testRewardedSeconds = 5.0;

    /// The level whose success window is the first to ask for an
    /// interstitial when the player leaves it (1: from the first level on).
    /// A number that is not whole counts as the whole number below it.
    double firstInterstitialLevel = 1.0;

    /// What the desktop analytics SDK's dependency check reports.
    DependencyStatus analyticsStatus = DependencyStatus::Available;

    /// Fully qualified Java class names in the Android host.
    std::string androidAdBridgeClass = "com.cupidarcher.game.AppLovinSDK";
    std::string androidActivityClass = "com.cupidarcher.game.MainActivity";

    /// Reads an environment variable; none when unset.
    using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
    /// The process environment.
    static std::optional<std::string> ProcessEnv(const char* name);

    /// Reads the settings from `env` and `<saveDir>/sdk.json` (environment
    /// first). Problems write one log line each, naming the setting, never its
    /// value; a file that is not a JSON object is ignored as a whole.
    static SdkSettings Load(const std::filesystem::path& saveDir, const EnvLookup& env = ProcessEnv);

    /// A log-safe line: which of the key and ad units are set or missing.
    std::string Describe() const;
};

/// True for a well-formed SDK key (86 letters, digits or underscores).
bool IsWellFormedSdkKey(const std::string& key);
/// True for a well-formed ad-unit identifier (16 lower-case hexadecimal digits).
bool IsWellFormedAdUnitId(const std::string& id);

}  // namespace engine
