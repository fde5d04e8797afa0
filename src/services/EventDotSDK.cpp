/*
 * Creates the Java object lazily; if creation yields nothing, the event is dropped and the next
 * one tries again.
 */
#include "services/EventDotSDK.h"

using engine::Sdk;

void EventDotSDK::InitSDK() {
    if (mJo) return;
    mJo = Sdk::Java().NewObject(Sdk::Settings().androidActivityClass, {});
}

void EventDotSDK::LogEvent(const std::string& eventId, const std::string& eventParam1) {
    InitSDK();
    if (!mJo) return;
    Sdk::Java().Call(mJo, "FirebaseEvent", {eventId, eventParam1});
}
