#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

bool Routine::Tick(double now, int frame) {
    if (!mHandle || mHandle.done()) return false;
    auto& p = mHandle.promise();
    // A small tolerance keeps waits like 0.5 s from slipping a frame on float sums.
    if (frame < p.resumeFrame || now + 1e-6 < p.resumeAt) return true;
    mHandle.resume();
    return !mHandle.done();
}

static void CurrentClock(double& now, int& frame) {
    now = 0.0;
    frame = 0;
    if (Engine* e = Engine::Current()) {
        now = e->GetTime().timeAsDouble();
        frame = e->GetTime().frameCount();
    }
}

void WaitForSeconds::await_suspend(Routine::HandleType h) const noexcept {
    double now;
    int frame;
    CurrentClock(now, frame);
    h.promise().resumeAt = now + static_cast<double>(seconds);
    h.promise().resumeFrame = frame + 1;
}

void NextFrame::await_suspend(Routine::HandleType h) const noexcept {
    double now;
    int frame;
    CurrentClock(now, frame);
    h.promise().resumeAt = now;
    h.promise().resumeFrame = frame + 1;
}

bool RoutineScheduler::OwnerRunning(const Entry& e) const {
    const Behaviour* b = e.owner.Get();
    return b && !e.stopped && b->gameObject().activeInHierarchy() && !b->gameObject().destroyPending();
}

void RoutineScheduler::Start(Behaviour& owner, Routine&& routine) {
    if (!routine.valid()) return;
    Entry e;
    e.owner = Handle<Behaviour>(&owner);
    e.ownerKey = &owner;
    e.routine = std::make_unique<Routine>(std::move(routine));
    Routine* r = e.routine.get();
    mEntries.push_back(std::move(e));
    // Run at once up to the first wait, as a started routine does. While it
    // runs, nothing is erased (it may stop routines, its own included).
    double now;
    int frame;
    CurrentClock(now, frame);
    const bool outer = !mTicking;
    mTicking = true;
    bool alive = r->Tick(now, frame);
    if (!alive)
        for (auto& en : mEntries)
            if (en.routine.get() == r) en.stopped = true;
    if (outer) {
        mTicking = false;
        EraseStopped();
    }
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    for (auto& e : mEntries)
        if (e.ownerKey == &owner) e.stopped = true;
    if (!mTicking) EraseStopped();
}

void RoutineScheduler::EraseStopped() {
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.stopped; }),
                   mEntries.end());
}

void RoutineScheduler::Tick(double now, int frame) {
    const bool outer = !mTicking;
    mTicking = true;
    const std::size_t n = mEntries.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (mEntries[i].stopped) continue;
        if (!OwnerRunning(mEntries[i])) {
            mEntries[i].stopped = true;
            continue;
        }
        // The routine may start routines (appending to mEntries): keep a raw pointer, not a reference.
        Routine* r = mEntries[i].routine.get();
        if (!r->Tick(now, frame)) mEntries[i].stopped = true;
    }
    if (outer) {
        mTicking = false;
        EraseStopped();
    }
}

}  // namespace engine
