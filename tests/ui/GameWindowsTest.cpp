// The transition overlay, the floating tips and the loading window, built
// from the game's own packages.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "data/Constants.h"
#include "platform/ui/GComponent.h"
#include "ui/LoadingWnd.h"
#include "ui/TipsWnd.h"
#include "ui/TransitionWnd.h"

using namespace uitest;

namespace {

// ---- transition -------------------------------------------------------------------------

class TransitionWndTest : public UiTest {
protected:
    // Null until a covered window has been shown for the first time; afterwards the cached
    // overlay, whether it is on screen or not.
    TransitionWnd* Overlay() { return static_cast<TransitionWnd*>(Mgr().GetWndByResName(TransitionWnd::kWndName)); }
    /// Frames the overlay's timeline lasts.
    int PlayFrames() {
        // The small subtraction keeps rounding noise from adding a frame: a product of 24.0001
        // counts as 24 frames, not 25. Without an overlay or a timeline the result is -1, which
        // fails the lower bound on the length.
        TransitionWnd* t = Overlay();
        return t && t->t0 ? static_cast<int>(std::ceil(t->t0->totalDuration() * 60.0f - 1e-3f)) : -1;
    }
};

}  // namespace

// The second window opens partway through the play, and the frame counts then tell a play that
// simply runs on from one that was restarted or queued.
TEST_F(TransitionWndTest, TwoWindowsShownWithinOnePlayGetOneOverlay) {
    Open<CoveredWnd>("WndA");
    TransitionWnd* t = Overlay();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->t0, nullptr);
    EXPECT_TRUE(t->isTrans);
    EXPECT_FALSE(t->IsAnim);
    EXPECT_EQ(t->sortingOrder, 700);
    const int frames = PlayFrames();
    EXPECT_GE(frames, 18) << "long enough to read (0.3 s or more)";
    EXPECT_LE(frames, 30) << "short enough not to hold the player up (0.5 s or less)";

    Frames(frames / 3);
    Open<CoveredWnd>("WndB");
    // The list runs from the bottom up. The overlay's order of 700 keeps it above WndB, although
    // WndB was opened after it.
    EXPECT_EQ(OnScreen(), (std::vector<std::string>{"WndA", "WndB", TransitionWnd::kWndName}));
    EXPECT_TRUE(t->t0->playing());

    // It leaves when the first play ends, not a full play after the second window.
    Frames(frames - frames / 3 - 1);
    // With a play of 24 frames, 8 ran before WndB and 15 after it, 23 in all, so one frame is
    // left. A play restarted by WndB would still have 9 to go.
    EXPECT_TRUE(IsOnScreen(TransitionWnd::kWndName));
    Frames(1);
    EXPECT_FALSE(IsOnScreen(TransitionWnd::kWndName));
    // Long enough for a second play of up to 30 frames to show itself, had one been queued.
    Seconds(1.0);
    EXPECT_FALSE(IsOnScreen(TransitionWnd::kWndName));
    EXPECT_EQ(OnScreen(), (std::vector<std::string>{"WndA", "WndB"}));

    // A window shown later calls it up again, for a whole play.
    Mgr().CloseWnd("WndA");
    // WndA had to be closed first, because opening a window that is still on screen does not show
    // it anew.
    Open<CoveredWnd>("WndA");
    EXPECT_TRUE(IsOnScreen(TransitionWnd::kWndName));
    Frames(frames - 1);
    EXPECT_TRUE(IsOnScreen(TransitionWnd::kWndName));
    Frames(1);
    EXPECT_FALSE(IsOnScreen(TransitionWnd::kWndName));
    // WndA, WndB and the one overlay, reused for each play.
    EXPECT_EQ(Mgr().windowCount(), 3u);
}

TEST_F(TransitionWndTest, TheOverlayCoversATallScreen) {
    // Taller than the 1080 × 1920 layout, so a veil left at its authored height would fall short.
    // The restart comes before the opening because a new engine starts without windows.
    Restart(1080, 2400);
    Open<CoveredWnd>("WndA");
    engine::GComponent* pane = Overlay()->contentPane();
    ASSERT_NE(pane, nullptr);
    engine::GObject* veil = pane->GetChild("n0");
    engine::GObject* heart = pane->GetChild("n1");
    ASSERT_TRUE(veil && heart);
    EXPECT_FLOAT_EQ(veil->width(), root->width());
    EXPECT_FLOAT_EQ(veil->height(), root->height());
    EXPECT_FLOAT_EQ(veil->y(), 0.0f);
    // The heart stays at the middle of the screen.
    EXPECT_NEAR(heart->y() + heart->height() * 0.5f, root->height() * 0.5f, 1.0f);
    EXPECT_NEAR(heart->x() + heart->width() * 0.5f, root->width() * 0.5f, 1.0f);
}

