// Cameras, sprites and the repeating mesh, drawn headless and read back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TestEngine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {

class Render : public testutil::EngineTest {
protected:
    Render() {
        Restart(200, 400, testutil::FixtureAssets());
        module = &RenderModule::Of(*engine);
        GameObject* camObj = engine->GetWorld().CreateGameObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 0, -10});
        camera = camObj->AddComponent<Camera>();
        camera->orthographicSize = 5.0f;  // 10 world units tall, 5 wide
        camera->backgroundColor = {1, 1, 1, 1};
    }
    SpriteRenderer* Sprite(const char* path, Vec3 pos, Vec2 size, int order = 0) {
        GameObject* o = engine->GetWorld().CreateGameObject(path);
        o->transform().SetPosition(pos);
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = path;
        s->size = size;
        s->sortingOrder = order;
        return s;
    }
    static void ExpectColor(const Image& img, int x, int y, int r, int g, int b) {
        const unsigned char* p = img.Pixel(x, y);
        EXPECT_NEAR(p[0], r, 8) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 8) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 8) << "at " << x << "," << y;
    }
    RenderModule* module = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(Render, CamerasProjectTheWorldToScreenPixels) {
    EXPECT_EQ(Camera::main(), camera);
    struct Case {
        Vec3 world;
        Vec2 screen;
    };
    const Case ortho[] = {
        {{0, 0, 0}, {100, 200}}, {{2.5f, 5, 0}, {200, 400}}, {{-2.5f, -5, 0}, {0, 0}}, {{1, -1, 0}, {140, 160}}};
    for (const auto& c : ortho) {
        Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        Vec3 back = camera->ScreenToWorldPoint({c.screen.x, c.screen.y, 10});
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
    }
    EXPECT_NEAR(camera->WorldUnitsPerPixel(), 10.0f / 400.0f, 1e-6f);

    // Perspective: 90 degrees at 10 units away shows 20 units of height.
    camera->orthographic = false;
    camera->fieldOfView = 90.0f;
    Vec3 top = camera->WorldToScreenPoint({0, 10, 0});
    EXPECT_NEAR(top.y, 400.0f, 1e-2f);
    EXPECT_NEAR(top.z, 10.0f, 1e-4f);
    Vec3 right = camera->WorldToScreenPoint({5, 0, 0});
    EXPECT_NEAR(right.x, 200.0f, 1e-2f);
    Vec3 back = camera->ScreenToWorldPoint({200, 400, 10});
    EXPECT_NEAR(back.x, 5.0f, 1e-3f);
    EXPECT_NEAR(back.y, 10.0f, 1e-3f);
}

TEST_F(Render, SpritesDrawInSortingOrderWithFlipsAndAlpha) {
    Sprite("Sprites/red.svg", {0, 0, 0}, {2, 2}, 1);
    auto* halves = Sprite("Sprites/halves.svg", {0, 3, 0}, {4, 2}, 0);
    Image img = module->Capture();
    ASSERT_EQ(img.width, 200);
    ExpectColor(img, 5, 5, 255, 255, 255);  // background
    ExpectColor(img, 100, 200, 255, 0, 0);  // red square at the centre (2 units = 80 px)
    ExpectColor(img, 100, 236, 255, 0, 0);
    ExpectColor(img, 100, 244, 255, 255, 255);
    ExpectColor(img, 40, 80, 0, 0, 255);  // left half blue (world y = 3 -> screen row 80)
    ExpectColor(img, 160, 80, 0, 255, 0);

    halves->flipX = true;  // mirrored: green on the left
    img = module->Capture();
    ExpectColor(img, 40, 80, 0, 255, 0);
    halves->flipX = false;
    halves->transform().SetLocalScale({-1, 1, 1});  // a negative scale mirrors too
    img = module->Capture();
    ExpectColor(img, 40, 80, 0, 255, 0);

    // The higher sorting order draws on top; half alpha blends with what is below.
    auto* over = Sprite("Sprites/halves.svg", {0, 0, 0}, {4, 2}, 0);
    img = module->Capture();
    ExpectColor(img, 100, 200, 255, 0, 0);
    over->sortingOrder = 5;
    over->color.a = 0.5f;
    img = module->Capture();
    ExpectColor(img, 110, 200, 128, 128, 0);  // half green over red

    over->gameObject().SetActive(false);
    img = module->Capture();
    ExpectColor(img, 110, 200, 255, 0, 0);
    EXPECT_EQ(module->framesDrawn(), 6);
}

