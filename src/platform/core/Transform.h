#pragma once
// A scene node's placement: parent, ordered children, local and world
// position (world units), rotation (Euler degrees) and scale.

#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Quat.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : mOwner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *mOwner; }

    // ---- hierarchy ---------------------------------------------------------
    /// The parent node, or null for a root.
    Transform* parent() const { return mParent; }
    /// Moves this node under `parent` (null: to the scene root), as the last
    /// child. With `worldPositionStays` the world placement is kept, otherwise
    /// the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    /// The child at `index` in order, or null when out of range.
    Transform* GetChild(int index) const;
    /// Position among the parent's children (or among the scene's roots).
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    /// A descendant by name or by a path of names ("FxCanvas/jiesuan"); ".."
    /// steps to the parent. Inactive objects are found too. Null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform* root();

    // ---- local placement ---------------------------------------------------
    Vec3 localPosition() const { return mLocalPosition; }
    void SetLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return mLocalEuler; }
    void SetLocalEulerAngles(Vec3 degrees);
    Quat localRotation() const { return mLocalRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 localScale() const { return mLocalScale; }
    void SetLocalScale(Vec3 s);

    // ---- world placement ---------------------------------------------------
    Vec3 position() const;
    void SetPosition(Vec3 worldPosition);
    Quat rotation() const;
    void SetRotation(const Quat& worldRotation);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    /// The product of the scales up the hierarchy (approximate under rotation, like any engine's).
    Vec3 lossyScale() const;

    /// World axes (unit length): x, y and z of this node.
    Vec3 right() const;
    Vec3 up() const;
    Vec3 forward() const;
    /// Turns the node in the plane so that its x axis (or y axis) points along `dir`.
    void SetRight(Vec3 dir);
    void SetUp(Vec3 dir);

    void Translate(Vec3 delta) { SetPosition(position() + delta); }
    void Rotate(Vec3 eulerDelta) { SetLocalEulerAngles(mLocalEuler + eulerDelta); }

    Affine localToWorldMatrix() const;
    Affine worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().TransformPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().TransformPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }

    /// Bumped whenever this node's own local values change (physics watches it).
    unsigned changeStamp() const { return mChangeStamp; }

    /// Physics nodes (bodies and colliders) registered at this node or below.
    /// The physics world counts its own in and out with AddPhysicsNodes.
    int physicsNodes() const { return mPhysicsNodes; }
    void AddPhysicsNodes(int count);
    /// A count that moves whenever a node holding a physics node, or above
    /// one, changes its placement, parent or layer, and whenever a physics
    /// node comes or goes: while it stands still, no body or collider needs
    /// to look at its chain of nodes again.
    static std::uint64_t physicsChanges() { return sPhysicsChanges; }
    static void NotePhysicsChange() { ++sPhysicsChanges; }

private:
    friend class GameObject;
    friend class World;
    void Changed();
    /// Brings the cached world matrix and rotation up to date: recomputed only
    /// when this node's local values, its parent, or anything above changed.
    void RefreshWorld() const;

    GameObject* mOwner;
    Transform* mParent = nullptr;
    Vec3 mLocalPosition;
    Vec3 mLocalEuler;
    Quat mLocalRotation;
    Vec3 mLocalScale{1.0f, 1.0f, 1.0f};
    unsigned mChangeStamp = 0;
    int mPhysicsNodes = 0;
    static inline std::uint64_t sPhysicsChanges = 0;  // main thread only, like the scene graph
    // The cached world placement and what it was computed from. Each
    // recomputation takes a number from one counter shared by all nodes, so a
    // child can tell whether its parent's cache is still the one it used.
    mutable Affine mWorldMatrix;
    mutable Quat mWorldRotation;
    mutable Affine mWorldInverse;  // of mWorldMatrix when mInverseVersion == mWorldVersion
    mutable std::uint64_t mInverseVersion = 0;
    mutable std::uint64_t mWorldVersion = 0;  // 0: never computed
    mutable std::uint64_t mParentVersionUsed = 0;
    mutable const Transform* mParentUsed = nullptr;
    mutable unsigned mStampUsed = 0;
};

}  // namespace engine
