#include "platform/ui/GRoot.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/detail/PackageBuilder.h"

namespace engine {

// ---- GRoot ----------------------------------------------------------------------------------

GRoot::GRoot(Engine& engine) : mEngine(engine) { Refit(); }
GRoot::~GRoot() = default;

GRoot& GRoot::Install(Engine& engine) {
    // A repeated call returns the existing root, so the overlay is registered once. The render
    // module has to be installed beforehand, or no overlay is added.
    if (auto* r = engine.GetModule<GRoot>()) return *r;
    GRoot& root = engine.Install(std::make_unique<GRoot>(engine));
    if (RenderModule* render = engine.GetModule<RenderModule>())
        render->AddOverlay([&root](RenderModule& m) { root.Draw(m); });
    return root;
}

GRoot& GRoot::Of(Engine& engine) { return RequireModule<GRoot>(engine, "GRoot"); }

GRoot* GRoot::inst() {
    Engine* e = Engine::Current();
    return e ? e->GetModule<GRoot>() : nullptr;
}

void GRoot::SetContentScaleFactor(float designWidth, float designHeight) {
    mDesignW = designWidth;
    mDesignH = designHeight;
    Refit();
}

void GRoot::Refit() {
    const float sw = static_cast<float>(mEngine.screenWidth()), sh = static_cast<float>(mEngine.screenHeight());
    // Pixels per UI unit, from the tighter axis so that the whole design area fits. A 1080 × 2400
    // screen with a 1080 × 1920 design gives min(1, 1.25) = 1 and a root 2400 units high.
    mScale = std::min(sw / mDesignW, sh / mDesignH);
    // A zero-sized screen would otherwise make width() and height() divide by zero. The scale must
    // be settled before safeArea(), which divides by it too.
    if (mScale <= 0) mScale = 1.0f;
    // A new screen size or safe area: the full-screen windows on screen follow
    // at once; the others when they are next shown.
    const Insets safe = safeArea();
    // OnUpdate calls this every frame; an unchanged screen stops here.
    if (sw == mFittedW && sh == mFittedH && safe == mFittedSafe) return;
    mFittedW = sw;
    mFittedH = sh;
    mFittedSafe = safe;
    for (Window* w : mWindows) w->FitScreen();
}

Insets GRoot::DefaultSafeArea(float screenW, float screenH) {
    // Phones taller than 18:9 nearly all have a camera cut-out or notch and
    // rounded corners at the top and a gesture bar at the bottom; shorter
    // screens (16:9 phones, tablets) need no more than the layout's own margins.
    Insets d;
    // 1080 × 2160 is exactly 2.0 and gets the insets; 1080 × 1920 is about 1.78 and does not.
    // These values are already UI units.
    if (screenW > 0 && screenH / screenW >= 2.0f) {
        d.top = 96.0f;
        d.bottom = 48.0f;
    }
    return d;
}

Insets GRoot::safeArea() const {
    const float sw = static_cast<float>(mEngine.screenWidth()), sh = static_cast<float>(mEngine.screenHeight());
    if (!mPlatformSafe) return DefaultSafeArea(sw, sh);
    const Insets& p = *mPlatformSafe;
    // The platform reports pixels: 120 at a scale of 1.5 becomes 80 units.
    return {p.top / mScale, p.right / mScale, p.bottom / mScale, p.left / mScale};
}

void GRoot::SetPlatformSafeArea(std::optional<Insets> pixels) {
    if (pixels) {
        // A NaN never equals itself, so it would defeat the comparison in Refit and relayout the
        // windows every frame. Passing no value at all returns to the default guess.
        auto clean = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
        pixels = Insets{clean(pixels->top), clean(pixels->right), clean(pixels->bottom), clean(pixels->left)};
    }
    mPlatformSafe = pixels;
    Refit();
}

float GRoot::width() const { return static_cast<float>(mEngine.screenWidth()) / mScale; }
float GRoot::height() const { return static_cast<float>(mEngine.screenHeight()) / mScale; }

// The pointer is owned by mPackages and dies when RemovePackage erases the entry.
GRoot::PackageData* GRoot::FindPackage(std::string_view name) const {
    auto it = mPackages.find(name);
    return it == mPackages.end() ? nullptr : it->second.get();
}

bool GRoot::LoadPackage(std::string_view path) {
    std::string name(path);
    // "Fgui/Common" is stored as "Common", while the file is still read by its full path. A name
    // already loaded succeeds without reading again.
    if (name.rfind("Fgui/", 0) == 0) name = name.substr(5);
    if (FindPackage(name)) return true;
    nlohmann::json doc;
    std::string error;
    if (!mEngine.GetResources().ReadJson(path, doc, error)) {
        Debug::Log("ui: cannot add the package \"" + std::string(path) + "\": " + error);
        return false;
    }
    if (!doc.is_object() || !doc.contains("components") || !doc["components"].is_object()) {
        Debug::Log("ui: cannot add the package \"" + std::string(path) + "\": it needs a \"components\" object");
        return false;
    }
    auto p = std::make_unique<PackageData>();
    p->name = name;
    p->components = doc["components"];
    mPackages.emplace(name, std::move(p));
    return true;
}

void GRoot::RemovePackage(std::string_view name) {
    if (auto it = mPackages.find(name); it != mPackages.end()) mPackages.erase(it);
}

std::shared_ptr<GObject> GRoot::Create(std::string_view package, std::string_view component) {
    std::string error;
    std::shared_ptr<GObject> o =
        detail::BuildPackageComponent(*this, std::string(package), std::string(component), error);
    if (!o) Debug::Log("ui: cannot create \"" + std::string(package) + "/" + std::string(component) + "\": " + error);
    return o;
}

// ---- windows --------------------------------------------------------------------------------------

void GRoot::ShowWindow(Window& w) {
    if (w.mShowing || w.mDisposed) return;
    // After every window of lower or equal order.
    auto pos =
        std::find_if(mWindows.begin(), mWindows.end(), [&](Window* o) { return o->sortingOrder > w.sortingOrder; });
    // A newcomer of order 0 among orders 0, 0, 10 goes in third, above its equals and below the
    // 10.
    mWindows.insert(pos, &w);
    w.mShowing = true;
    w.FitScreen();
    if (!w.mInited) {
        // Set before OnInit so that showing the window again from inside it cannot initialise
        // twice.
        w.mInited = true;
        w.OnInit();
    }
    // OnInit may have hidden the window again.
    if (w.mShowing) w.DoShowAnimation();
}

void GRoot::HideWindowImmediately(Window& w) {
    auto it = std::find(mWindows.begin(), mWindows.end(), &w);
    if (it == mWindows.end()) return;
    // The window leaves the list before OnHide, so a nested hide finds nothing and OnHide runs
    // once per showing.
    mWindows.erase(it);
    w.mShowing = false;
    w.OnHide();
}

void GRoot::CloseAllWindows() {
    std::vector<Window*> all = mWindows;
    // Emptied first, so a window that an OnHide shows stays in the new list and is not closed by
    // this loop.
    mWindows.clear();
    for (Window* w : all) {
        w->mShowing = false;
        w->OnHide();
    }
}

// ---- touch ------------------------------------------------------------------------------------------

static GObject* HitIn(GObject& o, Vec2 parentPoint) {
    // Hiding or disabling an object cuts off its whole subtree.
    if (!o.visible() || !o.touchable()) return nullptr;
    Vec2 local = UIDrawState::Of(o).Inverse().Apply(parentPoint);
    if (GComponent* c = o.asCom()) {
        const bool isButton = o.asButton() != nullptr;
        // A button takes the touch as a whole: its children are not searched, so its label or icon
        // is never the target.
        if (!isButton) {
            // Children are tried last to first and before the component's own rectangle, so one
            // that sticks out of its parent can still be hit.
            for (int i = c->numChildren() - 1; i >= 0; --i)
                if (GObject* hit = HitIn(*c->GetChildAt(i), local)) return hit;
        }
        return c->HitTestLocal(local) ? &o : nullptr;
    }
    return o.HitTestLocal(local) ? &o : nullptr;
}

Window* GRoot::WindowOf(const GObject* o) {
    while (o && o->parent()) o = o->parent();
    return dynamic_cast<Window*>(const_cast<GObject*>(o));
}

GObject* GRoot::HitTest(Vec2 rootPoint) const {
    for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it)
        if (GObject* hit = HitIn(**it, rootPoint)) return hit;
    return nullptr;
}

