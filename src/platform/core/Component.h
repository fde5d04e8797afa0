#pragma once
// Components and their lifecycle.
//
// Every component is owned by one GameObject and destroyed with it. The World
// drives the hooks on the main thread, in this order within a frame:
//   FixedUpdate (each 0.02 s physics step), contact hooks (after the step),
//   Start (once, before the first update), Update, timed routines, LateUpdate.
// Awake runs once when the object first becomes active in the hierarchy,
// OnEnable/OnDisable each time the component becomes active and enabled or
// stops being so, and OnDestroy when it is destroyed (after OnDisable).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Handle.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
class Routine;

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *mGameObject; }
    Transform& transform() const;

    /// The registered type name ("SpriteRenderer"); empty for unregistered types.
    const std::string& typeName() const { return mTypeName; }

    bool enabled() const { return mEnabled; }
    /// Enables or disables the component; OnEnable/OnDisable follow when the object is active.
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Same as the GameObject's: the first component of type T, or null.
    template <class T>
    T* GetComponent() const;

    // ---- lifecycle hooks (called by the World; never call them yourself) ----
    /// Once, right after creation when the object is active (else at its first activation).
    virtual void Awake() {}
    virtual void OnEnable() {}
    /// Once, before the first FixedUpdate or Update.
    virtual void Start() {}
    /// Every physics step (0.02 s), before the physics engine steps.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    /// When the component or its object is destroyed. Must not create objects under the dying one.
    virtual void OnDestroy() {}
    /// Contact hooks, delivered after the physics step; handlers may destroy,
    /// change body types and instantiate.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(Collision2D& /*collision*/) {}

    /// Whether this type wants per-frame calls (skipped in the update lists when false).
    virtual bool WantsUpdates() const { return true; }

private:
    friend class GameObject;
    friend class World;
    GameObject* mGameObject = nullptr;
    std::string mTypeName;
    bool mEnabled = true;
    bool mAwoken = false;
    bool mStarted = false;
    bool mEnabledCalled = false;  // OnEnable delivered and OnDisable not yet
    bool mDestroyed = false;      // OnDestroy delivered or pending destruction running
    bool mPendingDestroy = false;
    int mSlot = -1;              // index in the World's component list
    std::uint64_t mOrder = 0;    // creation order in its world (never reused)
    bool mInUpdateList = false;  // in the World's update list (active and enabled, or until the frame ends)
};

/// A scripted component (game behaviours derive from it). Adds timed routines.
class Behaviour : public Component {
public:
    /// Runs `routine` on this behaviour's object: it first runs at once up to
    /// its first wait, then resumes after the frame's updates. It stops when
    /// the behaviour is destroyed or its object becomes inactive.
    void StartCoroutine(Routine&& routine);
    /// Stops every routine this behaviour started.
    void StopAllCoroutines();
};

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return mGameObject->GetComponent<T>();
}
}  // namespace engine