// ---- tips -------------------------------------------------------------------------------------

namespace {

class TipsWndTest : public UiTest {
protected:
    TipsWnd* OpenTips() {
        return static_cast<TipsWnd*>(Mgr().OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip));
    }
    // Tips reach the window over the event bus, not by a direct call, so the window has to be open
    // and listening before a post.
    static void Post(const char* text) {
        EventManager::Instace().EmitEvent(EventKey::OpenTips, EventParam{std::string(text)});
    }
    // The "?" stands for a missing item or text field, so the comparison fails with a readable
    // value instead of following a null pointer.
    static std::string TextOf(engine::GObject* item) {
        engine::GObject* n1 = item ? item->asCom()->GetChild("n1") : nullptr;
        return n1 && n1->asTextField() ? n1->asTextField()->text() : "?";
    }
    /// Frames a tip's timeline lasts.
    static int TipFrames(engine::GObject* item) {
        // The item must be a component with a timeline named t0; nothing here checks for null.
        return static_cast<int>(std::ceil(item->asCom()->GetTransition("t0")->totalDuration() * 60.0f - 1e-3f));
    }
};

}  // namespace

TEST_F(TipsWndTest, TipsShareOnePlaceAndComeBackToThePoolFirstInFirstOut) {
    TipsWnd* tips = OpenTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->sortingOrder, 700);
    engine::GComponent* pane = tips->contentPane();
    Seconds(1.0);  // past the transition

    Post("Lovely!");
    Frames(3);
    Post("No baby this time");
    // The pane has no other children, so its child count is the number of tips now showing.
    ASSERT_EQ(pane->numChildren(), 2);
    engine::GObject* first = pane->GetChildAt(0);
    engine::GObject* second = pane->GetChildAt(1);  // drawn over the first
    EXPECT_EQ(TextOf(first), "Lovely!");
    EXPECT_EQ(TextOf(second), "No baby this time");
    for (engine::GObject* item : {first, second}) {
        // Centred across the root and 65 % of the way down: y is 1248 on a root 1920 high. Both
        // tips are held to the same place though they began three frames apart.
        EXPECT_FLOAT_EQ(item->x(), root->width() * 0.5f - item->width() * 0.5f);
        EXPECT_FLOAT_EQ(item->y(), root->height() * 0.65f);
        EXPECT_FALSE(item->touchable());
        EXPECT_TRUE(item->visible());
    }
    const int frames = TipFrames(first);
    EXPECT_GE(frames, 45) << "a tip stays long enough to read";

    // The first tip already had three frames, so this completes its play exactly. The second still
    // has three to go, and the four frames below cover them.
    Frames(frames - 3);
    EXPECT_EQ(pane->numChildren(), 1) << "the first has ended";
    ASSERT_EQ(tips->tipsItemPool.size(), 1u);
    Frames(4);
    EXPECT_EQ(pane->numChildren(), 0);
    ASSERT_EQ(tips->tipsItemPool.size(), 2u);
    // The pool keeps ended items alive outside the pane, which is why the plain pointers taken
    // earlier may still be used.
    EXPECT_EQ(tips->tipsItemPool[0].get(), first);
    EXPECT_EQ(tips->tipsItemPool[1].get(), second);
    EXPECT_FALSE(first->visible());

    // The next tip takes the item that came back first.
    Post("Again");
    ASSERT_EQ(pane->numChildren(), 1);
    EXPECT_EQ(pane->GetChildAt(0), first);
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(TextOf(first), "Again");
    ASSERT_EQ(tips->tipsItemPool.size(), 1u);
    EXPECT_EQ(tips->tipsItemPool[0].get(), second);
}

TEST_F(TipsWndTest, TipsAreShownOnlyWhileTheWindowIsOnScreen) {
    TipsWnd* tips = OpenTips();
    engine::GComponent* pane = tips->contentPane();
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 1u);

    Mgr().CloseWnd(FGUIWndName::TipsUI);
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 0u);
    Post("Nobody sees this");
    EXPECT_EQ(pane->numChildren(), 0);
    // An empty pool as well as an empty pane shows that the post built no item at all.
    EXPECT_TRUE(tips->tipsItemPool.empty());

    OpenTips();
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 1u);
    Post("Back");
    ASSERT_EQ(pane->numChildren(), 1);
    EXPECT_EQ(TextOf(pane->GetChildAt(0)), "Back");

    // A close-all stops the listening too, and the tips window comes back listening once.
    Mgr().CloseAllWindows();
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 0u);
    OpenTips();
    // The second call finds the window on screen and must not register another handler, or each
    // post would give two tips.
    OpenTips();
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 1u);
}

