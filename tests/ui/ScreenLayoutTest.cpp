// Every game window on the phone and tablet shapes players hold: the whole
// game booted at 1080x1920, 720x1280, 1080x2340, 1080x2400 and 1536x2048,
// each window visited as a player reaches it and measured through the state
// line's `ui` rectangles. Pictures of each window go to $CUPID_UI_SHOTS
// (default /tmp/ui-shots)/layout/<size>/ for a look by eye.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "TestEngine.h"
#include "app/StateReport.h"
#include "data/LocalData.h"
#include "platform/core/Input.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/GRoot.h"

using json = nlohmann::json;

namespace {

// Boots the game once per screen size and plays one journey through its windows, measuring each on
// the way. The fixture's SetUp restarts the engine at the size, loads the first scene and waits
// for the menu; the test then repeats a cycle of tapping, waiting, reading the rectangles afresh
// and checking them. Rectangles are in screen pixels while limits are written in design units, so
// limits go through Units first. Each window is reached from the one before, so the order of steps
// matters. A separate test builds the components straight from their packages and measures their
// buttons without playing.
struct Size {
    int w, h;
};

// A rectangle in screen pixels with y growing downwards. The default is an empty box at the
// top-left corner, which Need returns for a missing path.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
    // Strict comparisons, so boxes that only touch do not overlap: one from x 0 to 10 and one
    // starting at x 10 are clear of each other.
    bool Overlaps(const Box& o) const { return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom(); }
};

