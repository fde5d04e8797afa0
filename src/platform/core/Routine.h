#pragma once
// Timed routines: C++20 coroutines that run in steps with waits.
//
//   Routine Blink(Behaviour& self) {
//       co_await WaitForSeconds{0.5f};
//       ...
//       co_await NextFrame{};
//   }
//   StartCoroutine(Blink(*this));
//
// A started routine runs at once up to its first wait, then resumes after the
// frame's updates once its wait is over. It stops (its frame is destroyed)
// when its behaviour is destroyed or its object becomes inactive, or on
// StopAllCoroutines. Waits are measured on the game clock.

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace engine {

class Behaviour;

class Routine {
public:
    struct promise_type {
        double resumeAt = 0.0;  // game time (seconds) at which the routine may resume
        int resumeFrame = 0;    // frame from which it may resume
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : mHandle(h) {}
    Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            mHandle = std::exchange(o.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(mHandle); }
    bool done() const { return !mHandle || mHandle.done(); }
    /// Resumes the routine when its wait is over; returns false once it has finished.
    bool Tick(double now, int frame);

private:
    void Reset() {
        if (mHandle) mHandle.destroy();
        mHandle = {};
    }
    HandleType mHandle;
};

/// Waits this many seconds of game time (at least until the next frame).
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept;
    void await_resume() const noexcept {}
};

/// Runs the routines of one engine.
class RoutineScheduler {
public:
    void Start(Behaviour& owner, Routine&& routine);
    void StopAll(const Behaviour& owner);
    /// Resumes every routine whose wait is over (called after the frame's updates).
    void Tick(double now, int frame);
    void Clear() { mEntries.clear(); }
    std::size_t count() const { return mEntries.size(); }

private:
    struct Entry {
        Handle<Behaviour> owner;
        const Behaviour* ownerKey = nullptr;
        std::unique_ptr<Routine> routine;
        bool stopped = false;
    };
    bool OwnerRunning(const Entry& e) const;
    void EraseStopped();
    std::vector<Entry> mEntries;
    bool mTicking = false;
};

}  // namespace engine