TEST_F(Render, RotatedSpritesAndMissingPictures) {
    auto* s = Sprite("Sprites/halves.svg", {0, 0, 0}, {4, 2});
    s->transform().SetLocalEulerAngles({0, 0, 90});  // blue half now at the bottom
    Image img = module->Capture();
    ExpectColor(img, 100, 250, 0, 0, 255);
    ExpectColor(img, 100, 150, 0, 255, 0);

    engine->Log().Clear();
    Sprite("Sprites/none.svg", {0, 0, 0}, {1, 1});
    module->Capture();
    module->Capture();
    EXPECT_EQ(engine->Log().Lines().size(), 1u);  // reported once, not every frame
    EXPECT_TRUE(engine->Log().Contains("Sprites/none.svg"));
}

TEST_F(Render, MeshTextureRepeatsAndScrolls) {
    GameObject* o = engine->GetWorld().CreateGameObject("bg");
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->size = {5, 10};
    mesh->tiling = {1, 1};
    mesh->material().SetTexture(Material::kMainTex, "Sprites/halves.svg");
    Image img = module->Capture();
    ExpectColor(img, 50, 200, 0, 0, 255);
    ExpectColor(img, 150, 200, 0, 255, 0);
    // Half a repeat to the right: the halves swap.
    mesh->material().SetMainTextureOffset({0.5f, 0});
    img = module->Capture();
    ExpectColor(img, 50, 200, 0, 255, 0);
    ExpectColor(img, 150, 200, 0, 0, 255);
    // A quarter: blue, green, blue across.
    mesh->material().SetMainTextureOffset({0.25f, 0});
    img = module->Capture();
    ExpectColor(img, 20, 200, 0, 0, 255);
    ExpectColor(img, 100, 200, 0, 255, 0);
    ExpectColor(img, 190, 200, 0, 0, 255);
}

TEST_F(Render, ACutOrEndlessPictureIsReportedAndNotDrawn) {
    testutil::TempDir assets;
    std::filesystem::copy(testutil::FixtureAssets(), assets.path(), std::filesystem::copy_options::recursive);
    const auto sprites = assets.path() / "Sprites";
    std::string whole;
    {
        std::ifstream in(sprites / "halves.svg", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(sprites / "cut.svg", std::ios::binary) << whole.substr(0, whole.size() / 2);
    ASSERT_EQ(::mkfifo((sprites / "fifo.svg").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", sprites / "zero.png");
    Restart(200, 400, assets.path());
    module = &RenderModule::Of(*engine);
    GameObject* camObj = engine->GetWorld().CreateGameObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    camObj->AddComponent<Camera>()->backgroundColor = {1, 1, 1, 1};
    struct Case {
        const char* sprite;
        const char* problem;
    };
    for (const Case& c : {Case{"Sprites/cut.svg", "cut.svg: the SVG is cut short (it does not end with </svg>)"},
                          Case{"Sprites/fifo.svg", "fifo.svg: is a FIFO, not a regular file"},
                          Case{"Sprites/zero.png", "zero.png: is a device, not a regular file"}}) {
        SCOPED_TRACE(c.sprite);
        engine->Log().Clear();
        auto* s = Sprite(c.sprite, {0, 0, 0}, {4, 2});
        Image img = module->Capture();
        ExpectColor(img, 100, 150, 255, 255, 255);  // nothing half-drawn
        module->Capture();
        ASSERT_EQ(engine->Log().Lines().size(), 1u);
        EXPECT_NE(engine->Log().Lines()[0].text.find(std::string("render: cannot load sprite \"") + c.sprite),
                  std::string::npos)
            << engine->Log().Lines()[0].text;
        EXPECT_TRUE(engine->Log().Contains(c.problem)) << engine->Log().Lines()[0].text;
        DestroyImmediate(&s->gameObject());
    }
}
