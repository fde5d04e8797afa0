#pragma once
// Loading templates by path ("Prefab/point" is assets/Prefab/point.json) and
// building objects from them.
//
// A missing or malformed template gives one clear log line naming it and
// yields null; nothing half-built is left behind and nothing crashes.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Template.h"

namespace engine {

class GameObject;
class Transform;
class World;

class ResourceCache {
public:
    ResourceCache(World& world, std::filesystem::path assetsRoot);

    /// The template at `path` (no extension), parsed once and cached; null
    /// (with one log line) when missing or malformed.
    std::shared_ptr<const Template> Load(std::string_view path);
    /// Builds an object tree from a definition under `parent` (null: a scene
    /// root). Awake and OnEnable run once the whole tree is built and its
    /// references resolved. Null, with one log line naming `what`, on failure.
    GameObject* Instantiate(const ObjectDef& def, Transform* parent, const std::string& what);
    GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);

    /// The file a resource path maps to, or empty when the path is not a plain relative path or the
    /// file resolves (through a link) outside the assets folder; `why` then says which.
    std::filesystem::path FileFor(std::string_view path, std::string_view extension = ".json",
                                  std::string* why = nullptr) const;
    const std::filesystem::path& root() const { return mRoot; }
    /// Reads and parses a JSON asset; on failure sets `error` and returns a discarded value.
    bool ReadJson(std::string_view path, nlohmann::json& out, std::string& error) const;
    void ClearCache() { mCache.clear(); }

private:
    struct BuildState;
    GameObject* Build(const ObjectDef& def, Transform* parent, BuildState& st);
    bool ApplyComponents(GameObject& obj, const std::vector<ComponentDef>& defs, BuildState& st, bool reuse);

    World& mWorld;
    std::filesystem::path mRoot;
    std::filesystem::path mRealRoot;  // the assets folder with every link resolved
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> mCache;
};

/// Game code's view: templates of the current engine.
class Resources {
public:
    static std::shared_ptr<const Template> Load(std::string_view path);
};

/// Instantiates a template under `parent` (null: a scene root); null when `tmpl` is null or building fails.
GameObject* Instantiate(const std::shared_ptr<const Template>& tmpl, Transform* parent = nullptr);
/// Loads and instantiates in one step.
GameObject* Instantiate(std::string_view templatePath, Transform* parent = nullptr);

}  // namespace engine
