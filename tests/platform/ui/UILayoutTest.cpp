// Layout on every screen shape: relations, the safe area, full-screen
// windows following the screen, looping timelines and swallowed touches.

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "TestEngine.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GRendererView.h"
#include "platform/ui/GRoot.h"

using namespace engine;

namespace {

// Builds a small JSON package in a temporary folder, loads it through UIPackage, and checks the
// windows made from it against hand-computed positions, clicks, alpha values and pixels. The
// fixture restarts the engine for a given screen size, then fetches the root and loads the package
// again, so pointers from before a Start must not be used after it. Windows opened through the
// fixture are kept alive by its list. Positions are compared in root units, so the same
// expectations hold whatever the pixel scale is. In the package, children with "safe" also move
// with the safe area, while the others follow only the root size.
constexpr const char* kLayoutJson = R"({
  "name": "LayoutKit",
  "components": {
    "Screen": {"size": [1080, 1920], "children": [
      {"type": "graph", "name": "bg", "relations": {"x": "width", "y": "height"}, "width": 1080, "height": 1920,
       "touchable": false},
      {"type": "component", "name": "panel", "relations": {"x": "center", "y": "middle"},
       "x": 240, "y": 760, "width": 600, "height": 400,
       "children": [{"type": "graph", "name": "fill", "relations": {"x": "width"}, "width": 600, "height": 400}]},
      {"type": "button", "name": "corner", "relations": {"x": "right", "y": "top", "safe": true},
       "x": 932, "y": 40, "width": 118, "height": 118},
      {"type": "graph", "name": "foot", "relations": {"x": "left", "y": "bottom", "safe": true},
       "x": 30, "y": 1800, "width": 200, "height": 90},
      {"type": "graph", "name": "bar", "relations": {"x": "width", "y": "top", "safe": true},
       "x": 20, "y": 0, "width": 1040, "height": 160, "touchable": false},
      {"type": "graph", "name": "still", "x": 10, "y": 10, "width": 50, "height": 50}
    ]},
    "Under": {"size": [1080, 1920], "children": [
      {"type": "button", "name": "big", "relations": {"x": "width", "y": "height"}, "width": 1080, "height": 1920}
    ]},
    "Pulse": {"size": [100, 100], "children": [{"type": "graph", "name": "dot", "width": 100, "height": 100}],
      "transitions": [{"name": "t0", "loop": true, "items": [
        {"target": "dot", "kind": "alpha", "time": 0, "duration": 0.5, "from": 1, "to": 0, "ease": "Linear"},
        {"target": "dot", "kind": "alpha", "time": 0.5, "duration": 0.5, "from": 0, "to": 1, "ease": "Linear"}]}]}
  }
})";

// Position is in root coordinates, but the size is the object's own width and height, so a scaled
// object would not show its scale here.
struct Rect {
    float x, y, w, h;
};

// Members are destroyed in reverse order, so the windows are released before the folder their
// package came from.
class UILayout : public testutil::EngineTest {
protected:
    UILayout() {
        std::filesystem::create_directories(assets.path() / "Fgui");
        // The unnamed stream closes at the end of this statement, so the whole file is on disk
        // before Start loads it.
        std::ofstream(assets.path() / "Fgui" / "LayoutKit.json") << kLayoutJson;
        Start(1080, 1920);
    }
    // Kept apart from the constructor because ASSERT_TRUE returns from the function, which gtest
    // does not allow in a constructor. Tests call it again to change the screen shape.
    void Start(int w, int h) {
        // Let go of the last run's windows before the engine they were shown on is replaced.
        windows.clear();
        Restart(w, h, assets.path());
        root = GRoot::inst();
        root->followPointer = false;
        root->SetContentScaleFactor(1080, 1920);
        ASSERT_TRUE(UIPackage::AddPackage("Fgui/LayoutKit"));
    }
    // The reference stays valid until the next Start, which empties the list. The default order of
    // 300 puts a window above one opened at 100.
    Window& Open(const char* comp, int order = 300) {
        auto w = std::make_shared<Window>();
        w->SetContentPane(UIPackage::CreateComponent("LayoutKit", comp));
        w->name = comp;
        w->sortingOrder = order;
        w->fullScreen = true;
        w->Show();
        windows.push_back(w);
        return *w;
    }
    static Rect RectOf(const Window& w, const char* path) {
        GObject* o = w.contentPane()->GetChildByPath(path);
        // A missing child gives a rectangle no test expects, so a wrong path shows up as a failed
        // comparison and not as a crash.
        if (!o) return {-1, -1, -1, -1};
        Vec2 p = o->LocalToRoot({0, 0});
        return {p.x, p.y, o->width(), o->height()};
    }
    testutil::TempDir assets;
    GRoot* root = nullptr;
    std::vector<std::shared_ptr<Window>> windows;
};

