/*
 * Relays analytics events to a Java activity object made when the component wakes. Each event
 * method packs its arguments in the order received and names a Java method of the same name. All
 * of them go through CallJava, the one place that checks for the object, so an event without one
 * is dropped silently.
 */
#include "services/UmengSDK.h"

#include "platform/core/GameObject.h"

using engine::Sdk;

UmengSDK* UmengSDK::Instance = nullptr;

void UmengSDK::Awake() {
    Instance = this;
    engine::DontDestroyOnLoad(&gameObject());
    // Creation is tried only here, so if it yields nothing, events stay dropped until Awake runs
    // again.
    mJo = Sdk::Java().NewObject(Sdk::Settings().androidActivityClass, {});
}

void UmengSDK::OnDestroy() {
    // Nobody may reach a destroyed instance.
    if (Instance == this) Instance = nullptr;
}

void UmengSDK::CallJava(const char* method, engine::JavaArgs args) {
    if (!mJo) return;
    Sdk::Java().Call(mJo, method, args);
}

void UmengSDK::EventObject(const std::string& eventId) { CallJava("EventObject", {eventId}); }

void UmengSDK::EventObjectStr(const std::string& eventId, const std::string& eventName) {
    CallJava("EventObjectStr", {eventId, eventName});
}

void UmengSDK::EventObjectPair(const std::string& eventId, const std::string& eventName, const engine::JavaArg& level) {
    CallJava("EventObjectPair", {eventId, eventName, level});
}

void UmengSDK::EventObjectPairCount(const std::string& eventId, const std::string& eventName, int level) {
    CallJava("EventObjectPairCount", {eventId, eventName, level});
}

void UmengSDK::FirebaseEventObjectStr(const std::string& eventId, const std::string& eventName) {
    CallJava("FirebaseEventObjectStr", {eventId, eventName});
}

void UmengSDK::FirebaseEventObjectPair(const std::string& eventId, const std::string& eventName, int level) {
    CallJava("FirebaseEventObjectPair", {eventId, eventName, level});
}
