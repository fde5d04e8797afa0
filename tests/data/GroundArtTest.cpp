// The ground's pictures (and the brick walls) repeat across the whole level (and the earth down to
// the bottom of the screen), so each must meet itself at the edges where it
// repeats, and the floor's earth must run into the earth below it, or the
// ground reads as a grid of tiles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "TestEngine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"

using namespace engine;

namespace {

class GroundArt : public testutil::EngineTest {
protected:
    /// The picture at `w` × `h` pixels, filling a screen of that size.
    Image Draw(const std::string& path, int w, int h) {
        Restart([&](EngineConfig& c) {
            c.screenWidth = w;
            c.screenHeight = h;
        });
        RenderModule& m = RenderModule::Of(*engine);
        m.AddOverlay([path, w, h](RenderModule& r) {
            TextureRef t = r.LoadTexture(path, w, h);
            ASSERT_TRUE(t) << path;
            const Vec2 c[4] = {{0, 0},
                               {static_cast<float>(w), 0},
                               {static_cast<float>(w), static_cast<float>(h)},
                               {0, static_cast<float>(h)}};
            r.DrawQuad(t.get(), c, {1, 1, 1, 1});
        });
        return m.Capture();
    }
    /// Mean difference of the colour channels between line `a` and line `b`
    /// (columns when `columns`, else rows).
    static double Difference(const Image& img, bool columns, int a, int b) {
        const int n = columns ? img.height : img.width;
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned char* p = columns ? img.Pixel(a, i) : img.Pixel(i, a);
            const unsigned char* q = columns ? img.Pixel(b, i) : img.Pixel(i, b);
            for (int k = 0; k < 3; ++k) sum += std::abs(p[k] - q[k]);
        }
        return sum / (3.0 * n);
    }
    static void Mean(const Image& img, int row, double out[3]) {
        out[0] = out[1] = out[2] = 0;
        for (int x = 0; x < img.width; ++x)
            for (int k = 0; k < 3; ++k) out[k] += img.Pixel(x, row)[k] / static_cast<double>(img.width);
    }
};

}  // namespace

TEST_F(GroundArt, EachPieceMeetsItselfWhereItRepeats) {
    struct Case {
        const char* sprite;
        int w, h;
        bool down;  // repeats downward too (the earth), not only across
    };
    for (const Case& c :
         {Case{"Sprites/props/floor.svg", 512, 128, false}, Case{"Sprites/props/floor2.svg", 512, 128, false},
          Case{"Sprites/props/soil.svg", 256, 256, true}, Case{"Sprites/props/soil2.svg", 256, 256, true},
          Case{"Sprites/props/wall.svg", 128, 128, true}}) {
        SCOPED_TRACE(c.sprite);
        const Image img = Draw(c.sprite, c.w, c.h);
        ASSERT_EQ(img.width, c.w);
        // Neighbouring lines inside the picture differ a little; the lines on either side of a repeat no more.
        EXPECT_LT(Difference(img, true, c.w - 1, 0), 2.0 * Difference(img, true, c.w / 2 - 1, c.w / 2) + 1.5);
        if (c.down) {
            EXPECT_LT(Difference(img, false, c.h - 1, 0), 2.0 * Difference(img, false, c.h / 2 - 1, c.h / 2) + 1.5);
        }
    }
}

TEST_F(GroundArt, TheFloorsEarthRunsIntoTheEarthBelow) {
    for (const auto& [floor, soil] : {std::pair{"Sprites/props/floor.svg", "Sprites/props/soil.svg"},
                                      std::pair{"Sprites/props/floor2.svg", "Sprites/props/soil2.svg"}}) {
        SCOPED_TRACE(floor);
        double bottom[3], top[3];
        Mean(Draw(floor, 512, 128), 127, bottom);
        Mean(Draw(soil, 256, 256), 0, top);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(bottom[k], top[k], 6.0) << "channel " << k;
    }
}

// Ledges and roofs are floors laid on brick walls: the floor's grass must show on top.
TEST_F(GroundArt, AFloorLaidOnAWallShowsItsGrass) {
    Restart([](EngineConfig& c) {
        c.screenWidth = 400;
        c.screenHeight = 400;
    });
    GameObject* camObj = engine->GetWorld().CreateGameObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 2.0f;  // 100 pixels a unit
    camera->backgroundColor = {0, 0, 1, 1};
    // A wall whose top reaches the top of the floor's picture, as a tower under its top.
    GameObject* wall = Instantiate("Prefab/wall");
    ASSERT_NE(wall, nullptr);
    wall->transform().SetPosition({0, -1.0f, 0});
    wall->transform().SetLocalScale({1, 2.0f, 1});  // top at y = 0
    GameObject* floor = Instantiate("Prefab/floor");
    ASSERT_NE(floor, nullptr);
    floor->transform().SetPosition({0, -0.2475f, 0});  // its picture's top at y = 0 as well
    floor->transform().SetLocalScale({0.5f, 0.5f, 1});
    const Image img = RenderModule::Of(*engine).Capture();
    // Just under the top edge, over the wall: the floor's green grass, not the bricks.
    int green = 0;
    for (int x = 160; x < 240; ++x) {
        const unsigned char* p = img.Pixel(x, 210);
        if (p[1] > p[0] + 30 && p[1] > p[2] + 30) ++green;
    }
    EXPECT_GT(green, 60);
}
