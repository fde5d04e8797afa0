/*
 * Owns the tree of game objects and drives the callbacks of their components. Registered
 * components sit in mComponents in creation order, and those that want updates join mUpdaters once
 * enabled, sorted by the same order. Reconcile turns changes of active state into Awake, OnEnable
 * and OnDisable, and the Run methods then call Start and the per-frame callbacks. Destroy only
 * queues, and FlushDestroyed carries the requests out. Callbacks may create, toggle or destroy
 * things, so removal leaves null entries that Compact closes when no walk is running, and handles
 * show which objects are gone.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"

namespace engine {

// Clears in the body, while the members that OnDisable and OnDestroy may reach through the world
// still exist.
World::~World() { Clear(); }

// The world or the parent object keeps the ownership, and the returned pointer is only a view. The
// new object goes last among its siblings.
GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    if (parent) {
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

// "A/B/C" takes the first root named A and hands "B/C" to Transform::Find. A bare name tries the
// roots first and then the whole tree, while a path whose first name is no root gives null. Active
// state plays no part.
GameObject* World::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    GameObject* root = FindChildByName(mRoots, path.substr(0, slash));
    if (!root) {
        // A bare name: search the whole scene, depth first, like a by-name lookup.
        if (slash != std::string_view::npos) return nullptr;
        std::vector<const GameObject*> stack;
        // Pushed in reverse so that the first sibling is popped first.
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
    // mSlot is the index in mComponents and changes when Compact moves entries. mOrder stays the
    // same and is the sort key of mUpdaters.
    c.mSlot = static_cast<int>(mComponents.size());
    c.mOrder = mNextOrder++;
    mComponents.push_back(&c);
    // It joins the update list when it is first enabled (JoinUpdates).
    ++mLiveComponents;
}

// A second call returns at once, because the first leaves the slot at -1. Entries are set to null,
// not erased, so the indices of a running walk stay valid.
void World::Unregister(Component& c) {
    if (c.mSlot < 0) return;
    mComponents[static_cast<std::size_t>(c.mSlot)] = nullptr;
    c.mSlot = -1;
    if (c.mInUpdateList) {
        // The search works among null entries too, since each Updater carries its own copy of the
        // order.
        auto it = std::lower_bound(mUpdaters.begin(), mUpdaters.end(), c.mOrder,
                                   [](const Updater& u, std::uint64_t order) { return u.order < order; });
        if (it != mUpdaters.end() && it->c == &c) it->c = nullptr;
        c.mInUpdateList = false;
    }
    --mLiveComponents;
    mHoles = true;
}

void World::JoinUpdates(Component& c) {
    // A component disabled earlier in the frame is still in the list, so enabling it again inserts
    // nothing.
    if (c.mInUpdateList || c.mSlot < 0 || !c.WantsUpdates()) return;
    c.mInUpdateList = true;
    // Mostly the newest component, which goes at the end.
    auto it = mUpdaters.end();
    if (!mUpdaters.empty() && mUpdaters.back().order > c.mOrder)
        it = std::lower_bound(mUpdaters.begin(), mUpdaters.end(), c.mOrder,
                              [](const Updater& u, std::uint64_t order) { return u.order < order; });
    // Taken before the insert, which may reallocate and make `it` invalid.
    const std::size_t at = static_cast<std::size_t>(it - mUpdaters.begin());
    mUpdaters.insert(it, Updater{&c, c.mOrder});
    // A walk under way calls it if it would have in place (it was there before the walk
    // and comes after the entry being called), and moves on past the entries it shifted.
    if (mWalking && c.mOrder < mWalkLimit) {
        // With the walk at entry 5 of 10, an insert at 3 moves the running entry to 6 and the end
        // to 11. An insert at 8 moves only the end, and the newcomer is reached later in this
        // walk.
        ++mWalkEnd;
        if (at <= mWalkAt) ++mWalkAt;
    }
}

void World::Compact() {
    // Moving entries would upset mWalkAt, so a running walk puts this off. mHoles stays set and a
    // later call does the work.
    if (!mHoles || mWalking) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < mComponents.size(); ++r) {
        if (Component* c = mComponents[r]) {
            c->mSlot = static_cast<int>(w);
            mComponents[w++] = c;
        }
    }
    mComponents.resize(w);
    // Disabled components leave the update list here, between frames.
    w = 0;
    for (std::size_t r = 0; r < mUpdaters.size(); ++r) {
        Component* c = mUpdaters[r].c;
        if (!c) continue;
        // Clearing the flag lets JoinUpdates insert the component again when it is next enabled.
        if (!c->mEnabledCalled) {
            c->mInUpdateList = false;
            continue;
        }
        mUpdaters[w++] = mUpdaters[r];
    }
    mUpdaters.resize(w);
    mHoles = false;
}

template <class Step>
void World::WalkUpdaters(Step step) {
    // Not re-entrant: the frame's loops run one after another.
    mWalking = true;
    // The end is fixed here, so a component created by a callback waits for the next walk.
    // mWalkLimit is the first order number not yet given out, which tells JoinUpdates who is older
    // than this walk.
    mWalkEnd = mUpdaters.size();
    mWalkLimit = mNextOrder;
    for (mWalkAt = 0; mWalkAt < mWalkEnd; ++mWalkAt) {
        Component* c = mUpdaters[mWalkAt].c;
        if (c) step(*c);
    }
    mWalking = false;
}

// ---- lifecycle ----------------------------------------------------------------

void World::ReconcileComponent(Component& c, bool objectActive) {
    if (c.mDestroyed) return;
    if (objectActive && !c.mAwoken) {
        // Set before the call, so a nested Reconcile started from Awake does not run it twice.
        // Awake needs only an active object, even if the component itself is disabled.
        c.mAwoken = true;
        c.Awake();
        if (c.mDestroyed || c.mSlot < 0) return;
        // Awake may have switched the object off, so the caller's value is read again.
        objectActive = c.mGameObject->activeInHierarchy();
    }
    bool want = objectActive && c.mEnabled && c.mAwoken;
    if (want && !c.mEnabledCalled) {
        c.mEnabledCalled = true;
        if (!c.mStarted) mStartsDue = true;
        JoinUpdates(c);
        c.OnEnable();
    } else if (!want && c.mEnabledCalled) {
        c.mEnabledCalled = false;
        if (c.mInUpdateList) mHoles = true;  // it leaves the update list at the end of the frame
        c.OnDisable();
    }
}

// Lists the subtree breadth first, using `out` itself as the queue: A with children B and C, and D
// under B, gives A, B, C, D. `out` must start empty. It is walked by index because appending may
// reallocate it.
void World::CollectSubtree(GameObject& root, std::vector<Handle<GameObject>>& out) {
    out.emplace_back(&root);
    for (std::size_t i = 0; i < out.size(); ++i) {
        GameObject* o = out[i].Get();
        if (!o) continue;
        for (const auto& child : o->mChildren) out.emplace_back(child.get());
    }
}

// Does nothing while mSuspended is set, so changes made in that time take effect only through a
// later call.
void World::Reconcile(GameObject& root) {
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
            // The active state is read anew for each component, since the callback before it may
            // have changed it.
            ReconcileComponent(*c, o->activeInHierarchy());
            if (!h) break;
        }
    }
}

// Calls Start itself when a physics step reaches a component before RunUpdate has.
void World::RunFixedUpdate() {
    WalkUpdaters([this](Component& c) {
        if (!c.mEnabledCalled) return;
        if (!c.mStarted) {
            c.mStarted = true;
            c.Start();
            // Start may have destroyed the component, which sets its entry to null. The entry is
            // compared first, so that `c` is not read once it is gone; mWalkAt still points at it
            // even if Start caused inserts.
            if (mUpdaters[mWalkAt].c != &c || !c.mEnabledCalled) return;
        }
        c.FixedUpdate();
    });
}

void World::RunUpdate() {
    // Start runs for every enabled component, updating or not, in creation
    // order; the walk is needed only once something was enabled unstarted.
    if (mStartsDue) {
        // Cleared before the loop, so a component first enabled by one of these Start calls raises
        // it again for the next frame.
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
    WalkUpdaters([](Component& c) {
        // A component first enabled during this walk has not started yet, so it waits for the next
        // RunUpdate.
        if (c.mStarted && c.mEnabledCalled) c.Update();
    });
}

void World::RunLateUpdate() {
    WalkUpdaters([](Component& c) {
        if (c.mStarted && c.mEnabledCalled) c.LateUpdate();
    });
}

// ---- destruction ---------------------------------------------------------------

void World::Destroy(GameObject* object) {
    // Until FlushDestroyed runs, the object keeps getting its callbacks. The flag prevents a
    // second entry in the queue.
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

// Hands the ownership to the caller, who frees the object by dropping the result. Null means it
// was not in its sibling list.
std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    auto& list = SiblingsOf(object);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.end()) return nullptr;
    // Its physics nodes leave the chain above it.
    if (const int n = object.mTransform.mPhysicsNodes; n > 0) {
        // Each ancestor counts the nodes below it, so one that counted 5 drops to 2 when an object
        // with 3 leaves. The object keeps its own count.
        for (Transform* t = object.mTransform.mParent; t; t = t->mParent) t->mPhysicsNodes -= n;
        Transform::NotePhysicsChange();
    }
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    object.mTransform.mParent = nullptr;
    return owned;
}

// The whole subtree is marked before any callback runs, so a nested call for one of its objects
// returns at once and Reconcile skips them.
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
            // A component that never awoke gets no OnDestroy.
            if (c->mAwoken) c->OnDestroy();
            if (!h) break;
        }
    }
    // A callback may already have freed the object, and then `object` must not be touched.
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
    component->mDestroyed = true;
    if (component->mAwoken) component->OnDestroy();
    if (!h) return;
    // Must come before the erase, which frees the component. The search below runs afresh because
    // callbacks may have changed the list.
    Unregister(*component);
    auto& list = owner.mComponents;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it != list.end()) list.erase(it);
}

void World::FlushDestroyed() {
    // Destruction may request more destruction: loop until nothing is left.
    while (!mPendingObjects.empty() || !mPendingComponents.empty()) {
        // The batch is moved out first, so requests made by its callbacks land in the emptied list
        // and are met by the next round. Components go before objects.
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
    // Collected first, because each destruction changes mRoots. Only the roots' mark counts; one
    // set on a child is not looked at.
    std::vector<Handle<GameObject>> doomed;
    for (const auto& r : mRoots)
        if (!r->mDontDestroyOnLoad) doomed.emplace_back(r.get());
    for (auto& h : doomed)
        if (h) DestroyImmediate(h.Get());
    Compact();
}

// Takes every root, also those marked to survive scene loads, and roots that callbacks add
// meanwhile.
void World::Clear() {
    while (!mRoots.empty()) DestroyImmediate(mRoots.back().get());
    mPendingObjects.clear();
    mPendingComponents.clear();
    Compact();
}

}  // namespace engine
