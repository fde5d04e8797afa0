// The window base: entry and exit animations, the guard against a second
// hide, close-all, and which windows call up the transition.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "UiTestSupport.h"
#include "ui/TransitionWnd.h"

using namespace uitest;

namespace {

// Supplies one opener per kind of window, all under the name "WndA", so a test can run the same
// steps over a table of kinds. The openers hold the fixture and not the engine, so they stay
// usable after Restart.
class UIBaseTest : public UiTest {
protected:
    using Opener = std::function<LoggedWnd*()>;
    // Takes a pointer to one instance of the Open template. Default arguments do not travel with a
    // member pointer, so the layer and the empty parameter are passed explicitly.
    Opener OpensA(LoggedWnd* (UiTest::*open)(const char*, WndLayer, FguiManager::Param)) {
        return [this, open] { return (this->*open)("WndA", WndLayer::Midle, std::nullopt); };
    }
    // Open is a protected member of the base, so its address has to be taken through UIBaseTest;
    // naming UiTest here would not compile.
    Opener pop = OpensA(&UIBaseTest::Open<PopWnd>);
    Opener fade = OpensA(&UIBaseTest::Open<FadeWnd>);
    Opener plain = OpensA(&UIBaseTest::Open<PlainWnd>);
    Opener covered = OpensA(&UIBaseTest::Open<CoveredWnd>);
};

}  // namespace