// Serves as picture folder, message text and test name suffix, so it must keep to characters
// GoogleTest accepts in a name, as in 1080x1920.
std::string Name(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
// GoogleTest finds this through the namespace of Size, so the two must stay together; without it a
// failing parameter is printed as raw bytes.
void PrintTo(const Size& s, std::ostream* os) { *os << Name(s); }

class ScreenLayout : public testutil::EngineTest, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        const Size s = GetParam();
        Restart([&](engine::EngineConfig& c) {
            c.screenWidth = s.w;
            c.screenHeight = s.h;
        });
        // Read only after Restart, because the root and its scale belong to the engine just
        // started.
        root = &engine::GRoot::Of(*engine);
        scale = root->contentScaleFactor();
        safe = root->safeArea();
        ASSERT_TRUE(engine->Scenes().LoadSceneNow("Loading"));
        // A fatal failure here keeps the test body from running, so the journey does not start
        // without a menu.
        ASSERT_TRUE(Until("MainUI/bg", 600));
        Settle();
        const char* env = std::getenv("CUPID_UI_SHOTS");
        // An empty variable counts as unset. The result is, for example,
        // /tmp/ui-shots/layout/1080x1920.
        shots = std::filesystem::path(env && *env ? env : "/tmp/ui-shots") / "layout" / Name(s);
        std::filesystem::create_directories(shots);
    }

    // Looks before each frame, so a path already on screen costs no frame, and once more at the
    // end to catch one that appears in the last frame allowed.
    bool Until(const char* path, int limit) {
        for (int i = 0; i < limit && !root->FindOnScreen(path); ++i) engine->Frame();
        return root->FindOnScreen(path) != nullptr;
    }
    /// Frames until the transition overlay has played and animations have settled.
    void Settle() {
        // Waits at most 120 frames and reports nothing if the overlay is still there; the 30
        // frames after it run in either case.
        for (int i = 0; i < 120 && root->FindOnScreen("TransitionUI"); ++i) engine->Frame();
        Frames(30);
    }
    // Presses the centre of the element through the real input path, so whatever lies on top there
    // can take the touch. It does not wait for the result: callers settle before they measure. A
    // missing path fails the test but returns from this helper only.
    void Tap(const char* path) {
        engine::GObject* o = root->FindOnScreen(path);
        ASSERT_NE(o, nullptr) << path;
        const engine::Vec2 c = root->ScreenCentre(*o);
        const float h = static_cast<float>(engine->screenHeight());
        // Input counts y from the bottom and the UI from the top: on a screen 1920 high, a centre
        // at y 100 is pressed at 1820. Press and release fall in different frames.
        engine->GetInput().PointerDown({c.x, h - c.y});
        Frames(1);
        engine->GetInput().PointerUp();
        Frames(1);
    }
    /// A drag of (dx, dy) design units (y down) from the screen's centre, as a finger makes it.
    void Drag(float dx, float dy, int frames) {
        const float w = static_cast<float>(engine->screenWidth()), h = static_cast<float>(engine->screenHeight());
        const engine::Vec2 from{w / 2, h / 2};
        // Takes the share of the way done, from 0 to 1, scales the offset to pixels and flips y.
        // On 1080x1920 at scale 1, a drag of (418, -44) runs from (540, 960) to (958, 1004) in
        // input coordinates.
        auto pointer = [&](float t) { return engine::Vec2{from.x + dx * scale * t, h - (from.y + dy * scale * t)}; };
        engine->GetInput().PointerDown(pointer(0));
        Frames(1);
        // Starts at 1 because the press already stands at share 0; the last step gives exactly 1,
        // so the release happens at the full distance.
        for (int i = 1; i <= frames; ++i) {
            engine->GetInput().PointerMove(pointer(static_cast<float>(i) / static_cast<float>(frames)));
            Frames(1);
        }
        engine->GetInput().PointerUp();
        Frames(1);
    }

    /// The `ui` rectangles of the state line, in screen pixels.
    std::map<std::string, Box> Ui() {
        // A snapshot of this moment, built anew on each call; after a tap or more frames the
        // caller has to fetch it again.
        const json state = json::parse(app::BuildStateLine(*engine));
        std::map<std::string, Box> boxes;
        for (const auto& [path, r] : state["ui"].items())
            boxes[path] = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
        return boxes;
    }
    // Reports a missing path without stopping the test and hands back an empty box, so the
    // remaining checks still run and one pass can show several problems.
    Box Need(const std::map<std::string, Box>& ui, const std::string& path) {
        auto it = ui.find(path);
        EXPECT_NE(it, ui.end()) << path << " is not on screen at " << Name(GetParam());
        return it == ui.end() ? Box{} : it->second;
    }

    float W() const { return static_cast<float>(engine->screenWidth()); }
    float H() const { return static_cast<float>(engine->screenHeight()); }
    // Design units to screen pixels: at a scale of 0.5, 44 units are 22 pixels.
    float Units(float u) const { return u * scale; }

    /// A panel centred on the screen within a few units.
    void ExpectCentred(const Box& b, const std::string& what) {
        EXPECT_NEAR(b.cx(), W() / 2, Units(3)) << what << " at " << Name(GetParam());
        EXPECT_NEAR(b.cy(), H() / 2, Units(3)) << what << " at " << Name(GetParam());
    }
    /// On screen, inside the safe area, and big enough for a thumb.
    void ExpectTappable(const Box& b, const std::string& what) {
        const std::string at = what + " at " + Name(GetParam());
        // The insets are in design units too: with a top inset of 100 and a scale of 0.5, the box
        // may start no higher than pixel 50.
        EXPECT_GE(b.x, Units(safe.left)) << at;
        EXPECT_LE(b.right(), W() - Units(safe.right)) << at;
        EXPECT_GE(b.y, Units(safe.top)) << at;
        EXPECT_LE(b.bottom(), H() - Units(safe.bottom)) << at;
        EXPECT_GE(b.w, Units(44)) << at;
        EXPECT_GE(b.h, Units(44)) << at;
    }
    /// The picture on screen now, saved for a look; rows at its top and
    /// bottom edges must not be the camera's clear colour (a band where the
    /// background art ends).
    void Shot(const char* name, bool checkBands = true) {
        engine::Image img = engine::RenderModule::Of(*engine).Capture();
        std::string error;
        EXPECT_TRUE(img.SavePng(shots / (std::string(name) + ".png"), error)) << error;
        if (!checkBands) return;
        const engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        const engine::Color clear = camera->backgroundColor;
        // The two outermost rows at each end are enough to show a band, since one would begin at
        // the screen's edge.
        for (int y : {0, 1, img.height - 2, img.height - 1}) {
            int bare = 0;
            for (int x = 0; x < img.width; ++x) {
                const unsigned char* p = img.Pixel(x, y);
                // Counts a pixel when all three channels lie within 3 steps of the clear colour; a
                // channel of 0.5 becomes 127, so 124 to 130 match.
                bare += std::abs(p[0] - static_cast<int>(clear.r * 255)) <= 3 &&
                        std::abs(p[1] - static_cast<int>(clear.g * 255)) <= 3 &&
                        std::abs(p[2] - static_cast<int>(clear.b * 255)) <= 3;
            }
            // Leaves room for art that happens to have a similar colour: in a picture 1080 wide,
            // fewer than 54 matching pixels pass.
            EXPECT_LT(bare, img.width / 20)
                << name << ": row " << y << " shows the clear colour at " << Name(GetParam());
        }
    }
    /// Where the menu cupid's picture reaches on screen (pixels) over one
    /// round of its float (two seconds).
    Box MenuCupid() {
        Box all;
        bool any = false;
        for (int frame = 0; frame < 125; ++frame) {
            // Gathered again every frame, so no sprite pointer is kept across engine->Frame().
            std::vector<engine::SpriteRenderer*> sprites;
            for (const auto& r : engine->GetWorld().roots())
                r->GetComponentsInChildren<engine::SpriteRenderer>(sprites, false);
            const engine::Camera* camera = engine::Camera::main();
            for (engine::SpriteRenderer* s : sprites) {
                if (s->sprite.find("cupid_menu") == std::string::npos || !camera) continue;
                const engine::Vec2 size = s->EffectiveSize(engine::RenderModule::Of(*engine));
                const engine::Vec3 k = s->transform().lossyScale(), c = s->transform().position();
                // Half the drawn size. A mirrored sprite has a negative scale, which would turn
                // the box inside out without fabs.
                const float hw = size.x * std::fabs(k.x) / 2, hh = size.y * std::fabs(k.y) / 2;
                // World y grows upwards, so the top-left corner on screen comes from the smaller x
                // and the larger y.
                const engine::Vec2 tl = engine::ToScreenTopLeft(*camera, {c.x - hw, c.y + hh, 0});
                const engine::Vec2 br = engine::ToScreenTopLeft(*camera, {c.x + hw, c.y - hh, 0});
                const Box b{tl.x, tl.y, br.x - tl.x, br.y - tl.y};
                // The first box starts the union; growing from the default box would stretch the
                // result to the screen's corner.
                if (!any) all = b;
                // Worked out before the union is replaced, because its right and bottom edges
                // depend on the old x and y.
                const float x0 = std::min(all.x, b.x), y0 = std::min(all.y, b.y);
                all = {x0, y0, std::max(all.right(), b.right()) - x0, std::max(all.bottom(), b.bottom()) - y0};
                any = true;
            }
            engine->Frame();
        }
        EXPECT_TRUE(any) << "no menu cupid";
        return all;
    }

    engine::GRoot* root = nullptr;
    float scale = 1;
    engine::Insets safe;
    std::filesystem::path shots;
};

