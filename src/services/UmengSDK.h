#pragma once
// An analytics route through the Android host: each operation calls the
// host's main activity object through the Java bridge. The component
// registers itself as Instance when it wakes and keeps its object alive
// across scene loads. Nothing in the game calls it; without Java (the
// desktop) the calls have no effect.

#include <string>

#include "platform/core/Component.h"
#include "platform/sdk/JavaBridge.h"

class UmengSDK : public engine::Behaviour {
public:
    /// The awake instance, or null (cleared again when that instance is destroyed).
    static UmengSDK* Instance;

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

    void EventObject(const std::string& eventId);
    void EventObjectStr(const std::string& eventId, const std::string& eventName);
    /// `level` is passed on unchanged, a text or an int.
    void EventObjectPair(const std::string& eventId, const std::string& eventName, const engine::JavaArg& level);
    void EventObjectPairCount(const std::string& eventId, const std::string& eventName, int level);
    void FirebaseEventObjectStr(const std::string& eventId, const std::string& eventName);
    void FirebaseEventObjectPair(const std::string& eventId, const std::string& eventName, int level);
    /// The host's entry point; does nothing.
    void AndroidCallBack() {}

    const engine::JavaObjectRef& javaObject() const { return mJo; }

private:
    void CallJava(const char* method, engine::JavaArgs args);
    engine::JavaObjectRef mJo;
};
