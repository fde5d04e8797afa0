/*
 * Keeps an ordered list of children and passes size changes, drawing, time and gear updates down
 * to them. Children are held by shared pointers and point back with a plain mParent, so each path
 * that drops a child also clears that pointer. List order is drawing order, later children on top.
 * Controllers and transitions are owned outright and get a plain owner pointer when added.
 */
#include "platform/ui/GComponent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

GComponent::GComponent() = default;
GComponent::~GComponent() {
    // Someone else may still hold a child, which would otherwise keep a pointer to a destroyed
    // parent.
    for (auto& c : mChildren) c->mParent = nullptr;
}

GObject* GComponent::AddChild(std::shared_ptr<GObject> child) { return AddChildAt(std::move(child), numChildren()); }

GObject* GComponent::AddChildAt(std::shared_ptr<GObject> child, int index) {
    if (!child) return nullptr;
    GObject* raw = child.get();
    if (raw->mParent == this) {
        // Moving a child within its own parent: index counts positions after it was taken out.
        // With A, B, C, moving A to 2 leaves B, C and then gives B, C, A.
        auto it = std::find_if(mChildren.begin(), mChildren.end(), [&](auto& c) { return c.get() == raw; });
        std::shared_ptr<GObject> keep = *it;
        mChildren.erase(it);
        index = std::clamp(index, 0, numChildren());
        mChildren.insert(mChildren.begin() + index, std::move(keep));
        return raw;
    }
    // The old parent gives up its reference here, but the child parameter still holds the object.
    if (raw->mParent) raw->mParent->RemoveChild(raw);
    raw->mParent = this;
    index = std::clamp(index, 0, numChildren());
    mChildren.insert(mChildren.begin() + index, std::move(child));
    return raw;
}

std::shared_ptr<GObject> GComponent::RemoveChild(GObject* child) {
    auto it = std::find_if(mChildren.begin(), mChildren.end(), [&](auto& c) { return c.get() == child; });
    if (it == mChildren.end()) return nullptr;
    // Taken before the erase, which might otherwise drop the last reference and destroy the child.
    std::shared_ptr<GObject> keep = *it;
    mChildren.erase(it);
    keep->mParent = nullptr;
    return keep;
}

void GComponent::RemoveChildren() {
    for (auto& c : mChildren) c->mParent = nullptr;
    mChildren.clear();
}

GObject* GComponent::GetChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return mChildren[static_cast<std::size_t>(index)].get();
}

GObject* GComponent::GetChild(std::string_view childName) const {
    for (const auto& c : mChildren)
        if (c->name == childName) return c.get();
    return nullptr;
}

// Takes one name off the path per round: "AnimCom/n2" looks up "AnimCom", then "n2" inside it. An
// empty path gives null, and a name that itself contains a dot or slash cannot be reached.
GObject* GComponent::GetChildByPath(std::string_view path) const {
    const GComponent* cur = this;
    GObject* found = nullptr;
    while (!path.empty()) {
        std::size_t cut = path.find_first_of("./");
        std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        // Names are left, but the last object found is not a component and so has no children to
        // search.
        if (!cur) return nullptr;
        found = cur->GetChild(part);
        if (!found) return nullptr;
        cur = found->asCom();
    }
    return found;
}

int GComponent::GetChildIndex(const GObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (mChildren[static_cast<std::size_t>(i)].get() == child) return i;
    return -1;
}

std::shared_ptr<GObject> GComponent::SharedChild(const GObject* child) const {
    for (const auto& c : mChildren)
        if (c.get() == child) return c;
    return nullptr;
}

Controller* GComponent::GetController(std::string_view n) const {
    for (const auto& c : mControllers)
        if (c->name == n) return c.get();
    return nullptr;
}

Controller* GComponent::AddController(std::string n, std::vector<std::string> pages, int selected) {
    auto c = std::make_unique<Controller>();
    c->name = std::move(n);
    c->pages = std::move(pages);
    c->owner = this;
    Controller* raw = c.get();
    mControllers.push_back(std::move(c));
    // A new controller already stands at page 0, so only another page needs selecting. This comes
    // after owner is set, so the owner's gears follow.
    if (selected != 0) raw->SetSelectedIndex(selected);
    return raw;
}

Transition* GComponent::GetTransition(std::string_view n) const {
    for (const auto& t : mTransitions)
        if (t->name == n) return t.get();
    return nullptr;
}

Transition* GComponent::AddTransition(std::unique_ptr<Transition> t) {
    t->owner = this;
    mTransitions.push_back(std::move(t));
    return mTransitions.back().get();
}

void GComponent::SetSize(float w, float h) {
    // Measured before the base call stores the new size. Going from 100 to 120 wide hands the
    // children a dw of 20.
    const float dw = w - mWidth, dh = h - mHeight;
    GObject::SetSize(w, h);
    if (dw == 0.0f && dh == 0.0f) return;
    for (auto& c : mChildren) c->ApplyRelations(dw, dh);
}

bool GComponent::HitTestLocal(Vec2 local) const { return opaque && GObject::HitTestLocal(local); }

void GComponent::DrawSelf(RenderModule& module, const UIDrawState& state) {
    if (clip) {
        // A mirrored state can swap the two corners. With a.x at 200 and b.x at 100, the clip
        // starts at 100 and is 100 wide.
        Vec2 a = state.Apply({0, 0}), b = state.Apply({mWidth, mHeight});
        module.SetClip(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    // Children may be added or removed by nothing during drawing; a plain walk is fine.
    for (const auto& c : mChildren) c->Draw(module, state);
    if (clip) module.SetClip(0, 0, 0, 0);
}

void GComponent::Advance(float dt) {
    for (auto& t : mTransitions) t->Advance(dt);
    // A child may remove itself while it advances: then the next child has
    // moved into its place and must not be skipped.
    for (std::size_t i = 0; i < mChildren.size();) {
        GObject* c = mChildren[i].get();
        // Only components have anything to advance (their transitions and
        // children); a leaf is passed over without a call or a reference.
        if (!c->asCom()) {
            ++i;
            continue;
        }
        // Holds the child for the length of its own Advance, even if it removes itself and the
        // list had the last reference.
        std::shared_ptr<GObject> keep = mChildren[i];
        c->Advance(dt);
        // With A, B, C and B removing itself at index 1, C now stands there, so i stays at 1 and C
        // is advanced next.
        if (i < mChildren.size() && mChildren[i].get() == c) ++i;
    }
}

void GComponent::ApplyGears() {
    for (auto& c : mChildren) c->ApplyGear();
}

}  // namespace engine
