#include "services/FirebaseSDK.h"

#include <chrono>

#include "platform/core/Debug.h"
#include "platform/sdk/Analytics.h"

using engine::Debug;
using engine::Sdk;

namespace {
FirebaseSDK* gStorage = nullptr;
}  // namespace

FirebaseSDK& FirebaseSDK::Instance() {
    static FirebaseSDK instance;
    gStorage = &instance;
    if (!instance.mCreated) {
        instance.mCreated = true;
        ++instance.mGeneration;
        instance.firebaseInitialized = false;
        instance.dependencyStatus = engine::DependencyStatus::UnavailableOther;
        instance.CheckAndFixDependenciesAsync();
    }
    return instance;
}

void FirebaseSDK::ResetForTests() {
    if (!gStorage) return;
    gStorage->mCreated = false;
    ++gStorage->mGeneration;
}

void FirebaseSDK::CheckAndFixDependenciesAsync() {
    const unsigned generation = mGeneration;
    Sdk::Analytics().CheckAndFixDependencies([this, generation](engine::DependencyStatus status) {
        if (generation == mGeneration) OnDependenciesChecked(status);
    });
}

void FirebaseSDK::OnDependenciesChecked(engine::DependencyStatus status) {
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
    firebaseInitialized = true;
}

void FirebaseSDK::LogEvent(const std::string& name, const std::string& key, const std::string& value) {
    if (!firebaseInitialized) return;
    Sdk::Analytics().LogEvent(name, {{key, value}});
}
