#pragma once
// The UI root: the windows on screen in sorting order, the packages they are
// built from (UIPackage), and touch handling.
//
// The root is sized in UI units: with the design resolution 1080 × 1920 and
// "match width or height", scale = min(screen w / 1080, screen h / 1920) and
// the root's size is the screen's divided by that scale, so full-screen
// windows fill any aspect. Windows sit on the root by sorting order; a
// window shown later goes after every window of lower or equal order.

#include <filesystem>
#include <map>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/Window.h"

namespace engine {

class GRoot : public EngineModule {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::Ui;
    static constexpr float kDesignWidth = 1080.0f;
    static constexpr float kDesignHeight = 1920.0f;

    /// The root of the current engine; null without an engine or root.
    static GRoot* inst();
    /// The root of `engine`, which must have one (a booted engine does).
    static GRoot& Of(Engine& engine);
    /// Adds the root to `engine` and draws it over the render module's frame (booting does it).
    static GRoot& Install(Engine& engine);

    /// Sets the content scale from a design resolution, matching width or height.
    void SetContentScaleFactor(float designWidth, float designHeight);
    float contentScaleFactor() const { return mScale; }
    float width() const;
    float height() const;
    /// Screen pixels (origin top-left) to root units and back.
    Vec2 GlobalToLocal(Vec2 screenPixels) const { return {screenPixels.x / mScale, screenPixels.y / mScale}; }
    Vec2 LocalToGlobal(Vec2 root) const { return {root.x * mScale, root.y * mScale}; }

    /// The screen's safe area, as insets from the root's edges in UI units:
    /// what the platform reported, or else DefaultSafeArea for the screen.
    Insets safeArea() const;
    /// The safe-area insets the platform reports, in screen pixels (none: use the default).
    void SetPlatformSafeArea(std::optional<Insets> pixels);
    /// The margin kept where the platform reports no safe area, for a screen
    /// of `screenW` × `screenH` pixels (UI units): 96 at the top and 48 at the
    /// bottom of a phone taller than 18:9, nothing on other screens.
    static Insets DefaultSafeArea(float screenW, float screenH);

    // ---- windows -----------------------------------------------------------------------
    void ShowWindow(Window& w);
    void HideWindowImmediately(Window& w);
    /// Removes every window at once, without hide animations (each one's hidden step runs).
    void CloseAllWindows();
    /// Windows on the root, bottom to top.
    const std::vector<Window*>& windows() const { return mWindows; }

    // ---- touch (screen pixels, origin top-left) ----------------------------------------------
    void TouchBegin(Vec2 screenPixels);
    void TouchMove(Vec2 screenPixels);
    void TouchEnd(Vec2 screenPixels);
    /// The window an object belongs to (null when it is on none).
    static Window* WindowOf(const GObject* o);
    /// The topmost touchable object at a root point, or null.
    GObject* HitTest(Vec2 rootPoint) const;
    bool touching() const { return mTouching; }

    /// The object at a window path ("MainUI/bg", "GameUI/AnimCom/n2"); null when not on screen.
    GObject* FindOnScreen(std::string_view path) const;
    /// Centre of an object in screen pixels (origin top-left).
    Vec2 ScreenCentre(const GObject& o) const;

    // ---- packages (per engine) ------------------------------------------------------------
    struct PackageData;
    PackageData* FindPackage(std::string_view name) const;
    bool LoadPackage(std::string_view path);
    /// Forgets an added package, so the next LoadPackage reads its file anew
    /// (objects already built from it are not touched).
    void RemovePackage(std::string_view name);
    std::shared_ptr<GObject> Create(std::string_view package, std::string_view component);

    // ---- frame hooks ------------------------------------------------------------------
    void OnUpdate() override;
    /// Feeds the engine's pointer into touches (set false when touches are fed directly).
    bool followPointer = true;
    void Draw(RenderModule& module);

    explicit GRoot(Engine& engine);
    ~GRoot() override;

private:
    void Refit();
    Engine& mEngine;
    float mScale = 1.0f;
    float mDesignW = kDesignWidth, mDesignH = kDesignHeight;
    float mFittedW = -1, mFittedH = -1;  // the screen the windows were last fitted to
    Insets mFittedSafe;
    std::optional<Insets> mPlatformSafe;
    std::vector<Window*> mWindows;
    std::vector<Window*> mScratch;      // OnUpdate's copy of the window list
    std::vector<Window*> mDrawScratch;  // Draw's copy
    Handle<GObject> mTouchTarget;
    Vec2 mTouchPos;
    bool mTouching = false;
    std::map<std::string, std::unique_ptr<PackageData>, std::less<>> mPackages;
};

}  // namespace engine
