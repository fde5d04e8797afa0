// Camera pan, fling, rebound, slide, field of view, and screen fitting, on the fixed clock.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "camera/CMCamCtr.h"
#include "camera/CameraAdaptation.h"
#include "camera/CameraMove.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/tween/GTween.h"

using namespace engine;

namespace {

// Puts a camera with its mover under a pivot, ten units back and two up, and runs one frame before
// the test body. Input reaches the mover a frame at a time, so the helpers below follow each
// pointer change with a frame.
class CameraPan : public testutil::EngineTest {
protected:
    void SetUp() override {
        GameObject* pivot = engine->GetWorld().CreateGameObject("pivot");
        GameObject* cam = engine->GetWorld().CreateGameObject("cam", &pivot->transform());
        cam->transform().SetPosition({0, 2, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographic = false;
        move = cam->AddComponent<CameraMove>();
        Frames(1);  // Start
    }
    float X() const { return move->transform().position().x; }
    // The first x is the press and each later one a move with a frame of its own, so the length of
    // the list sets the number of steps. The list must not be empty, since its first element is
    // read unchecked.
    void Drag(std::initializer_list<float> xs) {
        auto& in = engine->GetInput();
        auto it = xs.begin();
        in.PointerDown({*it, 500});
        Frames(1);
        move->TouchStart();
        for (++it; it != xs.end(); ++it) {
            in.PointerMove({*it, 500});
            Frames(1);
        }
    }
    // No frame runs after TouchEnd, so checks placed right after this see the target it chose
    // before the camera has begun to move there.
    void Release() {
        engine->GetInput().PointerUp();
        Frames(1);
        move->TouchEnd();
    }
    Camera* camera = nullptr;
    CameraMove* move = nullptr;
};

}  // namespace

TEST_F(CameraPan, PanFollowsTheFingerWithinHardLimits) {
    EXPECT_EQ(CameraMove::instance, move);
    move->mLRSpeed = 0.01f;
    Drag({500, 400, 300});
    EXPECT_NEAR(X(), -2.0f, 1e-4f);  // 200 px left x 0.01 = 2 units left
    EXPECT_FLOAT_EQ(move->transform().position().y, 2.0f);
    EXPECT_FLOAT_EQ(move->transform().position().z, -10.0f);
    ASSERT_EQ(move->samples().size(), 2u);  // one per pan step

    // Passing the hard limit stops there and forgets the samples.
    move->mLRSpeed = 1.0f;
    auto& in = engine->GetInput();
    // At speed 1 these 20 px would carry the camera from -2 to 18, so the stop at 8 is the limit's
    // doing.
    in.PointerMove({320, 500});
    Frames(1);
    EXPECT_FLOAT_EQ(X(), 8.0f);
    EXPECT_TRUE(move->samples().empty());
    Release();  // beyond the soft limit: rebound toward 1, no fling
    EXPECT_FLOAT_EQ(move->cameraPosTarget().x, 1.0f);
    Seconds(2.1);
    EXPECT_LT(X(), 8.0f);  // moving back, by a small fraction a frame
    EXPECT_FALSE(GTween::IsTweening(CameraMove::instance));
}

TEST_F(CameraPan, ShortDragsMakeNoFlingLongOnesDo) {
    move->mLRSpeed = 0.01f;
    Drag({500});  // one pan step only
    Release();
    EXPECT_FALSE(GTween::IsTweening(move));

    Drag({500, 480, 460, 440});
    // Three moves of 20 px at 0.01 leave the camera near -0.6, so the fling should aim at about
    // -1.2.
    const float before = X();
    Release();
    // 3 x 0.01 x (440 - 460) = -0.6 from where the camera stands.
    EXPECT_NEAR(move->cameraPosTarget().x, before - 0.6f, 1e-4f);
    EXPECT_TRUE(GTween::IsTweening(move));
    Seconds(1.05);
    EXPECT_FALSE(GTween::IsTweening(move));
}

TEST_F(CameraPan, ReleaseExactlyAtASoftLimitRebounds) {
    for (float x : {1.0f, -270.0f}) {
        move->transform().SetPosition({x, 2, -10});
        // The finger stays put, so the camera is still exactly on the limit at release: the limit
        // value itself must count as outside the free range.
        Drag({500, 500, 500, 500});
        Release();
        EXPECT_FLOAT_EQ(move->cameraPosTarget().x, x);
        EXPECT_TRUE(GTween::IsTweening(move));
        // A tween left running from the first limit would satisfy the check for the second one and
        // pull the camera off its new place.
        GTween::Kill(move);
    }
}

TEST_F(CameraPan, SlideBlocksFlingsAndFieldOfViewChanges) {
    move->SetCamePos(-5.0f);
    EXPECT_TRUE(move->focusing());
    // The whole drag is worth only 0.03 units at this speed, and the slide must still end at -5.
    move->mLRSpeed = 0.001f;
    Drag({500, 490, 480, 470});
    Release();
    EXPECT_FALSE(GTween::IsTweening(move));  // no fling while sliding
    Seconds(0.5);
    EXPECT_FALSE(move->focusing());
    EXPECT_NEAR(X(), -5.0f, 1e-4f);

    // 65 is neither of the two end values, so the first call has to change it to reach 60.
    camera->fieldOfView = 65.0f;
    move->SetCameraView(true);
    Seconds(0.55);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    move->SetCameraView(false);
    Seconds(0.55);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70.0f);
}

TEST_F(CameraPan, SmoothPanCoversAFractionOfTheWay) {
    move->smooth = true;
    move->mLRSpeed = 1.0f;
    Drag({500});
    // 100 px at speed 1 puts the target at -100, but one step should only reach about -0.083.
    engine->GetInput().PointerMove({400, 500});
    Frames(1);
    // Target 100 units left; 0.05 x 1/60 of the way per step.
    EXPECT_NEAR(X(), -100.0f * 0.05f / 60.0f, 1e-4f);
}

TEST(CameraAdaptation, FitsTheVisibleWidthOfTheReferenceScreen) {
    struct Case {
        int w, h;
        bool ortho;
        float init, expected;
    };
    // Expected is init times the reference aspect over the screen's. For 1080x2340 that is 0.5625
    // / 0.4615 = 1.21875, giving 10.664 from 8.75 and 73.125 from 60; the wider 1536x2048 gives
    // 0.75 and so 6.5625. The angle is scaled directly, like the size.
    const Case cases[] = {{1080, 1920, true, 8.75f, 8.75f},
                          {540, 960, true, 8.75f, 8.75f},
                          {1080, 2340, true, 8.75f, 10.664f},
                          {1536, 2048, true, 8.75f, 6.5625f},
                          {1080, 2340, false, 60.0f, 73.125f}};
    for (const auto& c : cases) {
        // Declared before the engine, so it is destroyed after it.
        testutil::TempDir dir;
        auto config = testutil::TestConfig(dir.path());
        config.screenWidth = c.w;
        config.screenHeight = c.h;
        auto booted = BootGame(config, testutil::TestBoot());
        Engine& e = *booted;
        GameObject* o = e.GetWorld().CreateGameObject("cam");
        auto* cam = o->AddComponent<Camera>();
        auto* fit = o->AddComponent<CameraAdaptation>();
        fit->isOrthographic = c.ortho;
        fit->initOrthoSize = c.init;
        e.Frame();
        const float got = c.ortho ? cam->orthographicSize : cam->fieldOfView;
        if (c.ortho) { EXPECT_FLOAT_EQ(fit->factOrthoSizeValue(), cam->orthographicSize); }
        EXPECT_NEAR(got, c.expected, 2e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(fit->GetSizeRate(), (1080.0f / 1920.0f) / (static_cast<float>(c.w) / c.h), 1e-6f);
    }
}
