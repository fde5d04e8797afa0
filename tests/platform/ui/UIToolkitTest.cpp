// The UI toolkit: root scale, packages, windows, touch, controllers, timelines, text.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GList.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"

using namespace engine;

namespace {

// Drives the toolkit the way a game would, with windows built from a fixture package, touches
// given in screen pixels and timelines advanced by engine frames, then checks the resulting state,
// log lines and pixels. StepWindow records its lifecycle callbacks in order, so a test can compare
// the whole sequence and spot a step that is missing or repeated. The fixture runs a 540x960
// screen against a 1080x1920 design, so one pixel is two root units. Many expected numbers depend
// on that factor and on the positions set in the package.
class StepWindow : public Window {
public:
    // The shown tests never clear it, so they can check a step by its index over several shows and
    // hides.
    std::vector<std::string> steps;

protected:
    void OnInit() override { steps.push_back("init"); }
    void OnShown() override { steps.push_back("shown"); }
    void OnHide() override { steps.push_back("hidden"); }
    void DoShowAnimation() override {
        // Noted before the base call, so that any step the base call sets off comes after it in
        // the list. Leaving out the base call would cut the window's own show handling.
        steps.push_back("showAnim");
        Window::DoShowAnimation();
    }
    void DoHideAnimation() override {
        steps.push_back("hideAnim");
        Window::DoHideAnimation();
    }
};

class UIToolkit : public testutil::EngineTest {
protected:
    // Uses EXPECT_TRUE because gtest's fatal assertions cannot be used in a constructor.
    UIToolkit() {
        Restart(540, 960, testutil::FixtureAssets());
        root = GRoot::inst();
        root->followPointer = false;
        root->SetContentScaleFactor(1080, 1920);
        EXPECT_TRUE(UIPackage::AddPackage("Fgui/TestPackage"));
    }
    // Builds the window without showing it. The test holds the returned pointer, so it can still
    // read the steps after the window is hidden.
    std::shared_ptr<StepWindow> MakeWindow(const char* comp, const char* name, int order) {
        auto w = std::make_shared<StepWindow>();
        w->SetContentPane(UIPackage::CreateComponent("TestPackage", comp));
        w->name = name;
        w->sortingOrder = order;
        return w;
    }
    GRoot* root = nullptr;
};

}  // namespace

