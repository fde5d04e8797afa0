// The window manager: the window cache, sorting orders by layer, the line of
// Top-layer windows, close-all, disposal and the log lines of irregular calls.

#include <gtest/gtest.h>

#include <functional>

#include "TestEngine.h"
#include "UiTestSupport.h"
#include "data/Constants.h"
#include "game/GameServices.h"
#include "ui/TipsWnd.h"

using namespace uitest;
using engine::UIValue;

namespace {

class FguiManagerTest : public UiTest {};

int IntParam(const UIBase& w, std::size_t i) { return std::get<int>(w.param.at(i)); }

}  // namespace

TEST_F(FguiManagerTest, InitScalesTheRootAndAddsTheSharedPackage) {
    Restart(540, 960);
    EXPECT_FLOAT_EQ(root->contentScaleFactor(), 0.5f);
    EXPECT_EQ(Mgr().defaultPkg, std::vector<std::string>{"RepublicPackage"});
    EXPECT_EQ(Mgr().loadedPackages(), std::vector<std::string>{"RepublicPackage"});
    EXPECT_TRUE(engine::UIPackage::HasPackage("RepublicPackage"));

    // A window's package is added on its first use, once.
    Open("WndA");
    Open("WndB");
    EXPECT_EQ(Mgr().loadedPackages(), (std::vector<std::string>{"RepublicPackage", kKit}));
    // Its content fills the root.
    engine::GComponent* pane = Logged("WndA")->contentPane();
    EXPECT_FLOAT_EQ(pane->width(), 1080.0f);
    EXPECT_FLOAT_EQ(pane->height(), 1920.0f);
}

TEST_F(FguiManagerTest, OpeningACachedWindowReusesItAndRunsNoStepAgain) {
    LoggedWnd* a = Open("WndA", WndLayer::Midle, std::vector<UIValue>{1, 2.5f});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "WndA");
    EXPECT_EQ(a->steps, (std::vector<std::string>{"init", "showAnim", "shown"}));
    EXPECT_EQ(a->sortingOrder, 300);

    // Again while on screen, on another layer and without parameters: same
    // window, no step, same sorting order, parameters kept.
    EXPECT_EQ(Open("WndA", WndLayer::Guide), a);
    EXPECT_EQ(a->steps.size(), 3u);
    EXPECT_EQ(a->sortingOrder, 300);
    ASSERT_EQ(a->param.size(), 2u);
    EXPECT_EQ(IntParam(*a, 0), 1);

    // Given parameters replace the old ones.
    Open("WndA", WndLayer::Midle, std::vector<UIValue>{7});
    ASSERT_EQ(a->param.size(), 1u);
    EXPECT_EQ(IntParam(*a, 0), 7);

    // Off screen and back: only the show-animation step and the shown step.
    Mgr().CloseWnd("WndA");
    Open("WndA");
    EXPECT_EQ(a->steps,
              (std::vector<std::string>{"init", "showAnim", "shown", "hideAnim", "hidden", "showAnim", "shown"}));
    EXPECT_EQ(Mgr().windowCount(), 1u);
    EXPECT_EQ(Log().Count("已经创建该UI"), 0u);
}

TEST_F(FguiManagerTest, LayersGiveSortingOrdersAndStackTheScreen) {
    struct Case {
        WndLayer layer;
        int order;
    };
    const Case cases[] = {{WndLayer::Bottom, 100},       {WndLayer::Midle, 300}, {WndLayer::Top, 500},
                          {WndLayer::Tip, 700},          {WndLayer::Guide, 900}, {static_cast<WndLayer>(5), 0},
                          {static_cast<WndLayer>(-1), 0}};
    for (const auto& c : cases) EXPECT_EQ(SortingOrderOf(c.layer), c.order) << static_cast<int>(c.layer);

    // Higher orders above lower ones; among equals, the one shown last on top.
    Open("WndA", WndLayer::Tip);
    Open("WndB", WndLayer::Midle);
    Open("WndC", WndLayer::Bottom);
    Open("WndD", WndLayer::Midle);
    EXPECT_EQ(OnScreen(), (std::vector<std::string>{"WndC", "WndB", "WndD", "WndA"}));
    Mgr().CloseWnd("WndB");
    Open("WndB", WndLayer::Midle);
    EXPECT_EQ(OnScreen(), (std::vector<std::string>{"WndC", "WndD", "WndB", "WndA"}));
}