// Checked both over the menu and over the HUD, so every one of these must be on screen in both
// places. The journey also uses n19 to open the privacy text and n4 to close the panel.
const char* kSetButtons[] = {"SetUI/AnimCom/n2",  "SetUI/AnimCom/n3",  "SetUI/AnimCom/n4",    "SetUI/AnimCom/n10",
                             "SetUI/AnimCom/n15", "SetUI/AnimCom/n19", "SetUI/AnimCom/music", "SetUI/AnimCom/vibe"};

}  // namespace

// One long test rather than one per window, since each part starts from the screen the previous
// part left. A window that stays open would cover the next button to tap, so a new step has to
// close what it opens.
TEST_P(ScreenLayout, EveryWindowLooksDesignedForTheScreen) {
    // ---- the menu ------------------------------------------------------------------------
    auto ui = Ui();
    const Box bg = Need(ui, "MainUI/bg");
    EXPECT_NEAR(bg.w, W(), 0.5f);
    EXPECT_NEAR(bg.h, H(), 0.5f);
    ExpectTappable(Need(ui, "MainUI/n0"), "menu settings button");
    ExpectTappable(Need(ui, "MainUI/n7"), "menu album button");
    ExpectTappable(Need(ui, "MainUI/map"), "menu level map button");
    // Compares the gap right of n0 with the gap left of n1: on a screen 1080 wide, an n0 ending at
    // 1050 wants n1 to start near 30.
    EXPECT_NEAR(W() - Need(ui, "MainUI/n0").right(), Need(ui, "MainUI/n1").x, Units(4))
        << "the money and the settings button keep the same margins";
    const Box cupid = MenuCupid();
    EXPECT_GT(cupid.w, Units(150));
    EXPECT_GT(cupid.y, H() / 2);  // below the middle, where the scene puts it
    EXPECT_LT(cupid.bottom(), H());
    for (const auto& [path, box] : ui) {
        // Keeps only the direct children of the menu. The prefix is 7 characters long, so a slash
        // found from position 7 on means a deeper element: MainUI/n4 stays, MainUI/n4/x is
        // skipped.
        if (path.rfind("MainUI/", 0) != 0 || path == "MainUI/bg" || path.find('/', 7) != std::string::npos) continue;
        EXPECT_FALSE(box.Overlaps(cupid)) << path << " covers the cupid at " << Name(GetParam());
    }
    const Box play = Need(ui, "MainUI/n4");
    EXPECT_NEAR(play.cx(), W() / 2, Units(1));
    // "Tap to play" breathes: it grows and shrinks around its centre, round after round.
    float smallest = play.w, largest = play.w;
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        // If the element left the screen, the index would add an empty box of width 0, and the
        // check of the smallest width would fail.
        const float w = Ui()["MainUI/n4"].w;
        smallest = std::min(smallest, w);
        largest = std::max(largest, w);
    }
    EXPECT_NEAR(smallest, Units(560), Units(4));
    // The peak is 7 percent above the resting width: 560 becomes 599.2 units.
    EXPECT_NEAR(largest, Units(560 * 1.07f), Units(4));
    EXPECT_LE(play.bottom(), H() - Units(safe.bottom));
    Shot("menu");

    // ---- settings over the menu ------------------------------------------------------------
    Tap("MainUI/n0");
    Settle();
    ui = Ui();
    ExpectCentred(Need(ui, "SetUI/AnimCom"), "settings panel");
    EXPECT_NEAR(Need(ui, "SetUI/bg").h, H(), 0.5f);
    for (const char* b : kSetButtons) ExpectTappable(Need(ui, b), b);
    Shot("settings");
    // The privacy text over it.
    Tap("SetUI/AnimCom/n19");
    Settle();
    ui = Ui();
    ExpectCentred(Need(ui, "PrivacyUI/AnimCom"), "privacy panel");
    ExpectTappable(Need(ui, "PrivacyUI/AnimCom/close"), "privacy close button");
    Shot("privacy");
    // The privacy text lies over the settings, so it is closed first and the settings after it,
    // which frees the menu for the next tap.
    Tap("PrivacyUI/AnimCom/close");
    Settle();
    Tap("SetUI/AnimCom/n4");
    Settle();

    // ---- the baby album ----------------------------------------------------------------------
    Tap("MainUI/n7");
    Settle();
    ui = Ui();
    ExpectCentred(Need(ui, "CollectUI/AnimCom"), "album panel");
    ExpectTappable(Need(ui, "CollectUI/AnimCom/n2"), "album close button");
    Shot("album");
    Tap("CollectUI/AnimCom/n2");
    Settle();
    // Fatal on purpose: with the album still open, the next taps would not reach the menu.
    ASSERT_EQ(root->FindOnScreen("CollectUI"), nullptr);

    // ---- the level map ---------------------------------------------------------------------
    Tap("MainUI/map");
    Settle();
    ui = Ui();
    ExpectCentred(Need(ui, "MapUI/AnimCom"), "level map panel");
    ExpectTappable(Need(ui, "MapUI/AnimCom/close"), "level map close button");
    Shot("map");
    Tap("MapUI/AnimCom/close");
    Settle();
    ASSERT_EQ(root->FindOnScreen("MapUI"), nullptr);

    // ---- the transition and the HUD --------------------------------------------------------
    Tap("MainUI/bg");
    // Only a few frames, to catch the transition while it plays; Settle would wait until it is
    // gone.
    Frames(8);
    ui = Ui();
    const Box veil = Need(ui, "TransitionUI/n0");
    EXPECT_NEAR(veil.w, W(), 0.5f);
    EXPECT_NEAR(veil.h, H(), 0.5f);
    // Saved without the edge check, as this picture is taken in the middle of the transition.
    Shot("transition", false);
    Settle();
    ui = Ui();
    const Box set = Need(ui, "GameUI/n37"), retry = Need(ui, "GameUI/n38"), money = Need(ui, "GameUI/n6");
    ExpectTappable(set, "HUD settings button");
    ExpectTappable(retry, "HUD retry button");
    // The hint button under the money, clear of everything else in the top bar.
    const Box hintBtn = Need(ui, "GameUI/hintBtn");
    ExpectTappable(hintBtn, "HUD hint button");
    // These elements are compared only when present; Need would report an absent one as a failure.
    for (const char* other : {"GameUI/n6", "GameUI/n41", "GameUI/n43", "GameUI/level", "GameUI/goal"})
        if (ui.count(other)) {
            EXPECT_FALSE(hintBtn.Overlaps(ui[other])) << other << " at " << Name(GetParam());
        }
    // The level number always shows, inside the safe area, clear of the buttons and the money.
    const Box levelNo = Need(ui, "GameUI/level");
    EXPECT_GE(levelNo.y, Units(safe.top));
    EXPECT_GE(levelNo.x, 0.0f);
    EXPECT_LE(levelNo.right(), W());
    for (const Box& b : {set, retry, money, hintBtn}) {
        EXPECT_FALSE(levelNo.Overlaps(b)) << "the level number covers a button at " << Name(GetParam());
    }
    // The top bar spans the width: money at the left, buttons at the right, hearts in the middle.
    EXPECT_NEAR(W() - set.right(), money.x, Units(8));
    // The middle group starts 168 units left of the centre: at scale 1 on a screen 1080 wide, that
    // is x 372.
    EXPECT_NEAR(Need(ui, "GameUI/n41").x, W() / 2 - Units(168), Units(2));
    EXPECT_GE(money.y, Units(safe.top));
    Shot("hud");

    // ---- settings over the HUD ----------------------------------------------------------------
    Tap("GameUI/n37");
    Settle();
    ui = Ui();
    ExpectCentred(Need(ui, "SetUI/AnimCom"), "settings panel over the HUD");
    for (const char* b : kSetButtons) ExpectTappable(Need(ui, b), b);
    Shot("settings-hud");
    Tap("SetUI/AnimCom/n4");
    Settle();

    // ---- the success window ---------------------------------------------------------------------
    Drag(418, -44, 20);  // level 1's recorded solution
    // Stops the test if the level is not won within 900 frames, because everything after this
    // needs the success window.
    ASSERT_TRUE(Until("WinUI/AnimCom/n2", 900)) << Name(GetParam());
    Frames(45);
    ui = Ui();
    ExpectCentred(Need(ui, "WinUI/AnimCom"), "success panel");
    EXPECT_NEAR(Need(ui, "WinUI/bg").h, H(), 0.5f);
    ExpectTappable(Need(ui, "WinUI/AnimCom/n2"), "next button");
    ExpectTappable(Need(ui, "WinUI/AnimCom/n7"), "retry button");
    Shot("success");

    // ---- the interstitial that follows Next ----------------------------------------------------
    Tap("WinUI/AnimCom/n2");
    // Waits for the close button itself, as it is one of the elements measured next.
    ASSERT_TRUE(Until("AdUI/closeBtn", 400)) << Name(GetParam());
    Frames(2);
    ui = Ui();
    const Box card = Need(ui, "AdUI/card");
    EXPECT_NEAR(card.cx(), W() / 2, Units(3));
    EXPECT_NEAR(Need(ui, "AdUI/bg").h, H(), 0.5f);
    ExpectTappable(Need(ui, "AdUI/closeBtn"), "ad close button");
    ExpectTappable(Need(ui, "AdUI/playBtn"), "ad play button");
    Shot("ad");
}