// The small tolerance absorbs float rounding from scales such as 2048 / 1920 = 1.0667.
void ExpectRect(Rect got, Rect want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

}  // namespace

TEST_F(UILayout, RelationsPlaceEveryChildOnEveryScreenShape) {
    // Root sizes: 1080x1920, 1080x1920 (scaled), 1080x2400 (tall: default
    // safe area 96 top, 48 bottom), 1440x1920 (4:3 tablet).
    struct Case {
        int w, h;
        float rw, rh, top, bottom;
    };
    // The smaller of the two ratios sets the scale. For 1536x2048 they are 1.422 and 1.0667, so
    // the root is 1536 / 1.0667 = 1440 wide and 1920 high.
    const Case cases[] = {{1080, 1920, 1080, 1920, 0, 0},
                          {720, 1280, 1080, 1920, 0, 0},
                          {1080, 2400, 1080, 2400, 96, 48},
                          {1536, 2048, 1440, 1920, 0, 0}};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        Start(c.w, c.h);
        Window& w = Open("Screen");
        // How much the root outgrew the design size. On 1080x2400 dh is 480, which puts the panel
        // at 760 + 240 = 1000 and the foot at 1800 + 480 - 48 = 2232.
        const float dw = c.rw - 1080, dh = c.rh - 1920;
        ExpectRect(RectOf(w, "bg"), {0, 0, c.rw, c.rh}, at + " bg");
        ExpectRect(RectOf(w, "panel"), {240 + dw / 2, 760 + dh / 2, 600, 400}, at + " panel");
        // The fill relates to its parent, not to the screen. A centred panel keeps its size, so
        // the fill stays 600 wide even on the tablet.
        ExpectRect(RectOf(w, "panel/fill"), {240 + dw / 2, 760 + dh / 2, 600, 400}, at + " fill");
        ExpectRect(RectOf(w, "corner"), {932 + dw, 40 + c.top, 118, 118}, at + " corner");
        ExpectRect(RectOf(w, "foot"), {30, 1800 + dh - c.bottom, 200, 90}, at + " foot");
        // Stretching keeps both side margins: the design leaves 20 on each side of 1040, and the
        // tablet's bar is 1040 + 360 = 1400 wide in a root of 1440.
        ExpectRect(RectOf(w, "bar"), {20, c.top, 1040 + dw, 160}, at + " bar");
        // Without relations a child keeps its design place, even inside the tall screen's top
        // margin.
        ExpectRect(RectOf(w, "still"), {10, 10, 50, 50}, at + " still");
    }
}

