/*
 * Implements the placement, layout rules, coordinate conversion and drawing entry shared by the UI
 * objects. UIDrawState::Of turns one object's placement into a matrix; drawing and root-to-local
 * conversion chain these matrices from the root down, while local-to-root applies them one by one
 * going up. Parent resizes and safe-area changes both end in Follow2D, which edits the stored
 * position and size.
 */
#include "platform/ui/GObject.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"

namespace engine {

void UIEventList::Call(UIEvent& e) const {
    // A callback may add or clear callbacks: walk a copy.
    if (mCallbacks.empty()) return;
    // Callbacks added during the call wait for the next event, and ones cleared meanwhile still
    // run in this one.
    auto copy = mCallbacks;
    for (auto& cb : copy) cb(e);
}

GObject::GObject() = default;
GObject::~GObject() = default;

void GObject::RemoveFromParent() {
    if (mParent) mParent->RemoveChild(this);
}

void GObject::SetPosition(float x, float y) {
    mX = x;
    mY = y;
}

void GObject::SetSize(float w, float h) {
    mWidth = w;
    mHeight = h;
}

namespace {

// One axis of a relation (0 keeps the near edge, 1 the far edge, 2 the
// centre, 3 both): how far the object moves and grows when the edges it is
// measured from move by `nearShift` and `farShift`.
struct AxisChange {
    float move = 0, grow = 0;
};
// Follow serves both axes with one plain number, so the two enums must keep matching values.
static_assert(static_cast<int>(Relations::H::Right) == 1 && static_cast<int>(Relations::H::Center) == 2 &&
              static_cast<int>(Relations::H::Width) == 3 && static_cast<int>(Relations::V::Bottom) == 1 &&
              static_cast<int>(Relations::V::Middle) == 2 && static_cast<int>(Relations::V::Height) == 3);
// When a parent grows by 100 (near 0, far 100), rule 1 moves the object by 100, rule 2 moves it by
// 50, rule 3 grows it by 100 and the default leaves it in place.
AxisChange Follow(int rule, float nearShift, float farShift) {
    switch (rule) {
        case 1:
            return {farShift, 0};
        case 2:
            return {(nearShift + farShift) * 0.5f, 0};
        case 3:
            return {nearShift, farShift - nearShift};
        default:
            return {nearShift, 0};
    }
}

}  // namespace

void GObject::Follow2D(float left, float right, float top, float bottom) {
    const AxisChange x = Follow(static_cast<int>(mRelations.x), left, right);
    const AxisChange y = Follow(static_cast<int>(mRelations.y), top, bottom);
    mX += x.move;
    mY += y.move;
    // Goes through the virtual SetSize so that subclasses see the resize, and stops at zero when
    // the parent shrinks by more than the object's size.
    if (x.grow != 0.0f || y.grow != 0.0f) SetSize(std::max(0.0f, mWidth + x.grow), std::max(0.0f, mHeight + y.grow));
}

void GObject::ApplyRelations(float dw, float dh) { Follow2D(0.0f, dw, 0.0f, dh); }

void GObject::ApplySafeArea(const Insets& insets) {
    // Insets are applied as differences, so repeating the same ones changes nothing. Going from
    // none to top 96 and bottom 48 moves a Height object down 96 and shrinks it by 144.
    if (!mRelations.safe || insets == mSafeApplied) return;
    // The safe area's edges move in from the screen's by the change in the insets.
    Follow2D(insets.left - mSafeApplied.left, mSafeApplied.right - insets.right, insets.top - mSafeApplied.top,
             mSafeApplied.bottom - insets.bottom);
    mSafeApplied = insets;
}

// Climbs to the topmost object, which must be a showing Window; a detached tree therefore counts
// as off stage even when all of it is visible.
bool GObject::onStage() const {
    const GObject* o = this;
    while (o) {
        if (!o->mVisible) return false;
        if (!o->mParent) {
            auto* w = dynamic_cast<const Window*>(o);
            return w && w->isShowing();
        }
        o = o->mParent;
    }
    return false;
}

// ---- transforms -----------------------------------------------------------------

UIDrawState UIDrawState::Of(const GObject& o) {
    // parent = position + pivotPx + R * S * (local - pivotPx)
    const float px = o.pivot().x * o.width(), py = o.pivot().y * o.height();
    const float r = o.rotation() * kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    UIDrawState s;
    s.a = cs * o.scaleX();
    s.b = sn * o.scaleX();
    s.c = -sn * o.scaleY();
    s.d = cs * o.scaleY();
    // The translation is chosen so that the pivot stays put. With x 10, width 100, pivot 0.5 and
    // scale 2, tx is 10 + 50 - 100 = -40, and local 50 lands on 60, as it does unscaled.
    s.tx = o.x() + px - (s.a * px + s.c * py);
    s.ty = o.y() + py - (s.b * px + s.d * py);
    s.alpha = o.alpha();
    return s;
}

// Matrix product with the child's transform applied first and this one second; swapping the two
// would scale and rotate the child's offset wrongly.
UIDrawState UIDrawState::Child(const GObject& child) const {
    UIDrawState l = Of(child);
    UIDrawState r;
    r.a = a * l.a + c * l.b;
    r.b = b * l.a + d * l.b;
    r.c = a * l.c + c * l.d;
    r.d = b * l.c + d * l.d;
    r.tx = a * l.tx + c * l.ty + tx;
    r.ty = b * l.tx + d * l.ty + ty;
    r.alpha = alpha * l.alpha;
    return r;
}

UIDrawState UIDrawState::Inverse() const {
    UIDrawState r;
    float det = a * d - b * c;
    // A scale of 0 leaves nothing to invert; the result then undoes just the translation, which
    // avoids a division by zero.
    if (std::fabs(det) < 1e-12f) {
        r.tx = -tx;
        r.ty = -ty;
        return r;
    }
    float id = 1.0f / det;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    r.alpha = alpha;
    return r;
}

Vec2 GObject::LocalToRoot(Vec2 local) const {
    Vec2 p = local;
    for (const GObject* o = this; o; o = o->parent()) p = UIDrawState::Of(*o).Apply(p);
    return p;
}

Vec2 GObject::RootToLocal(Vec2 root) const {
    // Build the chain from the root down, then invert.
    std::vector<const GObject*> chain;
    for (const GObject* o = this; o; o = o->parent()) chain.push_back(o);
    UIDrawState s;
    // Child expects the parent's state on the left, hence the walk from the topmost object down to
    // this one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = s.Child(**it);
    return s.Inverse().Apply(root);
}

Vec2 GObject::TransformPoint(Vec2 local, const GObject& target) const { return target.RootToLocal(LocalToRoot(local)); }

// The far edges are excluded, so neighbours sharing an edge are not both hit and an empty object
// is never hit.
bool GObject::HitTestLocal(Vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < mWidth && p.y < mHeight; }

// ---- drawing --------------------------------------------------------------------------

void GObject::Draw(RenderModule& module, const UIDrawState& parentState) {
    if (!mVisible || mAlpha <= 0.0f) return;
    UIDrawState s = parentState.Child(*this);
    // Tests the product of the alphas, so a nearly transparent ancestor also stops the drawing.
    if (s.alpha <= 0.001f) return;
    DrawSelf(module, s);
}

void GObject::DrawSelf(RenderModule&, const UIDrawState&) {}

void GObject::ApplyGear() {
    Controller* c = mGear.controller;
    if (!c) return;
    const int page = c->selectedIndex();
    // An empty page list leaves the visibility as it was set elsewhere.
    if (!mGear.visiblePages.empty()) {
        bool on = false;
        for (int p : mGear.visiblePages) on = on || p == page;
        mVisible = on;
    }
    // A page with no entry keeps the current position, and with duplicate entries the last one
    // wins. The looks below behave the same way.
    for (const auto& [p, xy] : mGear.positions)
        if (p == page) SetPosition(xy.x, xy.y);
    for (const auto& look : mGear.looks)
        if (look.page == page) {
            mAlpha = look.alpha;
            grayed = look.grayed;
        }
}

}  // namespace engine
