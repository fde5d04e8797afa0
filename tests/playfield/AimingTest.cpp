// The aim angle from a drag, and the archer turning and mirroring to it.

#include <gtest/gtest.h>

#include <cmath>

#include "TestEngine.h"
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