// ---- loading ----------------------------------------------------------------------------------

namespace {

class LoadingWndTest : public UiTest {
protected:
    LoadingWnd* OpenLoading() {
        return static_cast<LoadingWnd*>(
            Mgr().OpenWnd<LoadingWnd>(FGUIPkgName::LoadingPkg, LoadingWnd::kWndName, WndLayer::Tip));
    }
};

}  // namespace

TEST_F(LoadingWndTest, CountsToOneHundredPercentInOneSecondThenDisposesItself) {
    LoadingWnd* w = OpenLoading();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Prog && w->Txt);
    EXPECT_FALSE(w->IsAnim);
    ASSERT_TRUE(w->bgGtaph && w->AnimCom) << "bound as an animated window would be";
    EXPECT_TRUE(IsOnScreen(TransitionWnd::kWndName));
    // Kept to read what the window showed last, after it is gone.
    engine::Handle<UIBase> alive(w);
    // The window disposes itself at the end of the count, and w dangles from then on. These shared
    // pointers keep its text and bar readable, and the handle only tells that the window is gone.
    std::shared_ptr<engine::GObject> text = w->contentPane()->SharedChild(w->Txt.Get());
    std::shared_ptr<engine::GObject> bar = w->contentPane()->SharedChild(w->Prog.Get());

    // The match must cover the whole text, so a fraction such as "3.5%" is refused.
    const std::regex whole("(\\d+)%");
    int last = -1;
    for (int frame = 1; frame <= 59; ++frame) {
        Frames(1);
        ASSERT_TRUE(Mgr().WndIsShowing(LoadingWnd::kWndName)) << frame;
        std::smatch m;
        // The match results point into this string, so it has to be a named copy that outlives
        // them.
        const std::string text = w->Txt->text();
        ASSERT_TRUE(std::regex_match(text, m, whole)) << text;
        const int percent = std::stoi(m[1]);
        EXPECT_GE(percent, last) << frame;
        // The text rounds down, so 99.97 still reads 99% and 100% appears only when the bar is
        // full.
        EXPECT_EQ(percent, static_cast<int>(std::floor(w->Prog->value()))) << frame;
        last = percent;
        if (frame == 20) {
            // The expected values fit a quadratic ease-out: 1 - (2/3)² is 0.556 here, where a
            // linear count would read 33%. Frame 1 gives 1 - (59/60)², or 3%, and frame 59 gives
            // 99%.
            EXPECT_EQ(text, "55%") << "a third of a second in, eased";
        }
    }
    EXPECT_EQ(w->Txt->text(), "99%");
    EXPECT_FALSE(alive.Expired());

    Frames(1);  // one second
    EXPECT_TRUE(alive.Expired());
    EXPECT_EQ(text->asTextField()->text(), "100%");
    EXPECT_FLOAT_EQ(bar->asProgress()->value(), 100.0f);
    EXPECT_FALSE(IsOnScreen(LoadingWnd::kWndName));
    EXPECT_FALSE(Mgr().WndIsShowing(LoadingWnd::kWndName));
    // A window that was merely closed would still be found in the cache; null means it was
    // disposed.
    EXPECT_EQ(Mgr().GetWndByResName(LoadingWnd::kWndName), nullptr);

    // Opened again, it is built anew and counts from the start.
    LoadingWnd* again = OpenLoading();
    ASSERT_NE(again, nullptr);
    engine::Handle<UIBase> second(again);
    Frames(1);
    EXPECT_EQ(again->Txt->text(), "3%");
    Seconds(1.0);
    EXPECT_TRUE(second.Expired());
}

TEST_F(LoadingWndTest, TheHeartRidesTheEndOfTheBar) {
    LoadingWnd* w = OpenLoading();
    engine::GObject* fill = w->Prog->GetChild("bar");
    engine::GObject* thumb = w->Prog->GetChild("thumb");
    ASSERT_TRUE(fill && thumb);
    // No frame runs in this test, so the window's own count cannot overwrite the values set by
    // hand.
    w->SetProgress(100.0f);
    const float full = fill->width();
    // With a full width of zero the width checks below would pass without proving anything.
    ASSERT_GT(full, 0.0f);
    for (float percent : {0.0f, 50.0f, 100.0f}) {
        w->SetProgress(percent);
        EXPECT_NEAR(fill->width(), full * percent / 100.0f, 0.01f) << percent;
        // The middle of the heart lies on the right edge of the fill, so at 0 percent it sits on
        // the bar's left end.
        EXPECT_NEAR(thumb->x() + thumb->width() * 0.5f, fill->x() + fill->width(), 0.01f) << percent;
    }
}