TEST_F(UIBaseTest, AnimatedWindowsReachTheirShownStepAfterPointThreeSeconds) {
    struct Case {
        const char* what;
        Opener open;
        bool pops;
    };
    const Case cases[] = {{"pop", pop, true}, {"fade", fade, false}};
    for (const auto& c : cases) {
        // A window reopened under the same manager keeps its log, so each case starts over to
        // count from zero.
        Restart(1080, 1920);
        LoggedWnd* w = c.open();
        engine::GObject* bg = w->bgGtaph.Get();
        engine::GComponent* panel = w->AnimCom.Get();
        ASSERT_NE(bg, nullptr) << c.what;
        ASSERT_NE(panel, nullptr) << c.what;
        // Checked before any frame has run: opening must itself put the dimmer at the start of its
        // fade.
        EXPECT_FLOAT_EQ(bg->alpha(), 0.0f) << c.what;

        float maxScale = 0.0f;
        for (int i = 0; i < 17; ++i) {
            Frames(1);
            // The overshoot lies somewhere inside the animation and is gone by its end, so the
            // largest scale is collected frame by frame.
            maxScale = std::max(maxScale, panel->scaleX());
        }
        // At 60 frames a second 0.3 s is 18 frames. Checking at 17 and again at 18 pins the exact
        // frame.
        EXPECT_EQ(w->Count("shown"), 0) << c.what << " at 17 frames";
        EXPECT_GT(bg->alpha(), 0.5f) << c.what;
        Frames(1);  // 0.3 s
        EXPECT_EQ(w->Count("shown"), 1) << c.what << " at 18 frames";
        EXPECT_FLOAT_EQ(bg->alpha(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(panel->scaleX(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(panel->alpha(), 1.0f) << c.what;
        if (c.pops) {
            EXPECT_GT(maxScale, 1.05f) << "a pop overshoots";
            EXPECT_EQ(panel->pivot(), (engine::Vec2{0.5f, 0.5f}));
        } else {
            EXPECT_FLOAT_EQ(maxScale, 1.0f) << "a fade does not scale";
        }
        // The transition is not called up by an animated window.
        EXPECT_FALSE(IsOnScreen(TransitionWnd::kWndName)) << c.what;
    }
}

// The exit lengths differ by kind: 18 frames (0.3 s) for a pop, 36 (0.6 s) for a fade, and none
// for a plain window, which is gone when CloseWnd returns.
TEST_F(UIBaseTest, WindowsLeaveAfterTheirExitAnimation) {
    struct Case {
        const char* what;
        Opener open;
        int frames;  // until the window is off the root
    };
    const Case cases[] = {{"pop", pop, 18}, {"fade", fade, 36}, {"plain", plain, 0}};
    for (const auto& c : cases) {
        Restart(1080, 1920);
        LoggedWnd* w = c.open();
        Seconds(0.5);
        Mgr().CloseWnd("WndA");
        // The checks run before each frame, so the window must still be there after frames - 1 and
        // gone after exactly `frames`. With 0 the body is skipped.
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_TRUE(Mgr().WndIsShowing("WndA")) << c.what << " frame " << i;
            EXPECT_FALSE(w->isCanClick) << c.what;
            EXPECT_EQ(w->Count("hidden"), 0) << c.what;
            Frames(1);
        }
        EXPECT_FALSE(Mgr().WndIsShowing("WndA")) << c.what;
        EXPECT_FALSE(IsOnScreen("WndA")) << c.what;
        EXPECT_EQ(w->Count("hidden"), 1) << c.what;
        // Clicks are refused during the exit; the flag must be back afterwards, or the window
        // would stay dead when opened again.
        EXPECT_TRUE(w->isCanClick) << c.what;
    }
}

TEST_F(UIBaseTest, ASecondHideDuringTheExitAnimationIsIgnored) {
    LoggedWnd* w = Open<PopWnd>("WndA");
    Seconds(0.5);
    Mgr().CloseWnd("WndA");
    Frames(6);
    const float scaleBefore = w->AnimCom->scaleX();
    Mgr().CloseWnd("WndA");
    // No frame runs between the two readings, so a change could only come from the second call
    // itself.
    EXPECT_FLOAT_EQ(w->AnimCom->scaleX(), scaleBefore) << "not restarted";
    // 6 + 11 = 17 frames since the first hide, one short of the end. A restarted exit would last
    // until frame 24.
    Frames(11);
    EXPECT_TRUE(Mgr().WndIsShowing("WndA"));
    Frames(1);  // 18 frames after the first hide
    EXPECT_FALSE(Mgr().WndIsShowing("WndA"));
    EXPECT_EQ(w->Count("hidden"), 1);
    // Waits past the time a second exit would need, to catch a late extra "hidden".
    Seconds(0.5);
    EXPECT_EQ(w->Count("hidden"), 1);
}

TEST_F(UIBaseTest, CloseAllCutsAnimationsShort) {
    // During the exit animation: gone at once, and the next hide is animated again.
    LoggedWnd* w = Open<PopWnd>("WndA");
    Seconds(0.5);
    Mgr().CloseWnd("WndA");
    Frames(3);
    Mgr().CloseAllWindows();
    EXPECT_FALSE(IsOnScreen("WndA"));
    EXPECT_TRUE(w->isCanClick);
    EXPECT_EQ(w->Count("hidden"), 1);
    // Long enough for the cut exit to have ended by itself; its completion must not report a
    // second "hidden".
    Seconds(0.5);
    EXPECT_EQ(w->Count("hidden"), 1);

    Open<PopWnd>("WndA");
    Seconds(0.5);
    // The count is 2 because the manager hands back the same window object, log included, when the
    // name is opened again.
    EXPECT_EQ(w->Count("shown"), 2);
    Mgr().CloseWnd("WndA");
    Frames(1);
    EXPECT_TRUE(IsOnScreen("WndA")) << "animated again";
    Seconds(0.3);
    EXPECT_FALSE(IsOnScreen("WndA"));

    // During the entry animation: the cut entry never reports the window shown.
    Open<PopWnd>("WndA");
    Frames(5);
    Mgr().CloseAllWindows();
    // Five frames are short of the 18 the entry needs. The count is taken after the cut and
    // compared later, so only a report from the abandoned animation can change it.
    const int shown = w->Count("shown");
    Seconds(0.5);
    EXPECT_EQ(w->Count("shown"), shown);
    EXPECT_FALSE(IsOnScreen("WndA"));
}

// The covered, pop and fade kinds all set isOpcity, so the last two show that an animated window
// goes without the overlay even when the flag is on.
TEST_F(UIBaseTest, OnlyUnanimatedWindowsAskingForItCallUpTheTransition) {
    struct Case {
        const char* what;
        Opener open;
        bool transition;
    };
    const Case cases[] = {
        {"covered", covered, true}, {"plain", plain, false}, {"pop", pop, false}, {"fade", fade, false}};
    for (const auto& c : cases) {
        Restart(1080, 1920);
        c.open();
        EXPECT_EQ(IsOnScreen(TransitionWnd::kWndName), c.transition) << c.what;
        if (c.transition) {
            // OnScreen lists windows from bottom to top, so the order of the names is part of the
            // check.
            EXPECT_EQ(OnScreen(), (std::vector<std::string>{"WndA", TransitionWnd::kWndName}))
                << "the overlay is above";
            // No frame has run since opening, so an unanimated window must reach "shown" within
            // the open call and not wait for the overlay.
            EXPECT_EQ(Logged("WndA")->Count("shown"), 1) << "shown at once";
        }
    }
}