TEST_F(FguiManagerTest, TopWindowsShowOneAtATimeInTheOrderOpened) {
    Open("WndA", WndLayer::Top);
    Open("WndB", WndLayer::Top);
    Open("WndC", WndLayer::Top);

    struct Expect {
        std::vector<std::string> screen;
        int count;
        std::vector<std::string> waiting;
    };
    auto check = [&](const Expect& e, const char* when) {
        EXPECT_EQ(OnScreen(), e.screen) << when;
        EXPECT_EQ(Mgr().topWndNum(), e.count) << when;
        EXPECT_EQ(Waiting(), e.waiting) << when;
    };
    check({{"WndA"}, 3, {"WndB", "WndC"}}, "three opened");
    Mgr().CloseWnd("WndA");
    check({{"WndB"}, 2, {"WndB", "WndC"}}, "A closed");
    Mgr().CloseWnd("WndB");
    check({{"WndC"}, 1, {"WndC"}}, "B closed");
    Mgr().CloseWnd("WndC");
    check({{}, 0, {}}, "C closed");
    EXPECT_EQ(Logged("WndB")->Count("init"), 1);
}

TEST_F(FguiManagerTest, ClosingAWaitingTopWindowOnlyTakesItOutOfTheLine) {
    Open("WndA", WndLayer::Top);
    Open("WndB", WndLayer::Top);
    Open("WndC", WndLayer::Top);

    // C never got its turn: it leaves the line, and A stays alone on screen.
    Mgr().CloseWnd("WndC");
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndA"});
    EXPECT_EQ(Mgr().topWndNum(), 2);
    EXPECT_EQ(Waiting(), std::vector<std::string>{"WndB"});
    EXPECT_EQ(Logged("WndC")->Count("init"), 0);

    // The line goes on as before.
    Mgr().CloseWnd("WndA");
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndB"});
    Mgr().CloseWnd("WndB");
    EXPECT_TRUE(OnScreen().empty());
    EXPECT_EQ(Mgr().topWndNum(), 0);

    // Disposing a waiting window likewise shows nobody.
    Open("WndA", WndLayer::Top);
    Open("WndB", WndLayer::Top);
    Mgr().DisposeWnd("WndB");
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndA"});
    EXPECT_EQ(Mgr().topWndNum(), 1);
    EXPECT_TRUE(Waiting().empty());
}

TEST_F(FguiManagerTest, ATopWindowCountsOnceWhileShownOrWaiting) {
    Open("WndA", WndLayer::Top);
    Open("WndA", WndLayer::Top);  // already on screen
    Open("WndB", WndLayer::Top);
    Open("WndB", WndLayer::Top);  // already waiting
    EXPECT_EQ(Mgr().topWndNum(), 2);
    EXPECT_EQ(Waiting(), std::vector<std::string>{"WndB"});

    Mgr().CloseWnd("WndA");
    Mgr().CloseWnd("WndA");  // closed already: nothing to give back
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndB"});
    EXPECT_EQ(Mgr().topWndNum(), 1);

    // The next one still waits for B.
    Open("WndC", WndLayer::Top);
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndB"});
    Mgr().CloseWnd("WndB");
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndC"});
}

