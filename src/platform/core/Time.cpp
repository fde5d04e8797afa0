/*
 * Advances the frame, game and physics clocks, and lets game code reach the current engine's clock
 * through static calls that fall back to fixed values when there is no engine.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

// On the real clock at scale 0.5, a 0.25 s stall is capped to 0.1 s and gives 0.05 s of game time,
// while mRealtime still gains the full 0.25 s.
void TimeState::BeginFrame(double realDelta) {
    mUnscaledDelta = mFixedClock ? kFixedFrameDelta : std::clamp(realDelta, 0.0, kMaxFrameDelta);
    mDelta = mUnscaledDelta * mTimeScale;
    mTime += mDelta;
    mRealtime += mFixedClock ? kFixedFrameDelta : std::max(realDelta, 0.0);
    mAccumulator += mDelta;
    ++mFrameCount;
}

bool TimeState::ConsumeFixedStep() {
    // The tolerance keeps 0.02 s steps from slipping on accumulated rounding.
    if (mAccumulator + 1e-9 < kFixedDeltaTime) return false;
    // Takes off one step and keeps the remainder: 0.05 s gives two steps and leaves 0.01 s for
    // later frames.
    mAccumulator -= kFixedDeltaTime;
    mFixedTime += kFixedDeltaTime;
    return true;
}

void TimeState::RestartFixedSteps() {
    mAccumulator = 0.0;
    mFixedTime = mTime;
}

static TimeState* CurrentTime() {
    Engine* e = Engine::Current();
    return e ? &e->GetTime() : nullptr;
}

float Time::deltaTime() { return CurrentTime() ? CurrentTime()->deltaTime() : 0.0f; }
float Time::fixedDeltaTime() { return static_cast<float>(TimeState::kFixedDeltaTime); }
float Time::time() { return CurrentTime() ? CurrentTime()->time() : 0.0f; }
float Time::realtimeSinceStartup() { return CurrentTime() ? CurrentTime()->realtimeSinceStartup() : 0.0f; }
int Time::frameCount() { return CurrentTime() ? CurrentTime()->frameCount() : 0; }
float Time::timeScale() { return CurrentTime() ? CurrentTime()->timeScale() : 1.0f; }
void Time::SetTimeScale(float scale) {
    if (TimeState* t = CurrentTime()) t->SetTimeScale(scale);
}

int Application::targetFrameRate() { return CurrentTime() ? CurrentTime()->targetFrameRate() : -1; }
void Application::SetTargetFrameRate(int fps) {
    if (TimeState* t = CurrentTime()) t->SetTargetFrameRate(fps);
}

}  // namespace engine
