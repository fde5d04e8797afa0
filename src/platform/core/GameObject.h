#pragma once
// Scene objects. A GameObject has a name, a layer (0-31), an active flag, a
// Transform and the components it owns; it owns its children too, so
// destroying an object destroys its subtree. Create objects through the World
// (or by instantiating a template), never with `new`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace engine {

class Component;
class World;

class GameObject : public Trackable {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *mWorld; }
    Transform& transform() { return mTransform; }
    const Transform& transform() const { return mTransform; }

    const std::string& name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    /// A free-form tag ("MainCamera" marks the main camera).
    const std::string& tag() const { return mTag; }
    void SetTag(std::string tag) { mTag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }

    /// Layer number 0-31 (see LayerMask for the names).
    int layer() const { return mLayer; }
    void SetLayer(int layer);
    /// Sets the layer by its name; an unknown name logs one line and changes nothing.
    void SetLayer(std::string_view layerName);

    bool activeSelf() const { return mActiveSelf; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const;
    /// Activates or deactivates; OnEnable/OnDisable (and a first Awake) follow in the subtree.
    void SetActive(bool active);

    /// True once Destroy was called (the object goes away at the end of the frame).
    bool destroyPending() const { return mPendingDestroy || mDestroying; }

    /// Creates a component of type T on this object (its Awake and OnEnable run
    /// at once when the object is active).
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), {});
        return raw;
    }
    /// Creates a component by its registered type name; null (and one log line) if unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// The first T on this object or below it (depth first, inactive included when asked).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : mChildren)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : mChildren) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    /// The first T on this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parentObject())
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

    /// The parent's object, or null for a root.
    GameObject* parentObject() const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return mChildren; }

    /// Full path from the scene root ("FxCanvas/jiesuan").
    std::string path() const;

    /// Roots only: whether the object survives scene loads.
    bool dontDestroyOnLoad() const { return mDontDestroyOnLoad; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class ComponentType;
    friend void DontDestroyOnLoad(GameObject* object);
    void Attach(std::unique_ptr<Component> component, std::string typeName);

    World* mWorld;
    std::string mName;
    std::string mTag;
    int mLayer = 0;
    bool mActiveSelf = true;
    bool mPendingDestroy = false;
    bool mDestroying = false;
    bool mDontDestroyOnLoad = false;
    Transform mTransform;
    std::vector<std::unique_ptr<Component>> mComponents;
    std::vector<std::unique_ptr<GameObject>> mChildren;
};

/// Destroys an object (with its subtree) or a component at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// Destroys at once; for the few places that cannot wait for the frame's end.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
/// Marks a root object to survive scene loads (a child's root is marked).
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
