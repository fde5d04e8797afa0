/*
 * Holds one implementation of each phone service and delivers their events on later frames through
 * a single queue. The accessors build a default service on first use, and Replace gives it the
 * module as host, which is what lets its Post calls reach the queue. OnUpdate ticks the services
 * present, then runs the entries that are due, in time order. Releasing a service detaches it,
 * drops its entries and cuts its link to the module.
 */
#include "platform/sdk/Sdk.h"

#include <algorithm>
#include <utility>

#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/JavaBridge.h"
#include "platform/sdk/TestAdNetwork.h"

namespace engine {

namespace {
// Sums of 1/60 s land a hair off whole seconds; a timer this close to its time is due.
constexpr double kDueSlack = 1e-6;
}  // namespace

// ---- SdkService ------------------------------------------------------------------

void SdkService::Post(std::function<void()> fn) {
    // Without a host, before installation or after release, the work is dropped, not kept for
    // later.
    if (mHost) mHost->Post(this, std::move(fn));
}

void SdkService::PostAfter(double seconds, std::function<void()> fn) {
    if (mHost) mHost->PostAfter(this, seconds, std::move(fn));
}

double SdkService::Now() const { return mHost ? mHost->Now() : 0.0; }

// ---- SdkModule -------------------------------------------------------------------

SdkModule::SdkModule(Engine* engine) : mEngine(engine) {
    // Must come before the load, which looks for the settings file in this folder.
    if (engine) mSaveDir = engine->config().saveDir;
    mSettings = SdkSettings::Load(mSaveDir);
}

SdkModule::~SdkModule() {
    // The presenter may already be gone with its UI; it hears nothing more.
    mOverlay.SetPresenter(nullptr);
    ReleaseAll();
}

SdkModule& SdkModule::Install(Engine& engine) {
    if (auto* m = engine.GetModule<SdkModule>()) return *m;
    return engine.Install(std::make_unique<SdkModule>(&engine));
}

SdkModule& SdkModule::Of(Engine& engine) { return RequireModule<SdkModule>(engine, "SdkModule"); }

SdkModule& SdkModule::Current() {
    if (Engine* e = Engine::Current())
        if (SdkModule* m = e->GetModule<SdkModule>()) return *m;
    // Frame() stays 0 without an engine, so an entry posted here has postedFrame 0 and the test 0
    // < 0 in OnUpdate fails.
    static SdkModule orphan(nullptr);
    return orphan;
}

AdMediationSdk& SdkModule::ads() {
    if (!mAds) Replace(mAds, std::make_unique<TestAdNetwork>());
    return *mAds;
}

AnalyticsSdk& SdkModule::analytics() {
    if (!mAnalytics) Replace(mAnalytics, std::make_unique<DesktopAnalytics>());
    return *mAnalytics;
}

JavaBridge& SdkModule::java() {
    if (!mJava) Replace(mJava, std::make_unique<DesktopJavaBridge>());
    return *mJava;
}

HapticsDevice& SdkModule::haptics() {
#ifdef __EMSCRIPTEN__
    if (!mHaptics) Replace(mHaptics, std::make_unique<VibrationHaptics>(&BrowserVibrate));
#else
    if (!mHaptics) Replace(mHaptics, std::make_unique<SdlHaptics>());
#endif
    return *mHaptics;
}

void SdkModule::Release(SdkService& service) {
    // The host link still works during OnDetach, so a service may post as it leaves; the purge has
    // to follow, to remove those entries too.
    service.OnDetach();
    Purge(&service);
    service.mHost = nullptr;
}

void SdkModule::ReleaseAll() {
    Replace(mHaptics, std::unique_ptr<HapticsDevice>());
    Replace(mJava, std::unique_ptr<JavaBridge>());
    Replace(mAnalytics, std::unique_ptr<AnalyticsSdk>());
    Replace(mAds, std::unique_ptr<AdMediationSdk>());
    mQueue.clear();
}

double SdkModule::Now() const { return mEngine ? mEngine->GetTime().timeAsDouble() : 0.0; }

int SdkModule::Frame() const { return mEngine ? mEngine->GetTime().frameCount() : 0; }

void SdkModule::Post(const void* owner, std::function<void()> fn) {
    mQueue.push_back({mNextSeq++, owner, Frame(), Now(), std::move(fn)});
}

void SdkModule::PostAfter(const void* owner, double seconds, std::function<void()> fn) {
    mQueue.push_back({mNextSeq++, owner, Frame(), Now() + std::max(0.0, seconds), std::move(fn)});
}

void SdkModule::Purge(const void* owner) {
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [owner](const Entry& e) { return e.owner == owner; }),
                 mQueue.end());
}

void SdkModule::OnUpdate() {
    const double dt = mEngine ? mEngine->GetTime().unscaledDeltaTime() : 0.0;
    if (mAds) mAds->Tick(dt);
    if (mAnalytics) mAnalytics->Tick(dt);
    if (mJava) mJava->Tick(dt);
    if (mHaptics) mHaptics->Tick(dt);

    // What is due now, oldest first; what these entries post waits for a later frame.
    const int frame = Frame();
    const double now = Now();
    std::vector<std::pair<double, std::uint64_t>> due;
    // With the slack, an entry due at 10.5 already runs when the clock reads 10.4999995.
    for (const Entry& e : mQueue)
        if (e.postedFrame < frame && e.due <= now + kDueSlack) due.emplace_back(e.due, e.seq);
    // Equal times fall back to seq, the order of posting.
    std::sort(due.begin(), due.end());
    for (const auto& [time, seq] : due) {
        // Looked up again by seq, because an earlier callback may have added or purged entries,
        // which invalidates iterators.
        auto it = std::find_if(mQueue.begin(), mQueue.end(), [seq = seq](const Entry& e) { return e.seq == seq; });
        if (it == mQueue.end()) continue;  // dropped by an earlier entry
        // Taken out before the call, so that the callback may change the queue and the entry
        // cannot run twice.
        std::function<void()> fn = std::move(it->fn);
        mQueue.erase(it);
        if (fn) fn();
    }
}

}  // namespace engine
