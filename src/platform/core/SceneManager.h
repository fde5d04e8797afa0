#pragma once
// Scenes: "Scenes/<Name>.json" holds { "objects": [ <object nodes> ] }.
// Loading a scene replaces the current one: every root object not marked to
// survive scene loads is destroyed, then the scene's objects are built.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceCache;
class World;

class SceneManager {
public:
    SceneManager(World& world, ResourceCache& resources) : mWorld(world), mResources(resources) {}

    /// Loads the scene at the end of the current frame (as engines do).
    void LoadScene(std::string_view name);
    /// Loads the scene now. Returns false (with one log line, the current
    /// scene kept) when the scene file is missing or malformed.
    bool LoadSceneNow(std::string_view name);
    /// Runs a requested load; called by the engine at the end of the frame.
    void ProcessPending();

    /// Name of the scene loaded last ("" before any).
    const std::string& activeScene() const { return mActive; }
    /// Called after each successful load with the scene's name.
    void OnSceneLoaded(std::function<void(const std::string&)> cb) { mLoaded.push_back(std::move(cb)); }

private:
    World& mWorld;
    ResourceCache& mResources;
    std::string mActive;
    std::string mPending;
    bool mHasPending = false;
    std::vector<std::function<void(const std::string&)>> mLoaded;
};

/// Game code's view of the current engine's scenes.
class SceneLoader {
public:
    static void LoadScene(std::string_view name);
    static std::string activeScene();
};

}  // namespace engine
