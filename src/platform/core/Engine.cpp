/*
 * Builds the services of a run, drives them through each frame and takes them down in a set order.
 * A file-wide pointer names the current engine. The constructor sets it, and Frame and the
 * destructor point it at their own engine while they work, so code they call through the static
 * facades reaches that engine's state.
 */
#include "platform/core/Engine.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/tween/GTween.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

void MissingModule(const char* name) {
    // Goes straight to standard error, not the sink. The abort runs no destructors, so the
    // settings flush in ~Engine does not happen.
    std::fprintf(stderr, "cupid: the engine has no %s; boot it with Boot() before using it\n", name);
    std::abort();
}

std::filesystem::path Engine::DefaultSaveDir() {
    char* p = SDL_GetPrefPath("cupid", "Cupid");
    if (!p) return {};
    std::filesystem::path path(p);
    // SDL allocated the string, so SDL must free it, after the path has copied it.
    SDL_free(p);
    return path;
}

Engine::Engine(EngineConfig config) : mConfig(std::move(config)) {
    mPrevious = gCurrent;
    // Set before the services are built, so that anything they log can find this engine's sink.
    gCurrent = this;
    mComponents = std::make_unique<ComponentRegistry>();
    mLog.SetEcho(mConfig.echoLog);
    mTime.SetFixedClock(mConfig.fixedClock);
    SetScreenSize(mConfig.screenWidth, mConfig.screenHeight);
    if (mConfig.saveDir.empty()) mConfig.saveDir = DefaultSaveDir();
    mSettings = std::make_unique<SettingsStore>(mConfig.saveDir);
    mTweens = std::make_unique<TweenManager>();
    mWorld = std::make_unique<World>();
    mResources = std::make_unique<ResourceCache>(*mWorld, mConfig.assetsDir);
    mScenes = std::make_unique<SceneManager>(*mWorld, *mResources);
    mRoutines = std::make_unique<RoutineScheduler>();
}

Engine::~Engine() {
    Engine* saved = gCurrent;
    gCurrent = this;
    for (auto& m : mModules)
        if (m) m->OnShutdown();
    mRoutines->Clear();
    mTweens->KillAll();
    mWorld->Clear();
    // Object teardown may have started routines or tweens since the first clearing, so both are
    // emptied again.
    mRoutines->Clear();
    mTweens->KillAll();
    // The game's services outlive every object (whose teardown may still
    // reach them) and go before the modules they use.
    if (mServices) mServices->Close();
    // Close has to come first: once this pointer is empty, a call to Services() would make a new
    // holder.
    mServices.reset();
    mRoutines->Clear();
    mTweens->KillAll();
    // Comes after the services have closed, so that settings they change while closing are still
    // written.
    mSettings->Flush();
    // Modules go in reverse slot order, after the objects that used them.
    for (auto it = mModules.rbegin(); it != mModules.rend(); ++it) it->reset();
    // If this engine was the current one, the engine before it takes over again; otherwise the
    // current one stays.
    gCurrent = (saved == this) ? mPrevious : saved;
}

void Engine::SetScreenSize(int width, int height) {
    mScreenWidth = width > 0 ? width : 1;
    mScreenHeight = height > 0 ? height : 1;
    mInput.SetScreenHeight(static_cast<float>(mScreenHeight));
}

void Engine::Frame(double realDelta) {
    Engine* saved = gCurrent;
    gCurrent = this;

    mTime.BeginFrame(realDelta);
    // A frame may run no fixed step, one or several, depending on the time gathered so far.
    while (mTime.ConsumeFixedStep()) {
        mTime.SetInFixedStep(true);
        mWorld->RunFixedUpdate();
        for (auto& m : mModules)
            if (m) m->OnFixedStep();
        mTime.SetInFixedStep(false);
    }
    // Press and release flags change here, after the fixed steps, so FixedUpdate still sees those
    // of the previous frame.
    mInput.BeginFrame();
    mWorld->RunUpdate();
    mRoutines->Tick(mTime.timeAsDouble(), mTime.frameCount());
    for (auto& m : mModules)
        if (m) m->OnUpdate();
    mTweens->Update(mTime.deltaTime(), mTime.unscaledDeltaTime());
    mWorld->RunLateUpdate();

    // End of frame: destruction, scene loads, drawing, saving.
    mWorld->FlushDestroyed();
    mScenes->ProcessPending();
    for (auto& m : mModules)
        if (m) m->OnEndOfFrame();
    // Last, so that settings changed anywhere in the frame, module hooks included, go out with it.
    mSettings->Flush();

    gCurrent = saved;
}

}  // namespace engine
