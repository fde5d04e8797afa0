#pragma once
// The scene graph of one engine: owns the root objects, drives the component
// lifecycle and destroys objects at the end of the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

namespace engine {

class Component;

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    /// A new active object under `parent` (null: a scene root), last among its siblings.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return mRoots; }
    /// An object by name or path from the scene root ("FxCanvas/jiesuan"),
    /// inactive objects included; null when absent.
    GameObject* Find(std::string_view path) const;

    // ---- destruction -------------------------------------------------------
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    /// Runs the destructions requested so far (the end-of-frame step).
    void FlushDestroyed();
    /// Destroys every root that is not marked to survive scene loads.
    void DestroySceneObjects();
    /// Destroys everything (engine shutdown), running OnDisable/OnDestroy.
    void Clear();

    // ---- frame phases (called by the Engine) -------------------------------
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    /// While suspended, new components get no Awake/OnEnable (template building).
    void SuspendActivation() { ++mSuspended; }
    void ResumeActivation() { --mSuspended; }
    /// Brings the lifecycle of every component under `root` in line with its
    /// active and enabled state: Awake where due, then OnEnable/OnDisable.
    void Reconcile(GameObject& root);

    /// Number of live components (tests and benchmarks).
    std::size_t componentCount() const { return mLiveComponents; }
    /// Entries the frame's update loops walk: the components that want per-frame calls and
    /// are active and enabled (a disabled one leaves at the end of its frame).
    std::size_t updateListSize() const { return mUpdaters.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    void Register(Component& c);
    void Unregister(Component& c);
    void Compact();
    /// Puts an enabled component that wants per-frame calls back in the update list, at
    /// its place in creation order; a walk under way sees it as it would have in place.
    void JoinUpdates(Component& c);
    /// Walks the update list in order, calling `step` on each entry; see JoinUpdates.
    template <class Step>
    void WalkUpdaters(Step step);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    void ReconcileComponent(Component& c, bool objectActive);
    static void CollectSubtree(GameObject& root, std::vector<Handle<GameObject>>& out);

    std::vector<std::unique_ptr<GameObject>> mRoots;
    std::vector<Component*> mComponents;  // creation order; null where removed
    // The components that want per-frame calls and are active and enabled, in creation
    // order (a disabled one leaves at the end of the frame, and comes back to its place
    // when enabled again); null where removed. The frame's loops walk only these.
    struct Updater {
        Component* c;
        std::uint64_t order;
    };
    std::vector<Updater> mUpdaters;
    std::uint64_t mNextOrder = 0;
    // The walk under way: the entry at mWalkAt is being called; entries from mWalkEnd on
    // were made during the walk (order from mWalkLimit on), which it leaves for the next.
    bool mWalking = false;
    std::size_t mWalkAt = 0;
    std::size_t mWalkEnd = 0;
    std::uint64_t mWalkLimit = 0;
    bool mStartsDue = false;              // a component was enabled and has not started yet
    std::size_t mLiveComponents = 0;
    bool mHoles = false;
    std::vector<Handle<GameObject>> mPendingObjects;
    std::vector<Handle<Component>> mPendingComponents;
    int mSuspended = 0;
};

}  // namespace engine
