#pragma once
// The platform edge toward the phone's SDKs: ad mediation, analytics, the
// Java bridge to the Android host and haptics. Each is an interface with a
// desktop implementation (the default) and a test double.
//
// One SdkModule per engine holds the current implementation of each, their
// settings, the recorder the automation `state` line reads, the ad overlay's
// model, and the queue through which every SDK event reaches the game: an
// event is always delivered on the main thread, from the module's per-frame
// hook, on a frame after the one in which it was raised, never inside the
// call that caused it.
//
// Game code reaches the current engine's module through the Sdk facade:
//     engine::Sdk::Ads().LoadInterstitial(id);
// Tests install doubles:
//     auto& ads = engine::Sdk::Module().SetAds(std::make_unique<engine::ScriptedAdSdk>());

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/SdkRecorder.h"
#include "platform/sdk/SdkSettings.h"

namespace engine {

class SdkModule;
class AdMediationSdk;
class AnalyticsSdk;
class JavaBridge;
class HapticsDevice;

/// Base of every SDK implementation: a way to deliver work later on the main thread.
class SdkService {
public:
    SdkService() = default;
    SdkService(const SdkService&) = delete;
    SdkService& operator=(const SdkService&) = delete;
    virtual ~SdkService() = default;

    /// Once per frame, from the module's update, before queued events are delivered.
    virtual void Tick(double /*deltaSeconds*/) {}
    /// Right before the module lets go of this service (replaced, or the engine ends).
    virtual void OnDetach() {}

protected:
    /// Runs `fn` on the main thread at a later frame (never inside the current call).
    void Post(std::function<void()> fn);
    /// Runs `fn` once `seconds` of game time have passed (and at a later frame).
    void PostAfter(double seconds, std::function<void()> fn);
    /// The module this service belongs to (valid once installed).
    SdkModule& host() const { return *mHost; }
    bool attached() const { return mHost != nullptr; }
    /// Game time in seconds on the module's engine.
    double Now() const;

private:
    friend class SdkModule;
    SdkModule* mHost = nullptr;
};

class SdkModule final : public EngineModule {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::Sdk;
    /// Reads the settings from the environment and the engine's save folder.
    /// Null `engine`: a module outside any engine, whose queue never runs.
    explicit SdkModule(Engine* engine);
    ~SdkModule() override;

    /// Adds the module to `engine` (once; booting does it).
    static SdkModule& Install(Engine& engine);
    /// The module of `engine`, which must have one (a booted engine does).
    static SdkModule& Of(Engine& engine);
    /// The module of the current engine; a module of no engine, whose queue
    /// never runs, when there is no engine or it has no module.
    static SdkModule& Current();

    SdkSettings& settings() { return mSettings; }
    /// The engine's save folder (empty without one).
    const std::filesystem::path& saveDir() const { return mSaveDir; }
    SdkRecorder& recorder() { return mRecorder; }
    AdOverlay& overlay() { return mOverlay; }

    // ---- the current implementations (the desktop ones unless replaced) ----
    AdMediationSdk& ads();
    AnalyticsSdk& analytics();
    JavaBridge& java();
    HapticsDevice& haptics();

    /// Replaces an implementation; the old one's pending events are dropped.
    template <class T>
    T& SetAds(std::unique_ptr<T> ads) {
        T& ref = *ads;
        Replace(mAds, std::move(ads));
        return ref;
    }
    template <class T>
    T& SetAnalytics(std::unique_ptr<T> analytics) {
        T& ref = *analytics;
        Replace(mAnalytics, std::move(analytics));
        return ref;
    }
    template <class T>
    T& SetJava(std::unique_ptr<T> java) {
        T& ref = *java;
        Replace(mJava, std::move(java));
        return ref;
    }
    template <class T>
    T& SetHaptics(std::unique_ptr<T> haptics) {
        T& ref = *haptics;
        Replace(mHaptics, std::move(haptics));
        return ref;
    }

    // ---- the main-thread queue ---------------------------------------------
    /// Runs `fn` at the first update of a later frame. `owner` tags the entry
    /// so that it can be dropped when its owner goes away.
    void Post(const void* owner, std::function<void()> fn);
    /// Runs `fn` at the first update, on a later frame, at which `seconds` of game time have passed.
    void PostAfter(const void* owner, double seconds, std::function<void()> fn);
    /// Drops every pending entry of `owner`.
    void Purge(const void* owner);
    std::size_t pendingCount() const { return mQueue.size(); }

    /// Game time in seconds and the frame number of the module's engine (0 without one).
    double Now() const;
    int Frame() const;

    void OnUpdate() override;

private:
    struct Entry {
        std::uint64_t seq = 0;
        const void* owner = nullptr;
        int postedFrame = 0;
        double due = 0.0;
        std::function<void()> fn;
    };

    template <class T, class U>
    void Replace(std::unique_ptr<T>& slot, std::unique_ptr<U> next) {
        std::unique_ptr<T> old = std::move(slot);
        if (old) Release(*old);
        slot = std::move(next);
        if (slot) slot->mHost = this;
    }
    void Release(SdkService& service);
    void ReleaseAll();

    Engine* mEngine;
    std::filesystem::path mSaveDir;
    SdkSettings mSettings;
    SdkRecorder mRecorder;
    AdOverlay mOverlay;
    std::vector<Entry> mQueue;
    std::uint64_t mNextSeq = 1;
    // Services last: they go first and may still reach the queue and the overlay while going.
    std::unique_ptr<AdMediationSdk> mAds;
    std::unique_ptr<AnalyticsSdk> mAnalytics;
    std::unique_ptr<JavaBridge> mJava;
    std::unique_ptr<HapticsDevice> mHaptics;
};

/// Game code's entry to the current engine's SDKs.
class Sdk {
public:
    static SdkModule& Module() { return SdkModule::Current(); }
    static AdMediationSdk& Ads() { return Module().ads(); }
    static AnalyticsSdk& Analytics() { return Module().analytics(); }
    static JavaBridge& Java() { return Module().java(); }
    static HapticsDevice& Haptics() { return Module().haptics(); }
    static SdkRecorder& Recorder() { return Module().recorder(); }
    static const SdkSettings& Settings() { return Module().settings(); }
    static AdOverlay& Overlay() { return Module().overlay(); }
};

}  // namespace engine