TEST_F(UILayout, WindowsFollowTheScreenWithoutDriftAndPlatformInsetsWin) {
    Window& w = Open("Screen");
    Window& hidden = Open("Under", 100);
    hidden.HideImmediately();
    // Taken before any resize, to compare with at the end. Offsets that piled up from one resize
    // to the next would show there.
    const Rect corner = RectOf(w, "corner"), panel = RectOf(w, "panel");

    // The screen turns tall: the window on screen follows at the next frame.
    engine->SetScreenSize(1080, 2400);
    engine->Frame();
    ExpectRect(RectOf(w, "corner"), {932, 136, 118, 118}, "tall corner");
    ExpectRect(RectOf(w, "panel"), {240, 1000, 600, 400}, "tall panel");
    EXPECT_FLOAT_EQ(hidden.contentPane()->height(), 1920.0f);  // off screen: fitted when shown
    hidden.Show();
    EXPECT_FLOAT_EQ(hidden.contentPane()->height(), 2400.0f);

    // What the platform reports replaces the default margin (pixels; here 1:1).
    root->SetPlatformSafeArea(Insets{120, 30, 60, 30});
    // No frame is run in between: a reported inset must move the children at once. With 120 at the
    // top, 60 at the bottom and 30 at each side, the corner goes to 932 - 30 and 40 + 120, the bar
    // shrinks to 1040 - 60, and the foot rises to 2280 - 60.
    ExpectRect(RectOf(w, "corner"), {902, 160, 118, 118}, "reported corner");
    ExpectRect(RectOf(w, "bar"), {50, 120, 980, 160}, "reported bar");
    ExpectRect(RectOf(w, "foot"), {60, 2220, 200, 90}, "reported foot");
    root->SetPlatformSafeArea(Insets{-5, NAN, 0, 0});  // nonsense reads as no inset
    // The y is 40 and not 136: a report without usable insets still replaces the default top
    // margin of 96.
    ExpectRect(RectOf(w, "corner"), {932, 40, 118, 118}, "cleaned corner");
    root->SetPlatformSafeArea(std::nullopt);

    // Back to the first screen: everything where it started.
    engine->SetScreenSize(1080, 1920);
    engine->Frame();
    ExpectRect(RectOf(w, "corner"), corner, "back corner");
    ExpectRect(RectOf(w, "panel"), panel, "back panel");
}

TEST_F(UILayout, BadRelationsAreReportedWithTheChildTheyBelongTo) {
    // Each pair holds the faulty member as JSON text and a fragment the log must contain for it.
    const char* cases[][2] = {
        {R"("relations": {"x": "up"})", "\"x\" must be one of left, right, center, width"},
        {R"("relations": {"y": 3})", "\"y\" must be a text"},
        {R"("relations": {"safe": "yes"})", "\"safe\" must be true or false"},
        {R"("relations": {"x": "left", "z": "top"})", "unknown member \"z\""},
        {R"("relations": ["left", "top"])", "must be an object"},
    };
    int n = 0;
    for (auto& [member, fragment] : cases) {
        // A new name for each case, so no package loaded earlier can stand in for the one under
        // test.
        const std::string pkg = "Bad" + std::to_string(++n);
        std::ofstream(assets.path() / "Fgui" / (pkg + ".json"))
            << R"({"components": {"C": {"size": [10, 10], "children": [{"type": "graph", "name": "kid", )" << member
            << "}]}}}";
        // Loading succeeds although the relations are bad. The fault is found when the component
        // is built, and then no object comes back.
        ASSERT_TRUE(UIPackage::AddPackage("Fgui/" + pkg));
        // Drop the lines of earlier cases, so that a match can only come from this one.
        engine->Log().Clear();
        EXPECT_FALSE(UIPackage::CreateObject(pkg, "C")) << member;
        EXPECT_TRUE(engine->Log().Contains("C/kid relations: ")) << member;
        EXPECT_TRUE(engine->Log().Contains(fragment)) << member;
    }
}

TEST_F(UILayout, LoopingTimelinesGoRoundUntilStopped) {
    auto pulse = UIPackage::CreateComponent("LayoutKit", "Pulse");
    ASSERT_TRUE(pulse);
    Transition* t = pulse->GetTransition("t0");
    ASSERT_TRUE(t && t->loop);
    GObject* dot = pulse->GetChild("dot");
    bool completed = false;
    t->Play([&] { completed = true; });
    // The component is never shown, so the test advances it by hand. A round lasts 1 s, fading out
    // for 0.5 s and in for 0.5 s, so 1.5 s is halfway through round two.
    for (int i = 0; i < 15; ++i) pulse->Advance(0.1f);  // one and a half rounds
    EXPECT_TRUE(t->playing());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(dot->alpha(), 0.0f, 0.02f);  // at 1.5 s: the bottom of the second round
    pulse->Advance(0.25f);
    // At 1.75 s the second fade is half done, so alpha is back at 0.5.
    EXPECT_NEAR(dot->alpha(), 0.5f, 0.02f);
    // Stopping with true jumps to the timeline's end values, here alpha 1, but does not count as
    // completion: the callback stays silent.
    t->Stop(true);
    EXPECT_FALSE(t->playing());
    EXPECT_FLOAT_EQ(dot->alpha(), 1.0f);
    EXPECT_FALSE(completed);
}

