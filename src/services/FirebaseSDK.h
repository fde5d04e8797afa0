#pragma once
// Level-progress analytics. The instance starts the analytics SDK's
// dependency check when it is created; until the check reports success every
// event is dropped (not queued), so the event that creates the instance is
// always lost. A failed check is logged once, as an error naming the status,
// and analytics stays off for the rest of the run.

#include <string>

#include "platform/sdk/DependencyStatus.h"

class FirebaseSDK {
public:
    /// The current engine's instance, made on first use (which starts the dependency check) and
    /// destroyed with the engine.
    static FirebaseSDK& Instance();

    /// Sends event `name` with the one string parameter `key` = `value`, once
    /// initialised; otherwise does nothing.
    void LogEvent(const std::string& name, const std::string& key, const std::string& value);
    /// Starts the SDK's dependency check; its result arrives later on the main thread.
    void CheckAndFixDependenciesAsync();

    bool firebaseInitialized = false;
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;

    FirebaseSDK(const FirebaseSDK&) = delete;
    FirebaseSDK& operator=(const FirebaseSDK&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    FirebaseSDK();
    void OnDependenciesChecked(engine::DependencyStatus status);
    void InitializeFirebase();
};
