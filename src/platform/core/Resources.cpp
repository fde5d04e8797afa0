/*
 * Turns resource paths into parsed templates and templates into live object trees. A path goes
 * through FileFor, ReadJson and Template::Parse into the cache; Instantiate then has Build walk
 * the definition recursively, loading nested templates through the same cache. One BuildState
 * travels through the whole walk and collects the first stop reason, the counts and the work put
 * off until the tree stands. Activation stays suspended meanwhile, so a failed tree can be removed
 * before its objects wake. The free functions at the end forward to the current engine's cache.
 */
#include "platform/core/Resources.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SafeFile.h"
#include "platform/core/World.h"

namespace engine {

// One instantiation may build at most this many objects (the largest level
// builds a few hundred) and nest template instances this deep: templates that
// each hold ten instances of the next would otherwise build without end.
constexpr int kMaxObjectsPerInstance = 20000;
constexpr std::size_t kMaxTemplateNesting = 32;

// Lives for one Instantiate call and is shared by reference through the recursion. An empty error
// means that all has gone well so far; a resolver in deferred reports failure the same way, by
// returning a non-empty text.
struct ResourceCache::BuildState {
    std::vector<std::function<std::string()>> deferred;
    std::vector<std::string> stack;  // template paths being built (cycle guard)
    std::string error;
    int built = 0;
};

ResourceCache::ResourceCache(World& world, std::filesystem::path assetsRoot)
    : mWorld(world), mRoot(std::move(assetsRoot)) {
    std::error_code ec;
    // Reads mRoot, as the parameter has been moved from. An empty root stands for the working
    // directory.
    mRealRoot = std::filesystem::weakly_canonical(mRoot.empty() ? std::filesystem::path(".") : mRoot, ec);
    if (ec) mRealRoot.clear();
}

// Checks the path twice: first as text, then as the place it resolves to on disk. "Prefab/point"
// becomes Prefab/point.json under the root.
std::filesystem::path ResourceCache::FileFor(std::string_view path, std::string_view extension,
                                             std::string* why) const {
    auto refuse = [&](std::string text) {
        if (why) *why = std::move(text);
        return std::filesystem::path();
    };
    // A leading slash would make the path absolute, and joining it to mRoot would drop the root.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return refuse("not a valid resource path");
    std::filesystem::path rel(path);
    for (const auto& part : rel)
        if (part == ".." || part == ".") return refuse("not a valid resource path");
    // The extension is appended as text because replace_extension would cut a dotted name: "a.b"
    // must become "a.b.json", not "a.json".
    std::filesystem::path file = mRoot / (std::string(path) + std::string(extension));
    // A link inside the folder may point anywhere: what it resolves to must be inside it too.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec || mRealRoot.empty()) return file;  // unreadable: the reader says why
    // A file within the root gives something like "Prefab/point.json"; one outside starts with
    // "..", and an empty result means that no relative path exists.
    const std::filesystem::path inside = real.lexically_relative(mRealRoot);
    if (inside.empty() || *inside.begin() == "..")
        return refuse(file.string() + ": resolves outside the assets folder (to " + real.string() + ")");
    return file;
}

bool ResourceCache::ReadJson(std::string_view path, nlohmann::json& out, std::string& error) const {
    auto file = FileFor(path, ".json", &error);
    if (file.empty()) return false;
    const ReadStatus status = ReadJsonFile(file, FileKind::Asset, out, error);
    // Replaces the reader's text with one that shows the full file name tried.
    if (status == ReadStatus::Missing) error = "file not found (" + file.string() + ")";
    return status == ReadStatus::Ok;
}

// Failures are not cached, so a later call reads the file again and logs again if it still fails.
// Callers share ownership, so a template they hold outlives ClearCache.
std::shared_ptr<const Template> ResourceCache::Load(std::string_view path) {
    if (auto it = mCache.find(path); it != mCache.end()) return it->second;
    nlohmann::json doc;
    std::string error;
    std::shared_ptr<const Template> t;
    if (ReadJson(path, doc, error)) t = Template::Parse(std::string(path), doc, error);
    if (!t) {
        Debug::Log("Resources: cannot load template \"" + std::string(path) + "\": " + error);
        return nullptr;
    }
    mCache.emplace(std::string(path), t);
    return t;
}

// Sets only the parts the definition gives; the others keep their values, such as those a nested
// template has already set.
static void ApplyTransform(Transform& t, const TransformDef& def) {
    if (def.position) t.SetLocalPosition(*def.position);
    if (def.rotation) t.SetLocalEulerAngles(*def.rotation);
    if (def.scale) t.SetLocalScale(*def.scale);
}

// With reuse, a definition adjusts the first component of its type and creates one only when there
// is none. Without it, each definition creates a new component, so two of the same type give two
// components. Stops at the first problem, leaving earlier changes in place for Instantiate to
// discard with the tree.
bool ResourceCache::ApplyComponents(GameObject& obj, const std::vector<ComponentDef>& defs, BuildState& st,
                                    bool reuse) {
    for (const auto& def : defs) {
        const ComponentType* type = ComponentRegistry::Current().Find(def.type);
        if (!type) {
            st.error = obj.path() + ": unknown component type \"" + def.type + "\"";
            return false;
        }
        Component* c = nullptr;
        if (reuse)
            for (const auto& existing : obj.components())
                if (existing->typeName() == def.type) {
                    c = existing.get();
                    break;
                }
        if (!c) c = type->Create(obj);
        // Hands field setters the list of resolvers that Instantiate runs once all objects exist,
        // since a reference may name an object not built yet.
        FieldContext ctx{&obj, &st.deferred};
        for (auto& [key, value] : def.fields.items()) {
            // Handled ahead of the field lookup, so a registered field with this name would not be
            // reached from here.
            if (key == "enabled") {
                if (!value.is_boolean()) {
                    st.error = obj.path() + ": " + def.type + ".enabled: expected true or false";
                    return false;
                }
                c->SetEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* field = type->FindField(key);
            if (!field) {
                st.error = obj.path() + ": component " + def.type + " has no field \"" + key + "\"";
                return false;
            }
            std::string err = field->set(*c, value, ctx);
            if (!err.empty()) {
                st.error = obj.path() + ": " + def.type + "." + key + ": " + err;
                return false;
            }
        }
    }
    return true;
}

// Null means that nothing was created for this definition. A non-null result may still be
// half-built, so st.error decides success; the object is returned anyway so that Instantiate has a
// root to destroy.
GameObject* ResourceCache::Build(const ObjectDef& def, Transform* parent, BuildState& st) {
    GameObject* obj = nullptr;
    // Counts calls, so a template instance counts twice, once for itself and once for the
    // template's root: an object with three instances of a childless template costs 1 + 3 × 2 = 7.
    if (++st.built > kMaxObjectsPerInstance) {
        st.error = "more than " + std::to_string(kMaxObjectsPerInstance) + " objects in one instance";
        return nullptr;
    }
    if (!def.templatePath.empty()) {
        // The stack already holds the outermost name, so 32 levels may nest below it and the 33rd
        // is refused.
        if (st.stack.size() > kMaxTemplateNesting) {
            st.error = "template instances nested deeper than " + std::to_string(kMaxTemplateNesting) + " at \"" +
                       def.templatePath + "\"";
            return nullptr;
        }
        // Only templates still being built are on the stack. Siblings may therefore use the same
        // template, while one that leads back to itself is caught.
        for (const auto& p : st.stack)
            if (p == def.templatePath) {
                st.error = "template \"" + def.templatePath + "\" contains itself";
                return nullptr;
            }
        auto nested = Load(def.templatePath);
        if (!nested) {
            st.error = "nested template \"" + def.templatePath + "\" cannot be loaded";
            return nullptr;
        }
        st.stack.push_back(def.templatePath);
        // The nested root is created directly under parent and becomes this object, with no
        // wrapper around it. The local nested pointer keeps the definition alive during the
        // recursion.
        obj = Build(nested->root(), parent, st);
        st.stack.pop_back();
        if (!obj) return nullptr;
        if (def.name) obj->SetName(*def.name);
        if (!ApplyComponents(*obj, def.components, st, /*reuse=*/true)) return obj;
    } else {
        obj = mWorld.CreateGameObject(def.name.value_or("GameObject"), parent);
        if (!ApplyComponents(*obj, def.components, st, /*reuse=*/false)) return obj;
    }
    // Applied after the nested build, so the values given here win over the template's own.
    if (def.layer) obj->SetLayer(*def.layer);
    if (def.tag) obj->SetTag(*def.tag);
    if (def.active) obj->SetActive(*def.active);
    ApplyTransform(obj->transform(), def.transform);

    for (const auto& child : def.children) {
        GameObject* c = Build(child, &obj->transform(), st);
        if (!c || !st.error.empty()) return obj;
    }
    // Overrides come last because their paths may name objects from the nested template or from
    // the children just added.
    for (const auto& o : def.overrides) {
        Transform* t = o.path.empty() || o.path == "." ? &obj->transform() : obj->transform().Find(o.path);
        if (!t) {
            st.error = obj->path() + ": override path \"" + o.path + "\" names no object";
            return obj;
        }
        GameObject& target = t->gameObject();
        if (o.name) target.SetName(*o.name);
        if (o.layer) target.SetLayer(*o.layer);
        if (o.active) target.SetActive(*o.active);
        ApplyTransform(*t, o.transform);
        if (!ApplyComponents(target, o.components, st, /*reuse=*/true)) return obj;
    }
    return obj;
}

GameObject* ResourceCache::Instantiate(const ObjectDef& def, Transform* parent, const std::string& what) {
    BuildState st;
    // Seeds the cycle guard, so a template that contains itself is caught at its first nested
    // instance.
    st.stack.push_back(what);
    mWorld.SuspendActivation();
    GameObject* root = Build(def, parent, st);
    if (root && st.error.empty()) {
        // Runs while activation is still suspended, so no object wakes with an unresolved
        // reference. The first failure ends the loop and fails the whole instance.
        for (auto& resolve : st.deferred) {
            st.error = resolve();
            if (!st.error.empty()) break;
        }
    }
    mWorld.ResumeActivation();
    if (!root || !st.error.empty()) {
        // Nothing woke up yet, so the half-built tree goes without any callback.
        if (root) mWorld.DestroyImmediate(root);
        Debug::Log("Resources: cannot instantiate \"" + what + "\": " + st.error);
        return nullptr;
    }
    // The finished tree wakes from here on, after the failure exit above.
    mWorld.Reconcile(*root);
    return root;
}

// The template's path serves both as the name in log lines and as the first entry of the cycle
// guard.
GameObject* ResourceCache::Instantiate(const Template& tmpl, Transform* parent) {
    return Instantiate(tmpl.root(), parent, tmpl.path());
}

std::shared_ptr<const Template> Resources::Load(std::string_view path) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    return e->GetResources().Load(path);
}

GameObject* Instantiate(const std::shared_ptr<const Template>& tmpl, Transform* parent) {
    Engine* e = Engine::Current();
    // A null template returns quietly, which lets the overload below pass on a failed load that
    // has already been logged.
    if (!e || !tmpl) return nullptr;
    return e->GetResources().Instantiate(*tmpl, parent);
}

GameObject* Instantiate(std::string_view templatePath, Transform* parent) {
    return Instantiate(Resources::Load(templatePath), parent);
}

}  // namespace engine
