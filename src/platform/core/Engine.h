#pragma once
// The engine: one object that owns every platform service of a run (log,
// time, input, settings store, random source, scene graph, resources, scene
// loading, timed routines, tweens), the modules in their slots, and the
// game's services; it runs the frame loop. A fresh engine is a fresh game:
// tests boot one per case, a shipping run keeps one for the whole process.
// Game code reaches the current one through the static facades (Time,
// Input, PlayerPrefs, GTween, Debug, ...).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Debug.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace engine {

class ComponentRegistry;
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

/// The engine's module slots. Every hook of the frame runs the installed
/// modules in this order, whatever order they were installed in; each slot
/// holds at most one module.
enum class ModuleSlot : std::uint8_t {
    Render,       ///< RenderModule: draws at the end of the frame
    Audio,        ///< AudioModule
    Physics,      ///< PhysicsScene2D: steps in the fixed step
    Ui,           ///< GRoot: touches and windows after Update
    AdOverlay,    ///< AdOverlayView: the test ad network's house ad
    Sdk,          ///< SdkModule: delivers SDK events after the UI's update
    PostEffects,  ///< PostPasses: the render images of screen effects
    Count
};

/// A part of the platform that joins the frame loop (physics, rendering, UI).
/// Each module class names its slot as `static constexpr ModuleSlot kSlot`.
/// Hooks run on the main thread, in slot order.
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

/// What the game keeps for one run (its services), owned by the engine: made
/// on first use through Engine::Services, destroyed when the engine ends,
/// after the scene graph is cleared and before the modules go.
class EngineServices {
public:
    virtual ~EngineServices() = default;
    /// Run by the engine's destructor before the holder goes, while
    /// Services() still returns it: the place to let go of the services.
    virtual void Close() {}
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
    /// The component types this engine creates by name (filled at boot).
    ComponentRegistry& Components() { return *mComponents; }

    /// Puts `module` (owned by the engine) in its slot, T::kSlot. A slot
    /// holds one module: when it is taken, `module` is dropped with a log
    /// line and the installed one is returned.
    template <class T>
    T& Install(std::unique_ptr<T> module) {
        auto& slot = mModules[static_cast<std::size_t>(T::kSlot)];
        if (slot) {
            Debug::Log("engine: a module is installed in that slot already; keeping it");
            return static_cast<T&>(*slot);
        }
        T& ref = *module;
        slot = std::move(module);
        return ref;
    }
    /// The module in T's slot, or null when none is installed. Never installs one.
    template <class T>
    T* GetModule() const {
        return static_cast<T*>(mModules[static_cast<std::size_t>(T::kSlot)].get());
    }

    /// The game's services of this run, of type `T` (the same type on every
    /// call), made on first use.
    template <class T>
    T& Services() {
        if (!mServices) mServices = std::make_unique<T>();
        return static_cast<T&>(*mServices);
    }

    /// Runs one frame: time, fixed steps, input, updates, routines, tweens,
    /// late updates, destruction, scene loads, modules' end of frame, and the
    /// settings store's write. `realDelta` is used only on the real clock.
    void Frame(double realDelta = 0.0);

    /// Changes the screen size in pixels (window resize, --size).
    void SetScreenSize(int width, int height);
    int screenWidth() const { return mScreenWidth; }
    int screenHeight() const { return mScreenHeight; }

private:
    EngineConfig mConfig;
    LogSink mLog;
    TimeState mTime;
    InputState mInput;
    RandomSource mRandom;
    std::unique_ptr<ComponentRegistry> mComponents;  // outlives the world and everything in it
    std::unique_ptr<SettingsStore> mSettings;
    std::unique_ptr<TweenManager> mTweens;
    std::unique_ptr<World> mWorld;
    std::unique_ptr<ResourceCache> mResources;
    std::unique_ptr<SceneManager> mScenes;
    std::unique_ptr<RoutineScheduler> mRoutines;
    std::array<std::unique_ptr<EngineModule>, static_cast<std::size_t>(ModuleSlot::Count)> mModules;
    std::unique_ptr<EngineServices> mServices;
    int mScreenWidth = 1080;
    int mScreenHeight = 1920;
    Engine* mPrevious = nullptr;
};

/// Reports a module missing from an engine that was not booted, and stops the program.
[[noreturn]] void MissingModule(const char* name);

/// The module in T's slot of `engine`. Lookups never install: a missing
/// module means the engine was not booted, a fault of the program's start-up.
template <class T>
T& RequireModule(Engine& engine, const char* name) {
    if (T* m = engine.GetModule<T>()) return *m;
    MissingModule(name);
}

}  // namespace engine