TEST_F(UILayout, ALockedWindowSwallowsTouchesAndALeavingOneClicksNothing) {
    Window& under = Open("Under", 100);
    Window& top = Open("Screen");
    int underClicks = 0, cornerClicks = 0;
    under.contentPane()->GetChild("big")->onClick.Add([&](UIEvent&) { ++underClicks; });
    top.contentPane()->GetChild("corner")->onClick.Add([&](UIEvent&) { ++cornerClicks; });
    auto tap = [&](Vec2 p) {
        root->TouchBegin(p);
        root->TouchEnd(p);
    };
    // The scale is 1 here, so pixels equal root units. The first two points lie on the corner
    // button and the panel. The third lies only on the background, which is not touchable, and all
    // three are over the lower window's button.
    const Vec2 corner{990, 100}, panel{300, 900}, empty{540, 400};

    top.lockTouches = true;
    tap(corner);
    tap(panel);
    EXPECT_EQ(cornerClicks, 0);
    EXPECT_EQ(underClicks, 0);  // swallowed by the window on top, not passed under it
    tap(empty);                 // where the window has nothing, the touch is the next one's
    EXPECT_EQ(underClicks, 1);

    top.lockTouches = false;
    tap(corner);
    EXPECT_EQ(cornerClicks, 1);

    // The window starts leaving while the finger is down: the lift presses nothing.
    root->TouchBegin(corner);
    top.lockTouches = true;
    root->TouchEnd(corner);
    EXPECT_EQ(cornerClicks, 1);
    EXPECT_EQ(underClicks, 1);
}

// A scene renderer drawn through a view sits between the UI objects before
// and after the view: above a window's dim layer, its colour untouched.
TEST_F(UILayout, ARendererViewDrawsTheSceneBetweenUiLayers) {
    std::filesystem::create_directories(assets.path() / "Sprites");
    std::ofstream(assets.path() / "Sprites" / "red.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#ff0000"/></svg>)";
    const int ui = LayerMask::NameToLayer("UI");
    GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;
    camera->cullingMask = ~(1 << ui);  // the camera leaves the UI layer to the views
    GameObject* fx = engine->GetWorld().CreateGameObject("fx");
    fx->SetLayer(ui);
    auto* sprite = fx->AddComponent<SpriteRenderer>();
    sprite->sprite = "Sprites/red.svg";
    // At 192 px a unit this is a 384 px square, covering y from 192 to 576 while the panel starts
    // at 760.
    sprite->size = {2, 2};
    fx->transform().SetPosition({0, 3, 0});  // 192 px a unit: around (540, 384), clear of the panel

    Window& w = Open("Screen");
    auto* dim = static_cast<GGraph*>(w.contentPane()->GetChild("bg"));
    dim->color = {0, 0, 0, 0.6f};
    auto view = std::make_shared<GRendererView>();
    view->SetRenderer(sprite);
    GRendererView* raw = view.get();
    // Captures a new picture on each call and reads the pixel at the sprite's middle.
    auto centre = [&] {
        Image img = RenderModule::Of(*engine).Capture();
        const unsigned char* p = img.Pixel(540, 384);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The picture without the view also serves as the baseline for the last check, after the
    // renderer is gone.
    const std::array<int, 3> red{255, 0, 0}, plain = centre();
    EXPECT_NE(plain, red);  // on the UI layer, the camera alone does not draw it

    w.contentPane()->AddChildAt(std::move(view), 1);  // above the dim layer
    EXPECT_EQ(centre(), red);

    // The shared pointer keeps the view alive while it changes place. Index 0 puts it before the
    // dim graph, so it is drawn first.
    w.contentPane()->AddChildAt(w.contentPane()->SharedChild(raw), 0);  // under it: dimmed
    // A black layer at alpha 0.6 leaves 40% of the red, about 255 * 0.4 = 102.
    EXPECT_LT(centre()[0], 120);

    DestroyImmediate(fx);  // a view of a destroyed renderer draws nothing
    // The view is still a child of the pane, so it must report null here and not a pointer to the
    // destroyed sprite renderer.
    EXPECT_EQ(raw->renderer(), nullptr);
    EXPECT_EQ(centre(), plain);
}
