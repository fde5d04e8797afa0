#pragma once
// Haptic feedback with predefined patterns: success (two light taps),
// failure (three heavy buzzes), a hit (one short tick) and a kiss (two soft,
// quick pulses).
//
// On the desktop, SdlHaptics rumbles the first haptic device SDL finds (a
// game controller); the haptic subsystem is started at the first pattern,
// and with no device, or when SDL cannot start it, patterns do nothing.
// In the browser, VibrationHaptics plays them through navigator.vibrate.
// RecordingHaptics records the patterns for tests.

#include <vector>

#include "platform/sdk/Sdk.h"

namespace engine {

enum class HapticPattern { Success, Failure, Hit, Kiss };

/// One rumble of a pattern: its strength 0..1, its length, and the pause before the next.
struct HapticPulse {
    float strength = 0.0f;
    int milliseconds = 0;
    int pauseAfterMs = 0;
};

/// The pulses of a pattern, in order.
const std::vector<HapticPulse>& PulsesOf(HapticPattern pattern);

class HapticsDevice : public SdkService {
public:
    virtual void Play(HapticPattern pattern) = 0;
};

class SdlHaptics final : public HapticsDevice {
public:
    SdlHaptics() = default;
    ~SdlHaptics() override;

    void Play(HapticPattern pattern) override;
    void OnDetach() override { Close(); }

    /// Whether a rumbling device is open (false until the first pattern).
    bool deviceOpen() const { return mDevice != nullptr; }
    /// Whether this object holds SDL's haptic subsystem started.
    bool subsystemStarted() const { return mSubsystem; }

private:
    bool Open();
    void Close();
    void Rumble(const HapticPulse& pulse);

    bool mTried = false;
    bool mSubsystem = false;
    void* mDevice = nullptr;  // SDL_Haptic
};

/// A pattern as a phone's vibration motor takes it (the browser's
/// navigator.vibrate): milliseconds on, off, on, ... (the motor has no
/// strength: a pulse is its length).
std::vector<int> VibrationPattern(HapticPattern pattern);

/// Haptics through a vibration motor: each pattern goes to `vibrate` whole,
/// as VibrationPattern gives it. In the browser build this is the default
/// device, vibrating through navigator.vibrate where the browser has it.
class VibrationHaptics final : public HapticsDevice {
public:
    using Motor = void (*)(const std::vector<int>& pattern);
    explicit VibrationHaptics(Motor motor) : mMotor(motor) {}
    void Play(HapticPattern pattern) override {
        if (mMotor) mMotor(VibrationPattern(pattern));
    }

private:
    Motor mMotor;
};

#ifdef __EMSCRIPTEN__
/// navigator.vibrate(pattern), where the browser has it.
void BrowserVibrate(const std::vector<int>& pattern);
#endif

class RecordingHaptics final : public HapticsDevice {
public:
    void Play(HapticPattern pattern) override { played.push_back(pattern); }
    std::vector<HapticPattern> played;
};

}  // namespace engine