static void Bubble(GObject* target, UIEventList GObject::*list, Vec2 rootPos) {
    // Listeners on the object, then on each ancestor (handles keep us safe if one goes away).
    std::vector<Handle<GObject>> chain;
    // The chain is fixed before the first callback, so reparenting during the event does not
    // change who hears it. The sender is the object whose listeners run, not the original target.
    for (GObject* o = target; o; o = o->parent()) chain.emplace_back(o);
    for (auto& h : chain) {
        if (GObject* o = h.Get()) {
            UIEvent e{rootPos, o};
            (o->*list).Call(e);
        }
    }
}

void GRoot::TouchBegin(Vec2 screen) {
    if (mTouching) return;  // one finger
    // Set even when nothing is hit, so the gesture stays taken until TouchEnd.
    mTouching = true;
    mTouchPos = GlobalToLocal(screen);
    GObject* hit = HitTest(mTouchPos);
    // A window that is still arriving (or already leaving) swallows the touch.
    if (Window* w = WindowOf(hit); w && w->lockTouches) hit = nullptr;
    mTouchTarget = Handle<GObject>(hit);
    if (hit) Bubble(hit, &GObject::onTouchBegin, mTouchPos);
}

void GRoot::TouchMove(Vec2 screen) { mTouchPos = GlobalToLocal(screen); }