TEST_F(FguiManagerTest, CloseAllEmptiesTheScreenAndTheTopLine) {
    Open("WndD", WndLayer::Midle);
    Open("WndA", WndLayer::Top);
    Open("WndB", WndLayer::Top);

    Mgr().CloseAllWindows();
    EXPECT_TRUE(OnScreen().empty());
    EXPECT_EQ(Mgr().topWndNum(), 0);
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(Logged("WndA")->Count("hidden"), 1);
    EXPECT_EQ(Logged("WndA")->Count("hideAnim"), 0);
    EXPECT_EQ(Logged("WndD")->Count("hidden"), 1);
    // Still cached, orders kept.
    EXPECT_EQ(Mgr().windowCount(), 3u);
    EXPECT_EQ(Logged("WndA")->sortingOrder, 500);

    // The next Top window is shown at once.
    Open("WndC", WndLayer::Top);
    EXPECT_EQ(OnScreen(), std::vector<std::string>{"WndC"});
    EXPECT_EQ(Mgr().topWndNum(), 1);
}

TEST_F(FguiManagerTest, DisposedWindowsAreBuiltAnewWhenOpenedAgain) {
    LoggedWnd* first = Open("WndA");
    engine::Handle<UIBase> old(first);
    Mgr().DisposeWnd("WndA");
    EXPECT_TRUE(old.Expired());
    EXPECT_FALSE(IsOnScreen("WndA"));
    EXPECT_FALSE(Mgr().WndIsShowing("WndA"));
    EXPECT_EQ(Mgr().windowCount(), 0u);

    LoggedWnd* again = Open("WndA");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->steps, (std::vector<std::string>{"init", "showAnim", "shown"}));
    EXPECT_TRUE(IsOnScreen("WndA"));

    // Disposing the Top window on screen hands the turn on.
    Open("WndB", WndLayer::Top);
    Open("WndC", WndLayer::Top);
    Mgr().DisposeWnd("WndB");
    EXPECT_TRUE(IsOnScreen("WndC"));
    EXPECT_EQ(Mgr().topWndNum(), 1);
}

TEST_F(FguiManagerTest, UnknownNamesAreReportedOrIgnored) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* line;  // null: no log line
    };
    const Case cases[] = {
        {"lookup", [] { EXPECT_EQ(FguiManager::Instance().GetWndByResName("NoSuchUI"), nullptr); },
         "NoSuchUI 窗口未创建"},
        {"dispose", [] { FguiManager::Instance().DisposeWnd("NoSuchUI"); }, "NoSuchUI 窗口已删除"},
        {"close", [] { EXPECT_EQ(FguiManager::Instance().CloseWnd("NoSuchUI"), nullptr); }, nullptr},
        {"showing", [] { EXPECT_FALSE(FguiManager::Instance().WndIsShowing("NoSuchUI")); }, nullptr},
    };
    for (const auto& c : cases) {
        Log().Clear();
        c.call();
        if (c.line) {
            EXPECT_EQ(Log().Count(c.line), 1u) << c.what;
            EXPECT_EQ(Log().Lines().size(), 1u) << c.what;
        } else {
            EXPECT_TRUE(Log().Lines().empty()) << c.what;
        }
    }
}

TEST_F(FguiManagerTest, AMissingComponentGivesAnEmptyWindowAndOneLine) {
    Log().Clear();
    LoggedWnd* w = Open("NoSuchComponent");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsOnScreen("NoSuchComponent"));
    EXPECT_EQ(w->contentPane()->numChildren(), 0);
    EXPECT_EQ(Log().Lines().size(), 1u);
}

TEST_F(FguiManagerTest, TheEndOfAGameLetsGoOfEveryWindowWhileTheBusStillListens) {
    Mgr().OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip);
    Open("WndA", WndLayer::Top);
    Open("WndB", WndLayer::Top);
    ASSERT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 1u);
    Log().Clear();

    // What the engine's end runs: the services go in their written order, the
    // windows before the bus they listen on, while the UI root is still there.
    engine->Services<GameServices>().Close();
    EXPECT_TRUE(root->windows().empty());
    EXPECT_TRUE(Log().Lines().empty());  // no window stopped listening on a bus that was gone

    // The next engine is a new game: no windows, and the tips open again.
    Restart(1080, 1920);
    EXPECT_EQ(Mgr().windowCount(), 0u);
    EXPECT_EQ(Mgr().topWndNum(), 0);
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::OpenTips), 0u);
    Mgr().OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip);
    EXPECT_TRUE(IsOnScreen("TipsUI"));
}