TEST_F(UIToolkit, RootMatchesWidthOrHeight) {
    struct Case {
        int w, h;
        float scale, rootW, rootH;
    };
    // The smaller ratio wins and the other axis gets the extra room. 720x1600 gives 0.667 and
    // 0.833, so the scale is 2/3 and the root is 1600 / 0.667 = 2400 high.
    const Case cases[] = {{540, 960, 0.5f, 1080, 1920},
                          {1080, 1920, 1, 1080, 1920},
                          {1080, 2400, 1, 1080, 2400},
                          {1200, 1920, 1, 1200, 1920},
                          {720, 1600, 2.0f / 3.0f, 1080, 2400}};
    for (const auto& c : cases) {
        engine->SetScreenSize(c.w, c.h);
        // Setting the factor again after the size change brings the root up to date without
        // running a frame.
        root->SetContentScaleFactor(1080, 1920);
        EXPECT_NEAR(root->contentScaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
        EXPECT_NEAR(root->width(), c.rootW, 1e-2f);
        EXPECT_NEAR(root->height(), c.rootH, 1e-2f);
    }
    engine->SetScreenSize(540, 960);
    root->SetContentScaleFactor(1080, 1920);
    // Pixels divided by the scale give root units: 100 / 0.5 = 200.
    EXPECT_EQ(root->GlobalToLocal({100, 50}), (Vec2{200, 100}));
    EXPECT_EQ(root->LocalToGlobal({200, 100}), (Vec2{100, 50}));
}

TEST_F(UIToolkit, PackagesBuildNamedChildrenAndReportProblems) {
    auto pane = UIPackage::CreateComponent("TestPackage", "Panel");
    ASSERT_TRUE(pane);
    ASSERT_NE(pane->GetChild("ok"), nullptr);
    EXPECT_NE(pane->GetChild("ok")->asButton(), nullptr);
    EXPECT_EQ(pane->GetChild("ok")->asButton()->title(), "OK");
    EXPECT_EQ(pane->GetChildByPath("ok/title")->asTextField()->text(), "OK");
    auto* stage = pane->GetChild("stage")->asTextField();
    EXPECT_EQ(stage->text(), "Stage {stage}");
    stage->SetVar("stage", "3").FlushVars();
    EXPECT_EQ(stage->text(), "Stage 3");
    // The second value must replace the first, so the text is filled from the template with its
    // {stage} mark and not from the "Stage 3" shown before.
    stage->SetVar("stage", "12").FlushVars();
    EXPECT_EQ(stage->text(), "Stage 12");

    auto* list = pane->GetChild("hearts")->asList();
    std::vector<int> rendered;
    list->itemRenderer = [&](int i, GObject&) { rendered.push_back(i); };
    list->SetNumItems(3);
    list->SetNumItems(3);  // every item re-renders each time
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_FLOAT_EQ(list->GetChildAt(2)->x(), 180.0f);
    list->SetNumItems(1);
    EXPECT_EQ(list->numItems(), 1);

    auto* bar = pane->GetChild("bar")->asProgress();
    // The bar starts at a quarter: 100 units of fill, against 200 once the value is 50. A value of
    // 500 is held at the maximum of 100.
    EXPECT_FLOAT_EQ(bar->GetChild("bar")->width(), 100.0f);
    bar->SetValue(50);
    EXPECT_FLOAT_EQ(bar->GetChild("bar")->width(), 200.0f);
    bar->SetValue(500);
    EXPECT_FLOAT_EQ(bar->value(), 100.0f);

    // One case each for an unknown component, a package not loaded and nesting beyond the limit,
    // which must end in an error and not in endless recursion.
    for (auto [pkg, comp, fragment] : {std::tuple{"TestPackage", "Nope", "has no component \"Nope\""},
                                       std::tuple{"NoPackage", "Panel", "is not added"},
                                       std::tuple{"TestPackage", "Loop", "nests more than 16 deep"}}) {
        engine->Log().Clear();
        EXPECT_FALSE(UIPackage::CreateObject(pkg, comp));
        // Exactly one line, so a failure deep in the nesting is not reported again by each level
        // above it.
        ASSERT_EQ(engine->Log().Lines().size(), 1u);
        EXPECT_TRUE(engine->Log().Contains(fragment)) << engine->Log().Lines()[0].text;
    }
    engine->Log().Clear();
    EXPECT_FALSE(UIPackage::AddPackage("Fgui/Missing"));
    EXPECT_EQ(engine->Log().Lines().size(), 1u);
}

TEST_F(UIToolkit, WindowsStackBySortingOrderAndRunTheirSteps) {
    auto a = MakeWindow("Panel", "A", 300);
    auto b = MakeWindow("Panel", "B", 100);
    auto c = MakeWindow("Panel", "C", 300);
    a->Show();
    b->Show();
    c->Show();
    ASSERT_EQ(root->windows().size(), 3u);
    // The list runs from bottom to top, so the window with order 100 comes first although it was
    // shown second.
    EXPECT_EQ(root->windows()[0], b.get());
    EXPECT_EQ(root->windows()[1], a.get());
    EXPECT_EQ(root->windows()[2], c.get());  // equal order: the later one on top
    // All three steps are there straight after Show, with no frame run.
    EXPECT_EQ(a->steps, (std::vector<std::string>{"init", "showAnim", "shown"}));
    a->Show();  // already on screen: nothing
    EXPECT_EQ(a->steps.size(), 3u);
    a->Hide();
    EXPECT_EQ(a->steps, (std::vector<std::string>{"init", "showAnim", "shown", "hideAnim", "hidden"}));
    a->Show();  // no second creation step
    EXPECT_EQ(a->steps.back(), "shown");
    // Entries 0 to 4 come from the first show and hide, so the second show starts at 5 with the
    // animation and no "init".
    EXPECT_EQ(a->steps[5], "showAnim");

    root->CloseAllWindows();
    EXPECT_TRUE(root->windows().empty());
    EXPECT_EQ(b->steps.back(), "hidden");
    EXPECT_EQ(std::count(c->steps.begin(), c->steps.end(), "hideAnim"), 0);  // no animation at a close-all
    a->Dispose();
    // After Dispose a window can no longer be shown; the call leaves the root's list empty.
    a->Show();
    EXPECT_TRUE(root->windows().empty());
}

TEST_F(UIToolkit, TouchesHitThroughEmptyPanesAndEndWhereTheyBegan) {
    // Both windows use the same pane, so their buttons lie exactly over each other and only the
    // order decides which one is hit.
    auto below = MakeWindow("Panel", "Below", 100);
    auto above = MakeWindow("Panel", "Above", 300);
    below->Show();
    above->Show();
    int belowClicks = 0, aboveClicks = 0, ends = 0;
    below->contentPane()->GetChild("ok")->onClick.Add([&](UIEvent&) { ++belowClicks; });
    GObject* okAbove = above->contentPane()->GetChild("ok");
    okAbove->onClick.Add([&](UIEvent&) { ++aboveClicks; });
    okAbove->onTouchEnd.Add([&](UIEvent&) { ++ends; });

    // Screen is 540x960 at scale 0.5: the button at (100,100)-(300,200) is (50,50)-(150,100) in pixels.
    EXPECT_EQ(root->HitTest({200, 150}), okAbove);
    root->TouchBegin({100, 75});
    EXPECT_TRUE(okAbove->asButton()->pressed());
    root->TouchEnd({100, 75});
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(belowClicks, 0);

    // Ending away from the button: touch end still arrives, no click.
    root->TouchBegin({100, 75});
    root->TouchEnd({400, 800});
    // One end from the first tap and one from this lift: the end goes to the object where the
    // touch began, wherever the finger leaves.
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_FALSE(okAbove->asButton()->pressed());

    // The upper window's empty, non-opaque area lets touches reach the window below.
    okAbove->SetVisible(false);
    root->TouchBegin({100, 75});
    root->TouchEnd({100, 75});
    EXPECT_EQ(belowClicks, 1);

    // An opaque full-screen window blocks everything below it.
    auto blocker = MakeWindow("Blocker", "Blocker", 500);
    blocker->Show();
    // The opaque pane itself is the hit, though no child of it lies there.
    EXPECT_EQ(root->HitTest({200, 150}), blocker->contentPane());
    root->TouchBegin({100, 75});
    root->TouchEnd({100, 75});
    EXPECT_EQ(belowClicks, 1);

    EXPECT_EQ(root->FindOnScreen("Below/ok"), below->contentPane()->GetChild("ok"));
    EXPECT_EQ(root->FindOnScreen("Above/ok"), nullptr);  // hidden
    EXPECT_EQ(root->FindOnScreen("Nowhere/ok"), nullptr);
    // Returned in pixels, ready to be used as a touch point: the button's middle (200, 150) in
    // root units times 0.5.
    Vec2 centre = root->ScreenCentre(*root->FindOnScreen("Below/ok"));
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 75.0f, 1e-3f);
}

