#pragma once
// The retained-mode UI toolkit: display objects laid out in UI-root units of
// the 1080 × 1920 design resolution, drawn above the scene.
//
// Coordinates: an object's position is its top-left corner in its parent's
// coordinates (y downward); scale and rotation turn around its pivot
// (0..1 of its size). Alpha multiplies down the tree.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {

class GComponent;
class GButton;
class GTextField;
class GProgressBar;
class GList;
class Controller;
class RenderModule;
struct UIDrawState;

/// A value a window opener hands over (the window's parameter array).
using UIValue = std::variant<int, float, std::string, Vec3>;

/// Touch callbacks receive the touch position in UI-root units.
struct UIEvent {
    Vec2 rootPosition;
    class GObject* sender = nullptr;
};
using UICallback = std::function<void(UIEvent&)>;

/// Distances from the four edges of a rectangle (UI units).
struct Insets {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const Insets&) const = default;
};

/// How an object follows its parent when the parent is resized, one rule an
/// axis: keep the distance to the near edge (left/top, the default), to the
/// far edge (right/bottom), the offset from the parent's centre
/// (center/middle), or both edges, so the object stretches with the parent
/// (width/height). With `safe` the kept edges are measured from the screen's
/// safe area instead of its edges (clear of notches, cut-outs, rounded corners
/// and gesture bars); it is meant for the children of a full-screen pane.
struct Relations {
    enum class H : unsigned char { Left, Right, Center, Width };
    enum class V : unsigned char { Top, Bottom, Middle, Height };
    H x = H::Left;
    V y = V::Top;
    bool safe = false;
    bool operator==(const Relations&) const = default;
};

/// Listeners of one kind of event, called in the order added.
class UIEventList {
public:
    void Add(UICallback cb) { mCallbacks.push_back(std::move(cb)); }
    void Set(UICallback cb) {
        mCallbacks.clear();
        Add(std::move(cb));
    }
    void Clear() { mCallbacks.clear(); }
    bool empty() const { return mCallbacks.empty(); }
    void Call(UIEvent& e) const;

private:
    std::vector<UICallback> mCallbacks;
};

class GObject : public Trackable {
public:
    GObject();
    ~GObject() override;

    // ---- identity and tree -------------------------------------------------------
    std::string name;
    GComponent* parent() const { return mParent; }
    /// Removes this object from its parent (it stays alive while someone owns it).
    void RemoveFromParent();
    virtual GComponent* asCom() { return nullptr; }
    virtual GButton* asButton() { return nullptr; }
    virtual GTextField* asTextField() { return nullptr; }
    virtual GProgressBar* asProgress() { return nullptr; }
    virtual GList* asList() { return nullptr; }

    // ---- placement (UI units) ----------------------------------------------------
    float x() const { return mX; }
    float y() const { return mY; }
    Vec2 xy() const { return {mX, mY}; }
    void SetPosition(float x, float y);
    void SetXY(Vec2 p) { SetPosition(p.x, p.y); }
    float width() const { return mWidth; }
    float height() const { return mHeight; }
    virtual void SetSize(float w, float h);
    Vec2 pivot() const { return mPivot; }
    void SetPivot(float px, float py) { mPivot = {px, py}; }
    float scaleX() const { return mScaleX; }
    float scaleY() const { return mScaleY; }
    void SetScale(float sx, float sy) {
        mScaleX = sx;
        mScaleY = sy;
    }
    float rotation() const { return mRotation; }  ///< degrees, clockwise on screen
    void SetRotation(float degrees) { mRotation = degrees; }
    float alpha() const { return mAlpha; }
    void SetAlpha(float a) { mAlpha = a; }
    bool visible() const { return mVisible; }
    void SetVisible(bool v) { mVisible = v; }
    /// Whether touches can hit this object (and its children).
    bool touchable() const { return mTouchable; }
    void SetTouchable(bool t) { mTouchable = t; }
    /// Visible itself and through every ancestor, and on the root.
    bool onStage() const;

    // ---- relations (layout on resize) ------------------------------------------------------
    const Relations& relations() const { return mRelations; }
    void SetRelations(Relations r) { mRelations = r; }
    /// Follows a resize of the parent by (dw, dh) UI units, as the relations say.
    void ApplyRelations(float dw, float dh);
    /// Keeps a `safe` object clear of the screen's safe-area `insets` (UI units):
    /// moves (or, when stretched, shrinks) it by the change since the last call.
    void ApplySafeArea(const Insets& insets);

    // ---- conversions -------------------------------------------------------------------
    /// A point in this object's own coordinates to UI-root coordinates and back.
    Vec2 LocalToRoot(Vec2 local) const;
    Vec2 RootToLocal(Vec2 root) const;
    /// A point in this object's own coordinates to another object's.
    Vec2 TransformPoint(Vec2 local, const GObject& target) const;
    /// Whether a point in own coordinates lies inside the object's rectangle.
    virtual bool HitTestLocal(Vec2 local) const;

    // ---- events ------------------------------------------------------------------------
    UIEventList onClick;
    UIEventList onTouchBegin;
    UIEventList onTouchEnd;

    // ---- drawing -----------------------------------------------------------------------
    /// Draws the object with `state` (the parent's transform and alpha).
    void Draw(RenderModule& module, const UIDrawState& state);
    /// Draws this object's own content (not children) in its own coordinates.
    virtual void DrawSelf(RenderModule& module, const UIDrawState& state);

    /// Per-frame work (lists, timelines); called by the root for objects on
    /// screen. Only components (GComponent and its kinds) have any: a
    /// component advances its child components and passes its leaves over,
    /// so a leaf kind must not override this.
    virtual void Advance(float dt) { (void)dt; }

    /// Page-driven looks: visible only on these pages of `controller` (empty: always).
    struct Gear {
        Controller* controller = nullptr;
        std::vector<int> visiblePages;
        std::vector<std::pair<int, Vec2>> positions;  // page -> xy
        struct Look {
            int page;
            float alpha;
            bool grayed;
        };
        std::vector<Look> looks;
    };
    Gear& gear() { return mGear; }
    /// Applies the gear for the controller's current page.
    void ApplyGear();
    bool grayed = false;

protected:
    friend class GComponent;
    friend class GRoot;
    GComponent* mParent = nullptr;
    float mX = 0, mY = 0, mWidth = 0, mHeight = 0;
    Vec2 mPivot{0, 0};
    float mScaleX = 1, mScaleY = 1, mRotation = 0, mAlpha = 1;
    bool mVisible = true;
    bool mTouchable = true;
    Gear mGear;
    Relations mRelations;
    Insets mSafeApplied;  // the safe-area insets already folded into the placement

private:
    // Moves (and stretches) by the relations when the edges this object is
    // measured from move by these amounts (UI units, right and down positive).
    void Follow2D(float left, float right, float top, float bottom);
};

/// A 2D affine transform from an object's coordinates to screen pixels, plus the alpha so far.
struct UIDrawState {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
    float alpha = 1;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The state of a child placed by `child`'s position, pivot, scale and rotation.
    UIDrawState Child(const GObject& child) const;
    /// The local-to-parent transform of an object alone.
    static UIDrawState Of(const GObject& o);
    UIDrawState Inverse() const;
};

}  // namespace engine