void GRoot::TouchEnd(Vec2 screen) {
    if (!mTouching) return;
    mTouching = false;
    mTouchPos = GlobalToLocal(screen);
    GObject* began = mTouchTarget.Get();
    // State is cleared before any callback runs, so a callback can start a new touch without
    // losing it.
    mTouchTarget.Reset();
    if (!began) return;
    Handle<GObject> keep(began);
    // Touch end goes to where the touch began; a click when it ends over the same object.
    Bubble(began, &GObject::onTouchEnd, mTouchPos);
    // The handle does not keep the object alive; it tells whether a touch-end listener destroyed
    // it.
    if (!keep) return;
    GObject* now = HitTest(mTouchPos);
    bool over = false;
    // Releasing over a descendant of the pressed object counts as well.
    for (GObject* o = now; o; o = o->parent()) over = over || o == began;
    // No click when the object's window has left or started leaving meanwhile:
    // what closed it must not also press what lies under it.
    Window* w = WindowOf(began);
    if (over && began->onStage() && w && !w->lockTouches) Bubble(began, &GObject::onClick, mTouchPos);
}

void GRoot::OnUpdate() {
    Refit();
    if (followPointer) {
        const InputState& in = mEngine.GetInput();
        const Vec2 screen = in.screenPosition();
        if (in.GetMouseButtonDown(0)) {
            // The touch begins where the finger went down, even when it has moved since.
            TouchBegin(in.PointerToScreen({in.pressPosition().x, in.pressPosition().y}));
        }
        if (in.GetMouseButton(0)) TouchMove(screen);
        if (in.GetMouseButtonUp(0)) TouchEnd(screen);
    }
    // Windows animate on in a pause of the play.
    const float dt = mEngine.GetTime().unscaledDeltaTime();
    // A window may open or close others while it advances: walk a copy (kept, so no allocation per frame).
    std::vector<Window*>& shown = mScratch;
    shown.assign(mWindows.begin(), mWindows.end());
    for (Window* w : shown) {
        if (std::find(mWindows.begin(), mWindows.end(), w) == mWindows.end()) continue;
        w->Advance(dt);
    }
}

GObject* GRoot::FindOnScreen(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view windowName = path.substr(0, slash);
    for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it) {
        Window* w = *it;
        // The topmost window of that name decides: if the rest of the path is not found in it,
        // lower namesakes are not tried. "Shop/list/item" looks up "list/item" in the content pane
        // of "Shop".
        if (w->name != windowName) continue;
        if (slash == std::string_view::npos) return w;
        GComponent* pane = w->contentPane();
        GObject* o = pane ? pane->GetChildByPath(path.substr(slash + 1)) : nullptr;
        return o && o->onStage() ? o : nullptr;
    }
    return nullptr;
}

Vec2 GRoot::ScreenCentre(const GObject& o) const {
    return LocalToGlobal(o.LocalToRoot({o.width() * 0.5f, o.height() * 0.5f}));
}

void GRoot::Draw(RenderModule& module) {
    UIDrawState s;
    // The root transform turns UI units into pixels; each window's own placement is chained onto
    // it.
    s.a = s.d = mScale;
    mDrawScratch.assign(mWindows.begin(), mWindows.end());
    for (Window* w : mDrawScratch) w->Draw(module, s);
}

}  // namespace engine