TEST_F(UIToolkit, ControllersDriveGearsAndTimelinesPlayOnce) {
    auto w = MakeWindow("Panel", "W", 0);
    w->Show();
    GComponent* pane = w->contentPane();
    GObject* onA = pane->GetChild("onA");
    Controller* c1 = pane->GetController("c1");
    EXPECT_TRUE(onA->visible());
    c1->SetSelectedIndex(1);
    EXPECT_FALSE(onA->visible());
    EXPECT_EQ(onA->xy(), (Vec2{500, 500}));
    c1->SetSelectedPage("a");
    EXPECT_TRUE(onA->visible());
    // The highest page is index 1, so 9 ends there.
    c1->SetSelectedIndex(9);  // clamped
    EXPECT_EQ(c1->selectedIndex(), 1);
    // Back to the first page, so the object is visible again before the timeline plays on it.
    c1->SetSelectedIndex(0);

    Transition* t0 = pane->GetTransition("t0");
    ASSERT_NE(t0, nullptr);
    EXPECT_FLOAT_EQ(t0->totalDuration(), 1.0f);
    int done = 0;
    t0->Play([&] { ++done; });
    // Play applies the starting values at once, before any frame has run.
    EXPECT_FLOAT_EQ(onA->alpha(), 0.0f);
    for (int i = 0; i < 15; ++i) engine->Frame();  // 0.25 s
    EXPECT_NEAR(onA->alpha(), 0.5f, 0.02f);
    // Adding 100 instead of 1 makes a wrongly accepted second callback visible in the final count.
    t0->Play([&] { done += 100; });                // playing: ignored, the first play goes on
    for (int i = 0; i < 30; ++i) engine->Frame();  // 0.75 s
    EXPECT_NEAR(onA->x(), 50.0f, 2.0f);
    EXPECT_EQ(done, 0);
    for (int i = 0; i < 15; ++i) engine->Frame();  // 1.0 s
    // After 60 frames the count is 1: the first callback ran once and the ignored one never did.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t0->playing());
    EXPECT_FLOAT_EQ(onA->x(), 100.0f);
}

TEST_F(UIToolkit, DrawsGraphsAndText) {
    auto w = MakeWindow("Panel", "W", 0);
    w->Show();
    auto& render = RenderModule::Of(*engine);
    Image img = render.Capture();
    std::string err;
    img.SavePng("/tmp/ui-toolkit.png", err);
    // The button's rounded body (blue) at its centre, its title in white somewhere on it.
    const unsigned char* p = img.Pixel(60, 75);
    EXPECT_LT(p[0], 100);
    EXPECT_GT(p[2], 200);
    // Counts pixels high in both red and blue. The button's own blue is low in red, so it does not
    // add to the count.
    int white = 0;
    for (int x = 50; x < 150; ++x)
        for (int y = 50; y < 100; ++y) white += img.Pixel(x, y)[0] > 200 && img.Pixel(x, y)[2] > 200;
    EXPECT_GT(white, 20) << "the title draws";
    // The progress bar's filled quarter: red at 25%, background past it.
    EXPECT_GT(img.Pixel(20, 410)[0], 200);
    // The fill is 100 units, or 50 px, wide. The two samples are 60 px apart, so they cannot both
    // lie in it.
    EXPECT_LT(img.Pixel(80, 410)[0], 50);
}
