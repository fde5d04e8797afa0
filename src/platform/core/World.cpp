/*
 * Holds the object tree and steps its components through Awake, OnEnable, Start, the update calls,
 * OnDisable and OnDestroy. Reconcile compares each component's flags with its wanted state and
 * makes the calls that are due, while the Run methods walk flat component lists by index. Destroy
 * only queues; FlushDestroyed carries the queue out and closes the holes left in the lists.
 * Callbacks can change the tree at nearly every step, so handles are checked again after them.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"

namespace engine {

World::~World() { Clear(); }

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    if (parent) {
        // The link is set directly, without SetParent: a new object has no old sibling list to
        // leave and no world placement to preserve.
        raw->mTransform.mParent = parent;
        parent->gameObject().mChildren.push_back(std::move(obj));
    } else {
        mRoots.push_back(std::move(obj));
    }
    return raw;
}

static GameObject* FindChildByName(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name) {
    for (const auto& o : list)
        if (o->name() == name) return o.get();
    return nullptr;
}

// A path with a slash must start at a root. A bare name is tried among the roots first and then
// anywhere in the scene, so a root wins over a deeper namesake.
GameObject* World::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    GameObject* root = FindChildByName(mRoots, path.substr(0, slash));
    if (!root) {
        // A bare name: search the whole scene, depth first, like a by-name lookup.
        if (slash != std::string_view::npos) return nullptr;
        std::vector<const GameObject*> stack;
        // Pushed in reverse so that the stack pops siblings in their own order, each followed by
        // its descendants.
        for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            if (o->name() == path) return const_cast<GameObject*>(o);
            for (auto it = o->mChildren.rbegin(); it != o->mChildren.rend(); ++it) stack.push_back(it->get());
        }
        return nullptr;
    }
    if (slash == std::string_view::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

// ---- registration -----------------------------------------------------------

void World::Register(Component& c) {
    // The component remembers its index, so Unregister can clear the entry without a search.
    c.mSlot = static_cast<int>(mComponents.size());
    mComponents.push_back(&c);
    // A type wants per-frame calls or never does: only those enter the update list.
    if (c.WantsUpdates()) {
        c.mUpdateSlot = static_cast<int>(mUpdaters.size());
        mUpdaters.push_back(&c);
    }
    ++mLiveComponents;
}

void World::Unregister(Component& c) {
    if (c.mSlot < 0) return;
    // The entry is nulled rather than erased, because the Run loops may be walking these lists by
    // index and erasing would shift later components under them.
    mComponents[static_cast<std::size_t>(c.mSlot)] = nullptr;
    c.mSlot = -1;
    if (c.mUpdateSlot >= 0) {
        mUpdaters[static_cast<std::size_t>(c.mUpdateSlot)] = nullptr;
        c.mUpdateSlot = -1;
    }
    --mLiveComponents;
    mHoles = true;
}

void World::Compact() {
    if (!mHoles) return;
    // Moves live entries down in order and rewrites their slots: [A, null, C] becomes [A, C] with
    // C's slot going from 2 to 1. It must not run while a Run loop is on the list, or that loop
    // would skip components.
    auto squeeze = [](std::vector<Component*>& list, int Component::*slot) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.size(); ++r) {
            if (Component* c = list[r]) {
                c->*slot = static_cast<int>(w);
                list[w++] = c;
            }
        }
        list.resize(w);
    };
    squeeze(mComponents, &Component::mSlot);
    squeeze(mUpdaters, &Component::mUpdateSlot);
    mHoles = false;
}

// ---- lifecycle ----------------------------------------------------------------

void World::ReconcileComponent(Component& c, bool objectActive) {
    if (c.mDestroyed) return;
    if (objectActive && !c.mAwoken) {
        // Set before the call, so a nested Reconcile started from Awake cannot run Awake a second
        // time.
        c.mAwoken = true;
        c.Awake();
        if (c.mDestroyed || c.mSlot < 0) return;
        // Awake may have deactivated the object, so the state passed in could be out of date.
        objectActive = c.mGameObject->activeInHierarchy();
    }
    bool want = objectActive && c.mEnabled && c.mAwoken;
    if (want && !c.mEnabledCalled) {
        c.mEnabledCalled = true;
        // Start is not called here; the flag makes the next RunUpdate look for components waiting
        // for it.
        if (!c.mStarted) mStartsDue = true;
        c.OnEnable();
    } else if (!want && c.mEnabledCalled) {
        c.mEnabledCalled = false;
        c.OnDisable();
    }
}

void World::CollectSubtree(GameObject& root, std::vector<Handle<GameObject>>& out) {
    out.emplace_back(&root);
    // The list is its own queue: it grows while being walked, which puts parents before their
    // children. Handles are stored because callbacks made later may free objects in it.
    for (std::size_t i = 0; i < out.size(); ++i) {
        GameObject* o = out[i].Get();
        if (!o) continue;
        for (const auto& child : o->mChildren) out.emplace_back(child.get());
    }
}

void World::Reconcile(GameObject& root) {
    // Nothing is remembered while suspended, so the objects built meanwhile need a Reconcile after
    // ResumeActivation.
    if (mSuspended) return;
    if (root.mChildren.empty()) {
        // A leaf (a trajectory dot toggled every frame): no subtree list to build.
        Handle<GameObject> h(&root);
        for (std::size_t i = 0; h && i < root.mComponents.size(); ++i)
            ReconcileComponent(*root.mComponents[i], root.activeInHierarchy());
        return;
    }
    std::vector<Handle<GameObject>> objects;
    CollectSubtree(root, objects);
    for (auto& h : objects) {
        GameObject* o = h.Get();
        if (!o || o->mDestroying) continue;
        // Components may add components while we walk: index, and re-read the size.
        for (std::size_t i = 0; i < o->mComponents.size(); ++i) {
            Handle<Component> c(o->mComponents[i].get());
            ReconcileComponent(*c, o->activeInHierarchy());
            // A callback may have freed the object, and then its component list must not be read
            // again.
            if (!h) break;
        }
    }
}

void World::RunFixedUpdate() {
    // The size is taken once, so components registered during the walk wait for the next step.
    const std::size_t n = mUpdaters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = mUpdaters[i];
        if (!c || !c->mEnabledCalled) continue;
        // Physics steps can come before a component's first RunUpdate, so Start is run here to
        // keep it ahead of FixedUpdate.
        if (!c->mStarted) {
            c->mStarted = true;
            c->Start();
            // Start may have removed or disabled the component; a cleared slot or flag means no
            // FixedUpdate.
            if (mUpdaters[i] != c || !c->mEnabledCalled) continue;
        }
        c->FixedUpdate();
    }
}

void World::RunUpdate() {
    // Start runs for every enabled component, updating or not, in creation
    // order; the walk is needed only once something was enabled unstarted.
    if (mStartsDue) {
        // Cleared before the walk, so a component enabled by some Start beyond the counted range
        // sets it again and is picked up next frame.
        mStartsDue = false;
        const std::size_t n = mComponents.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = mComponents[i];
            if (c && !c->mStarted && c->mEnabledCalled) {
                c->mStarted = true;
                c->Start();
            }
        }
    }
    const std::size_t n = mUpdaters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = mUpdaters[i];
        // Components created during the Start walk may already be in this list, but they are
        // unstarted and are passed over until the next frame.
        if (c && c->mStarted && c->mEnabledCalled) c->Update();
    }
}

void World::RunLateUpdate() {
    const std::size_t n = mUpdaters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = mUpdaters[i];
        // A component first enabled during Update has not started yet, so its LateUpdate waits
        // until Start has run.
        if (c && c->mStarted && c->mEnabledCalled) c->LateUpdate();
    }
}

// ---- destruction ---------------------------------------------------------------

void World::Destroy(GameObject* object) {
    // The pending mark keeps repeated requests in one frame from queuing the object twice.
    if (!object || object->mPendingDestroy || object->mDestroying) return;
    object->mPendingDestroy = true;
    mPendingObjects.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->mPendingDestroy || component->mDestroyed) return;
    component->mPendingDestroy = true;
    mPendingComponents.emplace_back(component);
}

std::vector<std::unique_ptr<GameObject>>& World::SiblingsOf(GameObject& object) {
    Transform* p = object.mTransform.mParent;
    return p ? p->gameObject().mChildren : mRoots;
}

// Hands ownership to the caller: dropping the result destroys the object, as DestroyImmediate
// does, and SetParent stores it in another list. Returns null if the object is not in its sibling
// list.
std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    auto& list = SiblingsOf(object);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.end()) return nullptr;
    // Its physics nodes leave the chain above it.
    if (const int n = object.mTransform.mPhysicsNodes; n > 0) {
        // Needs the old parent link, so it must run before mParent is cleared below.
        for (Transform* t = object.mTransform.mParent; t; t = t->mParent) t->mPhysicsNodes -= n;
        Transform::NotePhysicsChange();
    }
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    object.mTransform.mParent = nullptr;
    return owned;
}

void World::DestroyImmediate(GameObject* object) {
    if (!object || object->mDestroying) return;
    std::vector<Handle<GameObject>> objects;
    CollectSubtree(*object, objects);
    for (auto& h : objects)
        if (h) h->mDestroying = true;
    // OnDisable for the whole subtree first, then OnDestroy, as objects leave together.
    for (auto& h : objects) {
        if (!h) continue;
        for (std::size_t i = 0; i < h->mComponents.size(); ++i) {
            Component* c = h->mComponents[i].get();
            if (c->mEnabledCalled) {
                c->mEnabledCalled = false;
                c->OnDisable();
                if (!h) break;
            }
        }
    }
    for (auto& h : objects) {
        if (!h) continue;
        for (std::size_t i = 0; i < h->mComponents.size(); ++i) {
            Component* c = h->mComponents[i].get();
            if (c->mDestroyed) continue;
            c->mDestroyed = true;
            // A component that never had Awake gets no OnDestroy, so the two stay paired.
            if (c->mAwoken) c->OnDestroy();
            if (!h) break;
        }
    }
    // A callback may have destroyed an ancestor and this object with it; there is then nothing
    // left to detach.
    if (!objects.front()) return;
    std::unique_ptr<GameObject> owned = Detach(*object);
    owned.reset();  // frees the subtree; handles read empty from here on
}

void World::DestroyImmediate(Component* component) {
    if (!component || component->mDestroyed) return;
    GameObject& owner = *component->mGameObject;
    Handle<Component> h(component);
    if (component->mEnabledCalled) {
        component->mEnabledCalled = false;
        component->OnDisable();
    }
    if (!h) return;
    // Set ahead of OnDestroy so that a repeated request from inside the callback returns early.
    component->mDestroyed = true;
    if (component->mAwoken) component->OnDestroy();
    if (!h) return;
    Unregister(*component);
    auto& list = owner.mComponents;
    // Looked up only now, since the callbacks may have added or removed components. Erasing the
    // entry frees the component.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it != list.end()) list.erase(it);
}

void World::FlushDestroyed() {
    // Destruction may request more destruction: loop until nothing is left.
    while (!mPendingObjects.empty() || !mPendingComponents.empty()) {
        // The batch is moved out first, so requests made by callbacks collect in the emptied
        // member list and are handled on the next pass.
        auto components = std::move(mPendingComponents);
        mPendingComponents.clear();
        for (auto& h : components)
            if (Component* c = h.Get()) DestroyImmediate(c);
        auto objects = std::move(mPendingObjects);
        mPendingObjects.clear();
        for (auto& h : objects)
            if (GameObject* o = h.Get()) DestroyImmediate(o);
    }
    Compact();
}

void World::DestroySceneObjects() {
    // Collected up front because each destruction erases from mRoots. The handle check below
    // covers a root already destroyed by another root's callback.
    std::vector<Handle<GameObject>> doomed;
    for (const auto& r : mRoots)
        if (!r->mDontDestroyOnLoad) doomed.emplace_back(r.get());
    for (auto& h : doomed)
        if (h) DestroyImmediate(h.Get());
    Compact();
}

void World::Clear() {
    while (!mRoots.empty()) DestroyImmediate(mRoots.back().get());
    // Roots marked to survive loads are gone as well by now, so leftover requests are simply
    // dropped.
    mPendingObjects.clear();
    mPendingComponents.clear();
    Compact();
}

}  // namespace engine
