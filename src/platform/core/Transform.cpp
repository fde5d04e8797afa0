/*
 * Keeps a node's local placement as the source of truth and derives world values from it on
 * demand. Setters write local values and call Changed; world getters go through RefreshWorld,
 * which walks up the parents and recomputes just the stale caches. Reparenting moves the owning
 * pointer between child lists with World's help, then settles physics counts, placement and active
 * state in that order.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace engine {

void Transform::Changed() {
    // The stamp makes RefreshWorld recompute this node; descendants notice through the version
    // number it then takes, so they need no visit here.
    ++mChangeStamp;
    if (mPhysicsNodes > 0) ++sPhysicsChanges;
}

void Transform::AddPhysicsNodes(int count) {
    // The count is kept on this node and each ancestor, so Changed can tell without a search
    // whether a move affects physics below. Pass a negative count to take nodes out.
    for (Transform* t = this; t; t = t->mParent) t->mPhysicsNodes += count;
    ++sPhysicsChanges;
}

// ---- hierarchy -----------------------------------------------------------------

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == mParent) {
        SetAsLastSibling();
        return;
    }
    // A cycle would make the parent walks in RefreshWorld and root endless.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        Debug::Log("cannot make " + mOwner->name() + " a child of its own descendant " + parent->gameObject().name());
        return;
    }
    World& world = mOwner->world();
    // World values and active state must be read before Detach, which clears mParent and so
    // changes what they evaluate to.
    const bool wasActive = mOwner->activeInHierarchy();
    const Affine worldMatrix = localToWorldMatrix();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    std::unique_ptr<GameObject> owned = world.Detach(*mOwner);
    if (!owned) return;
    mParent = parent;
    if (parent) {
        parent->gameObject().mChildren.push_back(std::move(owned));
        // The survive-loading mark is read on roots alone, so it is dropped once the object has a
        // parent.
        mOwner->mDontDestroyOnLoad = false;
    } else {
        world.mRoots.push_back(std::move(owned));
    }
    // The physics nodes below move with it (Detach took them off the old chain).
    for (Transform* t = mParent; t && mPhysicsNodes > 0; t = t->mParent) t->mPhysicsNodes += mPhysicsNodes;

    // Solves for the local values that reproduce the saved world placement under the new parent.
    // Without this branch the old local values stay and the node may jump.
    if (worldPositionStays) {
        Affine parentInv = parent ? parent->worldToLocalMatrix() : Affine{};
        mLocalPosition = parentInv.TransformPoint(worldMatrix.t);
        mLocalRotation = parent ? parent->rotation().Inverse() * worldRot : worldRot;
        mLocalEuler = mLocalRotation.EulerAngles();
        Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
        // A world scale of 6 under a parent scale of 2 gives 3; under a near-zero parent scale the
        // world value is kept to avoid dividing by zero.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        mLocalScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    Changed();
    // Awake, OnEnable or OnDisable are due only if the new parent chain changed the effective
    // active state.
    if (wasActive != mOwner->activeInHierarchy()) world.Reconcile(*mOwner);
}

int Transform::childCount() const { return static_cast<int>(mOwner->mChildren.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &mOwner->mChildren[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    const auto& list = mParent ? mParent->gameObject().mChildren : mOwner->world().roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == mOwner) return static_cast<int>(i);
    return -1;
}

void Transform::SetAsLastSibling() {
    auto& list = mOwner->world().SiblingsOf(*mOwner);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == mOwner; });
    if (it == list.end()) return;
    // Shifts the later siblings forward by one: moving B in [A, B, C, D] gives [A, C, D, B]. If
    // the node is already last, nothing moves.
    std::rotate(it, it + 1, list.end());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // An empty path returns this node, and empty or "." parts are skipped, so "A//B" equals "A/B".
    // Stepping above a root with ".." ends in null.
    while (!path.empty() && cur) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->mParent;
            continue;
        }
        const Transform* next = nullptr;
        // The first child with a matching name wins; there is no backtracking to a later namesake
        // if the rest of the path fails.
        for (const auto& child : cur->mOwner->mChildren)
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at the node itself, so a node counts as a child of itself.
    for (const Transform* t = this; t; t = t->mParent)
        if (t == &other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->mParent) t = t->mParent;
    return t;
}

// ---- local placement ----------------------------------------------------------

void Transform::SetLocalPosition(Vec3 p) {
    mLocalPosition = p;
    Changed();
}

void Transform::SetLocalEulerAngles(Vec3 degrees) {
    // The angles are stored as given, so 370 reads back as 370 and Rotate keeps adding to it.
    // SetLocalRotation instead derives them from the quaternion.
    mLocalEuler = degrees;
    mLocalRotation = Quat::Euler(degrees);
    Changed();
}

void Transform::SetLocalRotation(const Quat& q) {
    mLocalRotation = q;
    mLocalEuler = q.EulerAngles();
    Changed();
}

void Transform::SetLocalScale(Vec3 s) {
    mLocalScale = s;
    Changed();
}

// ---- world placement ----------------------------------------------------------

void Transform::RefreshWorld() const {
    static std::uint64_t versions = 0;  // the main thread's; one number per recomputation
    // Ancestors come first, so the parent's version and matrix are current before they are
    // compared and used below.
    if (mParent) mParent->RefreshWorld();
    const std::uint64_t parentVersion = mParent ? mParent->mWorldVersion : 0;
    // For example, if the parent was at version 7 when this node was computed and has since moved
    // to 12, the mismatch forces a recomputation. Version 0 must be tested too, because a fresh
    // node's stamps already match.
    if (mWorldVersion != 0 && mStampUsed == mChangeStamp && mParentUsed == mParent &&
        mParentVersionUsed == parentVersion)
        return;
    const Affine local = Affine::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    mWorldMatrix = mParent ? mParent->mWorldMatrix * local : local;
    mWorldRotation = mParent ? mParent->mWorldRotation * mLocalRotation : mLocalRotation;
    mStampUsed = mChangeStamp;
    mParentUsed = mParent;
    mParentVersionUsed = parentVersion;
    mWorldVersion = ++versions;
}

Affine Transform::localToWorldMatrix() const {
    RefreshWorld();
    return mWorldMatrix;
}

Affine Transform::worldToLocalMatrix() const {
    RefreshWorld();
    // The inverse is computed only when asked for, and at most once per world version.
    if (mInverseVersion != mWorldVersion) {
        mWorldInverse = mWorldMatrix.Inverse();
        mInverseVersion = mWorldVersion;
    }
    return mWorldInverse;
}

Vec3 Transform::position() const {
    return mParent ? mParent->localToWorldMatrix().TransformPoint(mLocalPosition) : mLocalPosition;
}

void Transform::SetPosition(Vec3 p) {
    // Converts the world point into the parent's space, since only local values are stored.
    mLocalPosition = mParent ? mParent->worldToLocalMatrix().TransformPoint(p) : p;
    Changed();
}

Quat Transform::rotation() const {
    if (!mParent) return mLocalRotation;
    RefreshWorld();
    return mWorldRotation;
}

// World rotation is parent * local, so local is the parent's inverse * world.
void Transform::SetRotation(const Quat& q) { SetLocalRotation(mParent ? mParent->rotation().Inverse() * q : q); }

Vec3 Transform::lossyScale() const {
    Vec3 s = mLocalScale;
    for (const Transform* p = mParent; p; p = p->mParent)
        s = {s.x * p->mLocalScale.x, s.y * p->mLocalScale.y, s.z * p->mLocalScale.z};
    return s;
}

Vec3 Transform::right() const { return rotation() * Vec3{1, 0, 0}; }
Vec3 Transform::up() const { return rotation() * Vec3{0, 1, 0}; }
Vec3 Transform::forward() const { return rotation() * Vec3{0, 0, 1}; }

void Transform::SetRight(Vec3 dir) {
    // A direction with almost no x and y has no usable angle, so the node keeps its rotation.
    if (dir.xy().SqrMagnitude() < 1e-12f) return;
    SetRotation(Quat::Euler({0, 0, std::atan2(dir.y, dir.x) * kRad2Deg}));
}

void Transform::SetUp(Vec3 dir) {
    if (dir.xy().SqrMagnitude() < 1e-12f) return;
    // The y axis sits 90 degrees ahead of the x axis: direction (0, 1) gives 90 - 90 = 0, and (1,
    // 0) gives -90.
    SetRotation(Quat::Euler({0, 0, std::atan2(dir.y, dir.x) * kRad2Deg - 90.0f}));
}

}  // namespace engine
