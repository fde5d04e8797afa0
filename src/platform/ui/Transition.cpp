/*
 * Play applies the state at time 0 and starts the clock, which Advance then moves by each frame's
 * dt. Both go through ApplyAt, which computes values from absolute time rather than from the
 * previous frame, so uneven frames cause no drift. Reaching the end either wraps the clock or
 * stops and calls the completion handler.
 */
#include "platform/ui/Transition.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

float Transition::totalDuration() const {
    float end = 0;
    for (const auto& i : items) end = std::max(end, i.time + i.duration);
    return end;
}

void Transition::Play(std::function<void()> onComplete) {
    if (mPlaying) return;  // the running play goes on
    mPlaying = true;
    mTime = 0;
    mOnComplete = std::move(onComplete);
    ApplyAt(0);
    // A timeline of no length finishes here, so its handler runs before Play returns.
    if (totalDuration() <= 0) Advance(0);
}

// Drops the completion handler uncalled, even when jumping to the end.
void Transition::Stop(bool setToEnd) {
    if (!mPlaying) return;
    if (setToEnd) ApplyAt(totalDuration());
    mPlaying = false;
    mOnComplete = nullptr;
}

void Transition::ApplyAt(float t) {
    if (!owner) return;
    for (const auto& it : items) {
        // Items not yet due leave their target alone. Finished ones are written again each frame,
        // so where two drive the same property, the later in the list wins once started.
        if (t < it.time && !(t == 0 && it.time == 0)) continue;
        GObject* target = it.target.empty() ? owner : owner->GetChild(it.target);
        if (!target) continue;
        float k = it.duration > 0 ? Clamp01((t - it.time) / it.duration) : 1.0f;
        if (t < it.time) k = 0;
        float e = Ease(it.ease, k);
        Vec2 v = it.from + (it.to - it.from) * e;
        switch (it.kind) {
            case Kind::XY:
                target->SetPosition(v.x, v.y);
                break;
            case Kind::Alpha:
                target->SetAlpha(v.x);
                break;
            case Kind::Scale:
                target->SetScale(v.x, v.y);
                break;
            case Kind::Rotation:
                target->SetRotation(v.x);
                break;
            case Kind::Visible:
                // Visibility cannot blend, so it holds `from` until the item's duration has
                // passed, then switches to `to`.
                target->SetVisible(k >= 1.0f ? it.to.x > 0.5f : it.from.x > 0.5f);
                break;
        }
    }
}

void Transition::Advance(float dt) {
    if (!mPlaying) return;
    mTime += dt;
    const float total = totalDuration();
    if (loop && total > 0.0f && mTime + 1e-5f >= total) {
        // Around again, carrying what ran past the end into the next round.
        mTime = std::fmod(mTime, total);
        // With a total of 2, a time of 1.999995 passes the tolerance above but fmod leaves it
        // unchanged; this starts the new round at 0.
        if (mTime + 1e-5f >= total) mTime = 0.0f;
        ApplyAt(mTime);
        return;
    }
    if (mTime + 1e-5f >= total) {
        ApplyAt(total);
        mPlaying = false;
        // Moved out and cleared first, so the handler can call Play again with a new one.
        auto done = std::move(mOnComplete);
        mOnComplete = nullptr;
        if (done) done();
        return;
    }
    ApplyAt(mTime);
}

}  // namespace engine
