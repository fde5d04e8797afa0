#pragma once
// An analytics route through the Android host's main activity. Nothing in the
// game calls it; without Java (the desktop) the calls have no effect.

#include <string>

#include "platform/sdk/JavaBridge.h"

class EventDotSDK {
public:
    static EventDotSDK& Instance();

    /// Makes the host's main activity object (no arguments) unless it is made already.
    void InitSDK();
    /// InitSDK, then calls "FirebaseEvent" with `eventId` and `eventParam1`.
    void LogEvent(const std::string& eventId, const std::string& eventParam1);

    const engine::JavaObjectRef& javaObject() const { return mJo; }

    EventDotSDK(const EventDotSDK&) = delete;
    EventDotSDK& operator=(const EventDotSDK&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    EventDotSDK() = default;
    engine::JavaObjectRef mJo;
};
