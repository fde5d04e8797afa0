// The aim angle from a drag, the archer turning and mirroring to it, and
// the trajectory dots.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestEngine.h"
#include "flow/GameControl.h"
#include "platform/core/World.h"
#include "playfield/Cupid.h"
#include "playfield/TouchWnd.h"

using namespace engine;

TEST(Aiming, ReturnAngleGivesTheDragDirectionInDegrees) {
    struct Case {
        Vec3 to;  // the finger, relative to where it went down
        float degrees;
    };
    const Case cases[] = {{{10, 0, 0}, 0},    {{0, 10, 0}, 90},  {{0, -10, 0}, -90},
                          {{-10, 0, 0}, 180}, {{10, 10, 0}, 45}, {{-10, -10, 0}, -135}};
    for (const auto& c : cases)
        EXPECT_NEAR(TouchWnd::ReturnAngle(c.to, {}), c.degrees, 1e-3f) << c.to.x << "," << c.to.y;
    EXPECT_TRUE(std::isnan(TouchWnd::ReturnAngle({5, 5, 0}, {5, 5, 0})));  // no drag yet
}

TEST(Aiming, TheArcherTurnsAndNeverStandsUpsideDown) {
    testutil::TempDir save;
    {
        auto e = BootGame(testutil::TestConfig(save.path()), testutil::TestBoot());
        auto* cupid = e->GetWorld().CreateGameObject("Bow")->AddComponent<Cupid>();
        struct Case {
            float angle;
            bool mirrored;
        };
        for (auto c : {Case{0, false}, Case{90, false}, Case{-90, false}, Case{90.5f, true}, Case{-90.5f, true},
                       Case{180, true}}) {
            cupid->UpdateArcherAngle(EventParam{c.angle});
            EXPECT_FLOAT_EQ(cupid->transform().localEulerAngles().z, c.angle);
            EXPECT_EQ(cupid->transform().localScale().y < 0, c.mirrored) << c.angle;
        }
        // Not a number (the first frame of a press) changes nothing.
        cupid->UpdateArcherAngle(EventParam{std::nanf("")});
        EXPECT_FLOAT_EQ(cupid->transform().localEulerAngles().z, 180.0f);
    }
}

// The preview's dots while a press lasts, across presses and levels: dot i
// is the same object under "Points" every frame, moved to the new arc;
// dots past the arc hide, and a longer arc shows them again before making
// new ones. A level's restart leaves the dots to the next press.
TEST(Aiming, TheDotsStayUnderThePointsParentAndOnlyMove) {
    testutil::TempDir save;
    {
        auto e = BootGame(testutil::TestConfig(save.path()), testutil::TestBoot());
        GameObject* points = e->GetWorld().CreateGameObject("Points");
        points->transform().SetPosition({1, 2, 0});  // the dots are placed in the world, whatever their parent
        auto arc = [](int n, float dy) {
            std::vector<Vec2> a;
            for (int i = 0; i < n; ++i)
                a.push_back({static_cast<float>(i) * 0.4f, dy - static_cast<float>(i * i) * 0.01f});
            return a;
        };
        auto dot = [&](int i) { return &points->transform().GetChild(i)->gameObject(); };
        auto shown = [&] {
            int n = 0;
            for (int i = 0; i < points->transform().childCount(); ++i) n += dot(i)->activeSelf() ? 1 : 0;
            return n;
        };
        GameControl& control = GameControl::Instance();

        control.CreatePoints(arc(10, 0));
        ASSERT_EQ(points->transform().childCount(), 10);
        std::vector<GameObject*> first;
        for (int i = 0; i < 10; ++i) first.push_back(dot(i));

        struct Step {
            int dots;      // points on this frame's arc (0: the press ends)
            int children;  // dots under the parent afterwards
        };
        float dy = 0;
        for (const Step s : {Step{6, 10}, Step{10, 10}, Step{12, 12}, Step{0, 12}, Step{3, 12}}) {
            dy += 0.25f;
            const std::vector<Vec2> a = arc(s.dots, dy);
            if (s.dots == 0)
                control.RecycleAllPoint();
            else
                control.CreatePoints(a);
            ASSERT_EQ(points->transform().childCount(), s.children) << s.dots;
            EXPECT_EQ(shown(), s.dots);
            EXPECT_EQ(control.hiddenPoints(), s.children - s.dots);
            for (int i = 0; i < s.children; ++i) {
                if (i < 10) { EXPECT_EQ(dot(i), first[static_cast<std::size_t>(i)]) << "dot " << i << " was replaced"; }
                if (i >= s.dots) continue;
                const Vec3 p = dot(i)->transform().position();
                EXPECT_NEAR(p.x, a[static_cast<std::size_t>(i)].x, 1e-5f);
                EXPECT_NEAR(p.y, a[static_cast<std::size_t>(i)].y, 1e-5f);
            }
        }

        // A restart rebuilds the level under "GameLevel"; the dots wait, hidden, for the next press.
        control.RecycleAllPoint();
        control.ResetData();
        control.CreatePoints(arc(8, 1));
        EXPECT_EQ(shown(), 8);
        EXPECT_EQ(dot(0), first[0]);
        EXPECT_EQ(points->transform().childCount(), 12);
    }
}
