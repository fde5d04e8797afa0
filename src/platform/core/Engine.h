#pragma once
// The engine: one object that owns every platform service of a run (log,
// time, input, settings store, random source, scene graph, resources, scene
// loading, timed routines, tweens) and runs the frame loop. Tests create a
// fresh Engine per case; game code reaches the current one through the
// static facades (Time, Input, PlayerPrefs, GTween, Debug, ...).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace engine {

class World;
class ResourceCache;
class SceneManager;
class RoutineScheduler;
class SettingsStore;
class TweenManager;

struct EngineConfig {
    /// Folder of the settings store; empty: SDL's per-user preference folder
    /// (see DefaultSaveDir).
    std::filesystem::path saveDir;
    /// Root of the authored assets (Scenes/, Prefab/, Fgui/, ...).
    std::filesystem::path assetsDir = CUPID_ASSETS_DIR;
    /// Fixed 1/60 s frames (headless and scripted runs) instead of the wall clock.
    bool fixedClock = true;
    /// Screen size in pixels (the window's output size on screen).
    int screenWidth = 1080;
    int screenHeight = 1920;
    /// Echo log lines to standard error.
    bool echoLog = true;
};

/// A part of the platform that joins the frame loop (physics, rendering, UI).
/// Hooks run on the main thread in the order the modules were added.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    /// After the behaviours' FixedUpdate, once per 0.02 s step (physics steps here).
    virtual void OnFixedStep() {}
    /// After Update and the timed routines, before tweens and LateUpdate (UI per-frame work).
    virtual void OnUpdate() {}
    /// After end-of-frame destruction (rendering).
    virtual void OnEndOfFrame() {}
    /// Before the scene graph is cleared at shutdown.
    virtual void OnShutdown() {}
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this run (the most recently created live one), or null.
    static Engine* Current();
    /// SDL's per-user preference folder for the game ("" when SDL cannot tell).
    static std::filesystem::path DefaultSaveDir();

    const EngineConfig& config() const { return mConfig; }
    LogSink& Log() { return mLog; }
    TimeState& GetTime() { return mTime; }
    InputState& GetInput() { return mInput; }
    RandomSource& GetRandom() { return mRandom; }
    SettingsStore& Settings() { return *mSettings; }
    World& GetWorld() { return *mWorld; }
    ResourceCache& GetResources() { return *mResources; }
    SceneManager& Scenes() { return *mScenes; }
    RoutineScheduler& Routines() { return *mRoutines; }
    TweenManager& Tweens() { return *mTweens; }

    /// Adds a module (owned by the engine) to the frame loop.
    template <class T>
    T& AddModule(std::unique_ptr<T> module) {
        T& ref = *module;
        mModules.push_back(std::move(module));
        return ref;
    }
    template <class T>
    T* GetModule() const {
        for (const auto& m : mModules)
            if (auto* t = dynamic_cast<T*>(m.get())) return t;
        return nullptr;
    }

    /// Runs one frame: time, fixed steps, input, updates, routines, tweens,
    /// late updates, destruction, scene loads, modules' end of frame, and the
    /// settings store's write. `realDelta` is used only on the real clock.
    void Frame(double realDelta = 0.0);

    /// Changes the screen size in pixels (window resize, --size).
    void SetScreenSize(int width, int height);
    int screenWidth() const { return mScreenWidth; }
    int screenHeight() const { return mScreenHeight; }

    /// Runs `fn` after the current frame's updates (or at the next frame when called outside one).
    void RunAtEndOfFrame(std::function<void()> fn) { mEndOfFrame.push_back(std::move(fn)); }

private:
    EngineConfig mConfig;
    LogSink mLog;
    TimeState mTime;
    InputState mInput;
    RandomSource mRandom;
    std::unique_ptr<SettingsStore> mSettings;
    std::unique_ptr<TweenManager> mTweens;
    std::unique_ptr<World> mWorld;
    std::unique_ptr<ResourceCache> mResources;
    std::unique_ptr<SceneManager> mScenes;
    std::unique_ptr<RoutineScheduler> mRoutines;
    std::vector<std::unique_ptr<EngineModule>> mModules;
    std::vector<std::function<void()>> mEndOfFrame;
    int mScreenWidth = 1080;
    int mScreenHeight = 1920;
    Engine* mPrevious = nullptr;
};

}  // namespace engine
