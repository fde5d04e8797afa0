/*
 * Keeps a scene object's state and owned components, and leaves lifecycle work to its World.
 * Changes to the active flag and newly attached components are stored here first, then handed to
 * the World to reconcile. Whether an object is active, and its path, are worked out on demand by
 * walking up the parents. The free functions at the end accept null and forward to the World or
 * mark the root.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : mWorld(&world), mName(std::move(name)), mTransform(*this) {}

GameObject::~GameObject() {
    // Children go first (they may refer to us while they unregister).
    mChildren.clear();
    // Every component is unregistered before the first one is destroyed, so the World never holds
    // a component of this object that is already gone.
    for (auto& c : mComponents) mWorld->Unregister(*c);
    mComponents.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::Log("layer out of range on " + mName + ": " + std::to_string(layer));
        return;
    }
    // Physics is told only when the number really changes and the transform counts physics nodes.
    // Children keep their own layers.
    if (mLayer != layer && mTransform.physicsNodes() > 0) Transform::NotePhysicsChange();
    mLayer = layer;
}

void GameObject::SetLayer(std::string_view layerName) {
    int l = LayerMask::NameToLayer(layerName);
    if (l < 0) {
        Debug::Log("unknown layer name \"" + std::string(layerName) + "\" on " + mName);
        return;
    }
    if (mLayer != l && mTransform.physicsNodes() > 0) Transform::NotePhysicsChange();
    mLayer = l;
}

bool GameObject::activeInHierarchy() const {
    // Nothing is cached: an active object under an inactive parent gives false, and the cost grows
    // with depth.
    for (const GameObject* o = this; o; o = o->parentObject())
        if (!o->mActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    mActiveSelf = active;
    // The flag is stored even during destruction, but an object being torn down must not be
    // reconciled again.
    if (!mDestroying) mWorld->Reconcile(*this);
}

GameObject* GameObject::parentObject() const {
    Transform* p = mTransform.parent();
    return p ? &p->gameObject() : nullptr;
}

std::string GameObject::path() const {
    std::string p = mName;
    // Built from the leaf upwards: "c" becomes "b/c", then "a/b/c".
    for (const GameObject* o = parentObject(); o; o = o->parentObject()) p = o->mName + "/" + p;
    return p;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const ComponentType* type = ComponentRegistry::Current().Find(typeName);
    if (!type) {
        Debug::Log("unknown component type \"" + std::string(typeName) + "\" on " + mName);
        return nullptr;
    }
    return type->Create(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component, std::string typeName) {
    // The reference stays valid after the move below, since only ownership changes hands and the
    // component stays where it is.
    Component& c = *component;
    c.mGameObject = this;
    // The AddComponent template passes an empty name, which leaves the component's own type name
    // as it was.
    if (!typeName.empty()) c.mTypeName = std::move(typeName);
    mComponents.push_back(std::move(component));
    mWorld->Register(c);
    // The owner and the registration must be in place by now, as reconciling may run the
    // component's callbacks. A suspended world or a dying object skips this step.
    if (!mWorld->mSuspended && !mDestroying) mWorld->ReconcileComponent(c, activeInHierarchy());
}

static World* WorldOf(GameObject* o) { return o ? &o->world() : nullptr; }

void Destroy(GameObject* object) {
    if (World* w = WorldOf(object)) w->Destroy(object);
}
void Destroy(Component* component) {
    if (component) component->gameObject().world().Destroy(component);
}
void DestroyImmediate(GameObject* object) {
    if (World* w = WorldOf(object)) w->DestroyImmediate(object);
}
void DestroyImmediate(Component* component) {
    if (component) component->gameObject().world().DestroyImmediate(component);
}
void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Marks the topmost ancestor: for c in a/b/c, the flag is set on a.
    GameObject* root = object;
    while (root->parentObject()) root = root->parentObject();
    root->mDontDestroyOnLoad = true;
}

}  // namespace engine
