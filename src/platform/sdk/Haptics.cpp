/*
 * Both ways of playing a pattern start from the same pulse table. SdlHaptics opens its device on
 * the first Play, starts the first pulse at once and posts the rest with delays, while
 * VibrationPattern flattens the table into one list that a motor takes whole. Close ends the SDL
 * route, and pulses still due after it find no device.
 */
#include "platform/sdk/Haptics.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

const std::vector<HapticPulse>& PulsesOf(HapticPattern pattern) {
    static const std::vector<HapticPulse> kSuccess = {{0.45f, 35, 70}, {0.7f, 45, 0}};
    static const std::vector<HapticPulse> kFailure = {{0.9f, 90, 80}, {0.9f, 90, 80}, {1.0f, 140, 0}};
    static const std::vector<HapticPulse> kHit = {{0.35f, 18, 0}};
    static const std::vector<HapticPulse> kKiss = {{0.3f, 25, 60}, {0.5f, 30, 0}};
    switch (pattern) {
        case HapticPattern::Success:
            return kSuccess;
        case HapticPattern::Failure:
            return kFailure;
        case HapticPattern::Hit:
            return kHit;
        case HapticPattern::Kiss:
            return kKiss;
    }
    return kSuccess;
}

// Success gives {35, 70, 45}: the last pause is 0 and is left out. Only a final pulse may have a
// zero pause, since entries alternate between on and off.
std::vector<int> VibrationPattern(HapticPattern pattern) {
    std::vector<int> out;
    for (const HapticPulse& pulse : PulsesOf(pattern)) {
        out.push_back(pulse.milliseconds);
        if (pulse.pauseAfterMs > 0) out.push_back(pulse.pauseAfterMs);
    }
    return out;
}

#ifdef __EMSCRIPTEN__
void BrowserVibrate(const std::vector<int>& pattern) {
    if (pattern.empty()) return;
    // $0 is a byte address and HEAP32 is indexed in 4-byte ints, hence the shift by 2.
    EM_ASM(
        {
            if (!navigator.vibrate) return;
            var ms = [];
            for (var i = 0; i < $1; ++i) ms.push(HEAP32[($0 >> 2) + i]);
            try { navigator.vibrate(ms); } catch (e) { /* a browser that refuses: no vibration */ }
        },
        pattern.data(), static_cast<int>(pattern.size()));
}
#endif

SdlHaptics::~SdlHaptics() { Close(); }

void SdlHaptics::Play(HapticPattern pattern) {
    if (!Open()) return;
    double at = 0.0;
    for (const HapticPulse& pulse : PulsesOf(pattern)) {
        if (at <= 0.0) {
            Rumble(pulse);
        } else {
            PostAfter(at, [this, pulse] { Rumble(pulse); });
        }
        // Failure starts its pulses at 0, 0.17 and 0.34 seconds.
        at += (pulse.milliseconds + pulse.pauseAfterMs) / 1000.0;
    }
}

bool SdlHaptics::Open() {
    if (mTried) return mDevice != nullptr;
    // Set before any attempt, so a failed search is not repeated on every Play.
    mTried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    mSubsystem = true;
    SDL_Haptic* device = nullptr;
    for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
        device = SDL_HapticOpen(i);
        if (device && (SDL_HapticRumbleSupported(device) != SDL_TRUE || SDL_HapticRumbleInit(device) != 0)) {
            SDL_HapticClose(device);
            device = nullptr;
        }
    }
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        mSubsystem = false;
        return false;
    }
    mDevice = device;
    return true;
}

// Clearing both members lets this run twice, from OnDetach and then the destructor.
void SdlHaptics::Close() {
    if (mDevice) SDL_HapticClose(static_cast<SDL_Haptic*>(mDevice));
    mDevice = nullptr;
    if (mSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    mSubsystem = false;
}

void SdlHaptics::Rumble(const HapticPulse& pulse) {
    if (!mDevice) return;
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(mDevice), pulse.strength, static_cast<Uint32>(pulse.milliseconds));
}

}  // namespace engine
