// The tutorial: the guide window's hints by step, pinned to a world point as
// the main camera shows it, and the guide finger of the first level.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/GComponent.h"
#include "ui/Guide.h"
#include "ui/GuideWnd.h"
#include "ui/TransitionWnd.h"

using namespace uitest;
using engine::UIValue;
using engine::Vec2;
using engine::Vec3;

namespace {

class GuideWndTest : public UiTest {
protected:
    GuideWndTest() { Restart(540, 960); }

    /// A main camera at the origin seeing 9.6 world units above and below the
    /// centre: on the 540 × 960 screen, 50 pixels a unit.
    void AddCamera() {
        engine::GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        auto* c = cam->AddComponent<engine::Camera>();
        c->orthographic = true;
        c->orthographicSize = 9.6f;
    }
    GuideWnd* OpenGuide(int step, Vec3 world) {
        return static_cast<GuideWnd*>(Mgr().OpenWnd<GuideWnd>(FGUIPkgName::GuidePkg, FGUIWndName::GuideUI,
                                                              WndLayer::Guide, std::vector<UIValue>{step, world}));
    }
    /// Which of the four hints are visible.
    static std::vector<bool> Visible(GuideWnd& w) {
        return {w.Guide1->visible(), w.Guide2->visible(), w.Guide3->visible(), w.GuideClick->visible()};
    }
};

}  // namespace

TEST_F(GuideWndTest, EachStepShowsItsOwnHint) {
    AddCamera();
    // Where the layout puts the tap hint.
    ASSERT_TRUE(engine::UIPackage::AddPackage("Fgui/GuidePackage"));
    auto authored = engine::UIPackage::CreateComponent(FGUIPkgName::GuidePkg, FGUIWndName::GuideUI);
    ASSERT_TRUE(authored);
    const Vec2 tapPlace = authored->GetChild("n4")->xy();

    // World (2, 3) is 100 px right of and 150 px above the centre of the
    // 540 × 960 screen: (370, 330) from the top-left, (740, 660) on the root.
    const Vec3 world{2.0f, 3.0f, 0.0f};
    const Vec2 pinned{740.0f, 660.0f};
    struct Case {
        int step;
        std::vector<bool> visible;
    };
    const Case cases[] = {
        {1, {true, false, false, false}}, {2, {false, true, false, false}},  {3, {false, false, true, false}},
        {4, {false, false, false, true}}, {0, {false, false, false, false}}, {5, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        GuideWnd* w = OpenGuide(c.step, world);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Guide1 && w->Guide2 && w->Guide3 && w->GuideClick);
        EXPECT_EQ(Visible(*w), c.visible) << "step " << c.step;
        if (c.step >= 1 && c.step <= 3) {
            engine::GComponent* hint = c.step == 1 ? w->Guide1.Get() : c.step == 2 ? w->Guide2.Get() : w->Guide3.Get();
            EXPECT_NEAR(hint->x(), pinned.x, 0.01f) << "step " << c.step;
            EXPECT_NEAR(hint->y(), pinned.y, 0.01f) << "step " << c.step;
        }
        if (c.step == 4) {
            EXPECT_EQ(w->GuideClick->xy(), tapPlace);
        }
        Seconds(2.0);  // the hint keeps playing and stays where it is
        EXPECT_EQ(Visible(*w), c.visible) << "step " << c.step << " later";
        Mgr().CloseWnd(FGUIWndName::GuideUI);
        EXPECT_FALSE(IsOnScreen(FGUIWndName::GuideUI)) << "leaves at once";
    }
}

TEST_F(GuideWndTest, ItShowsAtOnceWithoutTheTransitionAndKeepsItsStepUntilClosed) {
    AddCamera();
    GuideWnd* w = OpenGuide(2, {0, 0, 0});
    EXPECT_FALSE(w->IsAnim);
    EXPECT_FALSE(w->isOpcity);
    EXPECT_EQ(w->sortingOrder, 900);
    EXPECT_FALSE(IsOnScreen(TransitionWnd::kWndName));
    EXPECT_EQ(Visible(*w), (std::vector<bool>{false, true, false, false}));

    // Opened again while on screen: the new parameters wait for the next showing.
    OpenGuide(4, {0, 0, 0});
    EXPECT_EQ(std::get<int>(w->param.at(0)), 4);
    EXPECT_EQ(Visible(*w), (std::vector<bool>{false, true, false, false}));
    Mgr().CloseWnd(FGUIWndName::GuideUI);
    OpenGuide(4, {0, 0, 0});
    EXPECT_EQ(Visible(*w), (std::vector<bool>{false, false, false, true}));
}

TEST_F(GuideWndTest, MissingParametersShowNoHint) {
    AddCamera();
    auto* w =
        static_cast<GuideWnd*>(Mgr().OpenWnd<GuideWnd>(FGUIPkgName::GuidePkg, FGUIWndName::GuideUI, WndLayer::Guide));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Visible(*w), (std::vector<bool>{false, false, false, false}));
}

// ---- the guide finger -------------------------------------------------------------------------

namespace {

class GuideTest : public testutil::EngineTest {
protected:
    /// A piece of a level with a guide whose finger starts as `active`, built from a template by type name.
    Guide* Build(bool active) {
        const nlohmann::json doc = {
            {"name", "GuideSpot"},
            {"components", {{{"type", "Guide"}, {"finger", "Finger"}}}},
            {"children", {{{"name", "Finger"}, {"active", active}}}},
        };
        std::string error;
        auto tmpl = engine::Template::Parse("Prefab/guide", doc, error);
        EXPECT_TRUE(tmpl) << error;
        if (!tmpl) return nullptr;
        engine::GameObject* obj = engine->GetResources().Instantiate(*tmpl);
        return obj ? obj->GetComponent<Guide>() : nullptr;
    }
};

}  // namespace

TEST_F(GuideTest, TheFingerShowsOnTheFirstLevelOnly) {
    struct Case {
        int level;
        bool authored;
        bool expected;
    };
    const Case cases[] = {{1, false, true}, {1, true, true}, {2, false, false}, {2, true, true}, {11, false, false}};
    for (const auto& c : cases) {
        LocalData::Instance().SetLevel(c.level);
        Guide* guide = Build(c.authored);
        ASSERT_NE(guide, nullptr);
        ASSERT_TRUE(guide->finger);
        EXPECT_EQ(guide->finger->activeSelf(), c.authored) << "before it first runs";
        Frames(1);
        EXPECT_EQ(guide->finger->activeSelf(), c.expected) << "level " << c.level << " authored " << c.authored;
        engine->GetWorld().Destroy(&guide->gameObject());
        Frames(1);
    }
}

TEST_F(GuideTest, HideFingerHidesItUntilTheGuideIsDestroyed) {
    LocalData::Instance().SetLevel(1);
    Guide* guide = Build(false);
    ASSERT_NE(guide, nullptr);
    engine::Handle<engine::GameObject> finger = guide->finger;
    Frames(1);
    ASSERT_TRUE(finger->activeSelf());
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::HideFinger), 1u);

    EventManager::Instace().EmitEvent(EventKey::HideFinger);
    EXPECT_FALSE(finger->activeSelf());

    engine->GetWorld().Destroy(&guide->gameObject());
    Frames(1);
    EXPECT_EQ(EventManager::Instace().HandlerCount(EventKey::HideFinger), 0u);
    Log().Clear();
    EventManager::Instace().EmitEvent(EventKey::HideFinger);  // nobody listens; no complaint either
    EXPECT_TRUE(Log().Lines().empty());
}