// The last argument turns each size into its test's suffix. Suffixes must be unique, so the same
// size cannot be listed twice.
INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayout,
                         ::testing::Values(Size{1080, 1920}, Size{720, 1280}, Size{1080, 2340}, Size{1080, 2400},
                                           Size{1536, 2048}, Size{1080, 2520}),
                         [](const ::testing::TestParamInfo<Size>& i) { return Name(i.param); });

// Every button of every package is at least 44 UI units each way as drawn,
// so a thumb finds it on the smallest phone.
class TouchTargets : public testutil::EngineTest {};

// Measures each component by itself and again wherever another component contains it, since a
// parent's scale can shrink a button that is large enough alone.
TEST_F(TouchTargets, EveryAuthoredButtonIsAtLeast44UnitsEachWay) {
    int buttons = 0;
    const auto folder = std::filesystem::path(CUPID_ASSETS_DIR) / "Fgui";
    // Every package first: components use each other's.
    for (const auto& file : std::filesystem::directory_iterator(folder))
        ASSERT_TRUE(engine::UIPackage::AddPackage("Fgui/" + file.path().stem().string())) << file.path();
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string package = file.path().stem().string();
        // The file is parsed only for its component names; the objects come from the packages
        // added above.
        const json doc = json::parse(std::ifstream(file.path()));
        for (const auto& [component, def] : doc["components"].items()) {
            auto top = engine::UIPackage::CreateObject(package, component);
            ASSERT_TRUE(top) << package << "/" << component;
            // A std::function captured by reference, so that the lambda can call itself for the
            // children.
            std::function<void(engine::GObject&, const std::string&)> walk = [&](engine::GObject& o,
                                                                                 const std::string& path) {
                if (o.asButton()) {
                    // Three corners taken to root space give both sides as drawn, with the scale
                    // and rotation of the parents included. A button 60 units wide inside a parent
                    // at half scale measures 30 and fails.
                    const engine::Vec2 a = o.LocalToRoot({0, 0}), b = o.LocalToRoot({o.width(), 0}),
                                       c = o.LocalToRoot({0, o.height()});
                    EXPECT_GE(engine::Vec2::Distance(a, b), 44.0f) << path;
                    EXPECT_GE(engine::Vec2::Distance(a, c), 44.0f) << path;
                    ++buttons;
                }
                // Buttons are descended into as well, so one nested in another is measured too.
                if (engine::GComponent* com = o.asCom())
                    for (const auto& child : com->children()) walk(*child, path + "/" + child->name);
            };
            walk(*top, package + "/" + component);
        }
    }
    // Guards against a walk that finds next to nothing and would otherwise pass without measuring
    // a button.
    EXPECT_GT(buttons, 10);
}
