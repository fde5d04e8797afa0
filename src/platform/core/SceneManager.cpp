/*
 * Replaces the current scene with one read from JSON, either at once or when ProcessPending picks
 * up a stored request. The whole file is parsed into object definitions before anything is
 * destroyed, so a bad node costs nothing. SceneLoader forwards to the current engine's manager.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace engine {

// Only one request is kept: a second call before ProcessPending replaces the first.
void SceneManager::LoadScene(std::string_view name) {
    mPending = std::string(name);
    mHasPending = true;
}

void SceneManager::ProcessPending() {
    if (!mHasPending) return;
    // Cleared before loading, so a request made by a loaded callback stays pending for the next
    // call.
    mHasPending = false;
    LoadSceneNow(mPending);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const std::string path = "Scenes/" + std::string(name);
    nlohmann::json doc;
    std::string error;
    std::vector<ObjectDef> objects;
    if (mResources.ReadJson(path, doc, error)) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            error = "a scene must be an object with an \"objects\" list";
        } else {
            for (const auto& node : doc["objects"]) {
                ObjectDef def;
                if (!Template::ParseObject(node, def, "", error)) break;
                objects.push_back(std::move(def));
            }
        }
    }
    if (!error.empty()) {
        Debug::Log("SceneManager: cannot load scene \"" + std::string(name) + "\": " + error);
        return false;
    }
    mWorld.DestroySceneObjects();
    for (const auto& def : objects) mResources.Instantiate(def, nullptr, path);
    mActive = std::string(name);
    // The size is read on each pass, so a callback added during the loop also runs for this load.
    for (std::size_t i = 0; i < mLoaded.size(); ++i) mLoaded[i](mActive);
    return true;
}

// Without a current engine the request is dropped.
void SceneLoader::LoadScene(std::string_view name) {
    if (Engine* e = Engine::Current()) e->Scenes().LoadScene(name);
}

std::string SceneLoader::activeScene() {
    Engine* e = Engine::Current();
    return e ? e->Scenes().activeScene() : std::string();
}

}  // namespace engine
