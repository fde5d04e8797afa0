#pragma once
// Plain values the ad-mediation SDK hands out with its events.

#include <string>

namespace engine {

/// Where a banner sits on the screen.
enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

/// What the SDK reports when it has initialised.
struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
};

/// The ad an event is about.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED", "BANNER"
    std::string networkName;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0.0;
};

/// Why a load or a display failed.
struct AdErrorInfo {
    int code = 0;
    std::string message;
};

/// Error codes the desktop network and the doubles use.
namespace AdErrorCode {
inline constexpr int NoFill = 204;
inline constexpr int NoNetwork = -1009;
inline constexpr int NotInitialized = -5;
inline constexpr int AdNotReady = -24;
inline constexpr int FullscreenAdAlreadyShowing = -23;
}  // namespace AdErrorCode

/// What a rewarded ad grants.
struct AdReward {
    std::string label;
    int amount = 0;
};

}  // namespace engine
