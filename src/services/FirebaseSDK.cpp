/*
 * Holds back analytics events until an asynchronous dependency check succeeds. The constructor
 * starts the check, its result goes to OnDependenciesChecked, and only an available status leads
 * on to InitializeFirebase, which raises the flag that LogEvent tests.
 */
#include "services/FirebaseSDK.h"

#include <chrono>

#include "platform/core/Debug.h"
#include "platform/sdk/Analytics.h"

using engine::Debug;
using engine::Sdk;

// The check starts with the instance; the instance lives as long as the SDK
// module that reports to it (both belong to one engine).
FirebaseSDK::FirebaseSDK() { CheckAndFixDependenciesAsync(); }

void FirebaseSDK::CheckAndFixDependenciesAsync() {
    Sdk::Analytics().CheckAndFixDependencies(
        [this](engine::DependencyStatus status) { OnDependenciesChecked(status); });
}

void FirebaseSDK::OnDependenciesChecked(engine::DependencyStatus status) {
    // Stored before the branch, so after a failure the field still tells why events are dropped.
    dependencyStatus = status;
    if (status == engine::DependencyStatus::Available) {
        InitializeFirebase();
    } else {
        Debug::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                        std::string(engine::DependencyStatusName(status)));
    }
}

void FirebaseSDK::InitializeFirebase() {
    engine::AnalyticsSdk& analytics = Sdk::Analytics();
    Debug::Log("Enabling data collection.");
    analytics.SetAnalyticsCollectionEnabled(true);
    Debug::Log("Set user properties.");
    analytics.SetUserProperty(engine::AnalyticsSdk::kUserPropertySignUpMethod, "Google");
    analytics.SetSessionTimeoutDuration(std::chrono::hours(0) + std::chrono::minutes(30) + std::chrono::seconds(0));
    // Raised last, so LogEvent lets nothing through before collection, the user property and the
    // 30-minute session timeout are set.
    firebaseInitialized = true;
}

void FirebaseSDK::LogEvent(const std::string& name, const std::string& key, const std::string& value) {
    if (!firebaseInitialized) return;
    Sdk::Analytics().LogEvent(name, {{key, value}});
}
