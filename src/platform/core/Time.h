#pragma once
// Frame time. On screen the frame delta is real time (capped); in headless
// and scripted runs every frame advances a fixed 1/60 s so runs repeat.

namespace engine {

class TimeState {
public:
    /// Length of one physics step in seconds.
    static constexpr double kFixedDeltaTime = 0.02;
    /// Frame delta of the fixed clock in seconds.
    static constexpr double kFixedFrameDelta = 1.0 / 60.0;
    /// Longest frame delta taken from the real clock (a stall does not explode physics).
    static constexpr double kMaxFrameDelta = 0.1;

    /// Uses the fixed clock (true in headless and scripted runs).
    void SetFixedClock(bool fixed) { mFixedClock = fixed; }
    bool fixedClock() const { return mFixedClock; }

    /// Starts a frame: `realDelta` seconds passed on the wall clock (ignored on the fixed clock).
    void BeginFrame(double realDelta);

    float deltaTime() const { return mInFixedStep ? static_cast<float>(kFixedDeltaTime) : static_cast<float>(mDelta); }
    /// This frame's delta before the time scale: what the windows' animations run on.
    float unscaledDeltaTime() const { return static_cast<float>(mUnscaledDelta); }

    /// How fast the game clock runs against the frame clock: 1 normally, 0
    /// while the play is paused (the game time, physics steps, timed routines
    /// and tweens that keep the game clock stand still). Values below 0 count as 0.
    float timeScale() const { return static_cast<float>(mTimeScale); }
    void SetTimeScale(float scale) { mTimeScale = scale > 0.0f ? scale : 0.0f; }
    float fixedDeltaTime() const { return static_cast<float>(kFixedDeltaTime); }
    /// Game time since start-up in seconds (at the current physics step inside FixedUpdate).
    float time() const { return static_cast<float>(mInFixedStep ? mFixedTime : mTime); }
    double timeAsDouble() const { return mTime; }
    /// Seconds since start-up on the frame clock, unscaled (sounds play on in a pause).
    double realtimeAsDouble() const { return mRealtime; }
    /// Time since start-up that no scaling affects (the fixed clock's own in fixed runs).
    float realtimeSinceStartup() const { return static_cast<float>(mRealtime); }
    /// Frames started so far; the first frame is frame 1.
    int frameCount() const { return mFrameCount; }

    /// Target frame rate for on-screen runs; -1 means as fast as the display allows.
    int targetFrameRate() const { return mTargetFrameRate; }
    void SetTargetFrameRate(int fps) { mTargetFrameRate = fps; }

    /// The physics accumulator: returns true while another 0.02 s step is due.
    bool ConsumeFixedStep();
    /// The next physics step falls a whole step after now, wherever the last frames left the
    /// accumulator: what starts here (a level) meets its steps at the same moments in every run.
    void RestartFixedSteps();
    void SetInFixedStep(bool in) { mInFixedStep = in; }

private:
    bool mFixedClock = true;
    bool mInFixedStep = false;
    double mDelta = 0.0;
    double mUnscaledDelta = 0.0;
    double mTimeScale = 1.0;
    double mTime = 0.0;
    double mFixedTime = 0.0;
    double mRealtime = 0.0;
    double mAccumulator = 0.0;
    int mFrameCount = 0;
    int mTargetFrameRate = -1;
};

/// Game code's view of the current engine's time.
class Time {
public:
    static float deltaTime();
    static float fixedDeltaTime();
    static float time();
    static float realtimeSinceStartup();
    static int frameCount();
    /// The current engine's time scale (1 when there is none); see TimeState.
    static float timeScale();
    static void SetTimeScale(float scale);
};

/// The engine's frame-rate setting, as game code sets it.
class Application {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace engine
