// Cameras, sprites and the repeating mesh, drawn headless and read back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "SpriteFixture.h"
#include "TestEngine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/detail/PngWriter.h"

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
        SpriteRenderer* s = testutil::PlaceSprite(*engine, path, pos, size);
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
                          Case{"Sprites/zero.png", "zero.png: resolves outside the assets folder (to /dev/zero)"}}) {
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

// Pictures are PNG or SVG by their first bytes whatever their name, and their
// size is read from the header before anything decodes them: a picture larger
// than a screen's worth is refused with one line naming the file, never
// decoded (a tall one crashed the software renderer; a large one cost
// gigabytes).
TEST_F(Render, HostilePicturesAreJudgedByTheirHeaderBeforeDecoding) {
    testutil::TempDir assets;
    std::filesystem::copy(testutil::FixtureAssets(), assets.path(), std::filesystem::copy_options::recursive);
    const auto sprites = assets.path() / "Sprites";
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(sprites / name, std::ios::binary) << bytes;
    };
    // A PNG's signature and header (IHDR) claiming `w` x `h` RGBA pixels, with no pixels after it.
    auto pngHeader = [](unsigned w, unsigned h) {
        std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (unsigned v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
        b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
        return b;
    };
    write("tall.png", pngHeader(100, 999999));
    write("huge.png", pngHeader(40000, 40000));
    write("long.png", pngHeader(20000, 8));
    write(
        "tall-svg.png",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="999999"><rect width="100" height="999999" fill="#ff0000"/></svg>)");
    write("bmp.png", std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) + std::string(64, '\0'));
    write("noise.svg", std::string("\x01\x02garbage that is no picture at all"));
    std::vector<unsigned char> red(8 * 8 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(detail::EncodePng(red.data(), 8, 8, png, error)) << error;
    write("small.png", std::string(png.begin(), png.end()));
    write("small-png.svg", std::string(png.begin(), png.end()));  // a PNG by another name is a PNG
    // Wider than this small screen's worth, within 2048 x 2048: drawn, as on a phone's screen.
    std::vector<unsigned char> wide(1200 * 100 * 4);
    for (std::size_t i = 0; i < wide.size(); i += 4) wide[i] = wide[i + 3] = 255;
    ASSERT_TRUE(detail::EncodePng(wide.data(), 1200, 100, png, error)) << error;
    write("wide.png", std::string(png.begin(), png.end()));

    struct Case {
        const char* sprite;
        Vec2 size;            // world units; 0 draws the picture at its own size
        const char* problem;  // null: drawn with no log line
        bool red = true;      // drawn: red at the middle
    };
    const Case cases[] = {
        {"Sprites/tall.png", {4, 2}, "tall.png: a picture of 100 \u00d7 999,999 pixels, more than a screen's worth"},
        {"Sprites/huge.png", {4, 2}, "huge.png: a picture of 40,000 \u00d7 40,000 pixels, more than a screen's worth"},
        {"Sprites/long.png", {4, 2}, "long.png: a picture of 20,000 \u00d7 8 pixels"},
        {"Sprites/tall-svg.png", {0, 0}, "tall-svg.png: a picture of 100 \u00d7 999,999 pixels"},
        {"Sprites/tall-svg.png", {4, 2}, nullptr, false},  // an SVG drawn at a size, as every SVG (a sliver)
        {"Sprites/bmp.png", {4, 2}, "bmp.png: it is a BMP image, not a PNG or SVG picture"},
        {"Sprites/noise.svg", {4, 2}, "noise.svg: it is not a PNG or SVG picture"},
        {"Sprites/small.png", {4, 2}, nullptr},
        {"Sprites/small-png.svg", {4, 2}, nullptr},
        {"Sprites/wide.png", {4, 2}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sprite) + (c.size.x > 0 ? " at a size" : " at its own size"));
        engine->Log().Clear();
        // A fresh engine for each, so a picture refused at one size is read again at the other.
        Restart(200, 400, assets.path());
        module = &RenderModule::Of(*engine);
        GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->backgroundColor = {1, 1, 1, 1};
        Image img;
        if (c.size.x > 0) {
            Sprite(c.sprite, {0, 0, 0}, c.size);
            img = module->Capture();
            module->Capture();
        } else {
            EXPECT_FALSE(module->LoadTexture(c.sprite, 0, 0));
            EXPECT_FALSE(module->LoadTexture(c.sprite, 0, 0));
            img = module->Capture();
        }
        if (c.problem) {
            ExpectColor(img, 100, 200, 255, 255, 255);  // nothing drawn
            ASSERT_EQ(engine->Log().Lines().size(), 1u);
            EXPECT_NE(engine->Log().Lines()[0].text.find(std::string("render: cannot load sprite \"") + c.sprite),
                      std::string::npos)
                << engine->Log().Lines()[0].text;
            EXPECT_TRUE(engine->Log().Contains(c.problem)) << engine->Log().Lines()[0].text;
        } else {
            if (c.red) ExpectColor(img, 100, 200, 255, 0, 0);
            EXPECT_TRUE(engine->Log().Lines().empty()) << engine->Log().Lines()[0].text;
        }
        // The size for layout comes from the header too, never from a decode.
        const Vec2 natural = module->NaturalSize(c.sprite);
        if (std::string(c.sprite).find("tall") != std::string::npos) { EXPECT_EQ(natural.y, 999999.0f); }
    }
}

// Ground tiles, floor pieces and UI images sit edge to edge; wherever the
// camera, the pieces and their scale put an edge, the background must not
// show through between them.
TEST_F(Render, AbuttingPiecesMeetWithoutAGapAtAnyPositionAndScale) {
    auto isRed = [](const Image& img, int x, int y) {
        const unsigned char* p = img.Pixel(x, y);
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    // Counts background pixels on the line through two pieces, between their outer edges.
    auto gaps = [&](const Image& img, bool across, float from, float to, float at) {
        int found = 0;
        const int line = static_cast<int>(std::floor(at));
        for (int i = static_cast<int>(std::ceil(from)) + 1; i < static_cast<int>(std::floor(to)) - 1; ++i)
            if (!(across ? isRed(img, i, line) : isRed(img, line, i))) ++found;
        return found;
    };
    struct Case {
        Vec2 camera;  // world position of the camera
        float start;  // world position of the first piece's outer edge
        float a, b;   // the two pieces' lengths (world units)
        float scale;  // both pieces' transform scale
        bool across;  // side by side (else one above the other)
    };
    const Case cases[] = {
        {{0, 0}, -1.0137f, 1.2345f, 0.7770f, 1.0f, true},
        {{0.0123f, 0.0311f}, -2.3333f, 1.111f, 2.0101f, 1.0f, true},
        {{0.0071f, 0}, -1.7f, 0.913f, 0.913f, 1.37f, true},
        {{0, 0.0517f}, -0.4561f, 1.0309f, 1.0309f, 0.913f, true},
        {{0, 0.0233f}, -3.2017f, 1.2345f, 0.7770f, 1.0f, false},
        {{0.031f, 0}, -2.9871f, 2.011f, 1.333f, 1.173f, false},
        {{0, 0.0089f}, 0.0137f, 0.6161f, 2.5013f, 0.777f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " lengths " << c.a << "/" << c.b << " scale "
                                        << c.scale << (c.across ? " across" : " stacked"));
        camera->transform().SetPosition({c.camera.x, c.camera.y, -10});
        auto piece = [&](float centre, float length) {
            const Vec3 at = c.across ? Vec3{centre, 0.3f, 0} : Vec3{0.3f, centre, 0};
            SpriteRenderer* s = Sprite("Sprites/red.svg", at, c.across ? Vec2{length, 1.5f} : Vec2{1.5f, length});
            s->transform().SetLocalScale({c.scale, c.scale, 1});
            return s;
        };
        const float la = c.a * c.scale, lb = c.b * c.scale;
        SpriteRenderer* first = piece(c.start + la * 0.5f, c.a);
        SpriteRenderer* second = piece(c.start + la + lb * 0.5f, c.b);
        const Image img = module->Capture();
        const Vec3 from = camera->WorldToScreenPoint(c.across ? Vec3{c.start, 0.3f, 0} : Vec3{0.3f, c.start, 0});
        const Vec3 to =
            camera->WorldToScreenPoint(c.across ? Vec3{c.start + la + lb, 0.3f, 0} : Vec3{0.3f, c.start + la + lb, 0});
        if (c.across) {
            EXPECT_EQ(gaps(img, true, from.x, to.x, 400.0f - from.y), 0);
        } else {
            // Screen rows grow downward: the far edge is the smaller row.
            EXPECT_EQ(gaps(img, false, 400.0f - to.y, 400.0f - from.y, from.x), 0);
        }
        DestroyImmediate(&first->gameObject());
        DestroyImmediate(&second->gameObject());
    }
    camera->transform().SetPosition({0, 0, -10});

    // A repeating mesh at a fractional place, size, tiling and scroll: every cut between repeats is closed.
    GameObject* o = engine->GetWorld().CreateGameObject("ground");
    o->transform().SetPosition({0.0173f, -0.0291f, 0});
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->size = {4.0131f, 7.7717f};
    mesh->tiling = {3.37f, 5.71f};
    mesh->material().SetTexture(Material::kMainTex, "Sprites/red.svg");
    mesh->material().SetMainTextureOffset({0.31f, 0.77f});
    const Image img = module->Capture();
    const Vec3 lo = camera->WorldToScreenPoint({0.0173f - 4.0131f * 0.5f, -0.0291f - 7.7717f * 0.5f, 0});
    const Vec3 hi = camera->WorldToScreenPoint({0.0173f + 4.0131f * 0.5f, -0.0291f + 7.7717f * 0.5f, 0});
    int holes = 0;
    for (int y = static_cast<int>(400.0f - hi.y) + 2; y < static_cast<int>(400.0f - lo.y) - 2; ++y)
        for (int x = static_cast<int>(lo.x) + 2; x < static_cast<int>(hi.x) - 2; ++x)
            if (!isRed(img, x, y)) ++holes;
    EXPECT_EQ(holes, 0);
    DestroyImmediate(o);

    // Rectangles filled edge to edge in screen pixels (the UI's panels and bars).
    module->AddOverlay([](RenderModule& m) {
        float x = 3.37f;
        for (float w : {10.61f, 7.77f, 12.49f, 0.5f, 9.93f, 20.01f}) {
            m.FillRect(x, 300.45f, w, 5.3f, {1, 0, 0, 1});
            x += w;
        }
        float y = 11.6f;
        for (float h : {10.61f, 7.77f, 12.49f, 9.93f}) {
            m.FillRect(150.3f, y, 5.3f, h, {1, 0, 0, 1});
            y += h;
        }
    });
    const Image ui = module->Capture();
    EXPECT_EQ(gaps(ui, true, 3.37f, 3.37f + 61.31f, 302.0f), 0);
    EXPECT_EQ(gaps(ui, false, 11.6f, 11.6f + 40.8f, 152.0f), 0);
}

TEST_F(Render, SnappingKeepsRotatedQuadsAndSliversAndFollowsTheRenderScale) {
    struct Case {
        Vec2 in[4];
        float scale;
        bool snapped;
        Vec2 out[4];
    };
    const Case cases[] = {
        // level, mirrored (corner 0 on the right) and a quarter turn: edges rounded, corners keep their roles
        {{{1.4f, 2.6f}, {10.5f, 2.6f}, {10.5f, 7.49f}, {1.4f, 7.49f}}, 1, true, {{1, 3}, {11, 3}, {11, 7}, {1, 7}}},
        {{{10.6f, 2.2f}, {1.2f, 2.2f}, {1.2f, 7.7f}, {10.6f, 7.7f}}, 1, true, {{11, 2}, {1, 2}, {1, 8}, {11, 8}}},
        {{{1.4f, 2.6f}, {1.4f, 9.6f}, {5.6f, 9.6f}, {5.6f, 2.6f}}, 1, true, {{1, 3}, {1, 10}, {6, 10}, {6, 3}}},
        // at half scale edges land on even coordinates (whole pixels of the half-size target)
        {{{1.4f, 2.6f}, {10.5f, 2.6f}, {10.5f, 7.49f}, {1.4f, 7.49f}}, 0.5f, true, {{2, 2}, {10, 2}, {10, 8}, {2, 8}}},
        // a sliver narrower than a pixel keeps its own edges across; its top and bottom are snapped
        {{{4.1f, 2.6f}, {4.45f, 2.6f}, {4.45f, 7.4f}, {4.1f, 7.4f}},
         1,
         true,
         {{4.1f, 3}, {4.45f, 3}, {4.45f, 7}, {4.1f, 7}}},
        // rotated a little: left alone
        {{{1, 1}, {10, 1.5f}, {9.5f, 8}, {0.5f, 7.5f}}, 1, false, {}},
    };
    for (const Case& c : cases) {
        Vec2 out[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
        EXPECT_EQ(RenderModule::SnapToPixels(c.in, out, c.scale, c.scale), c.snapped);
        if (!c.snapped) continue;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out[i].x, c.out[i].x) << "corner " << i << " of " << c.in[0].x << "," << c.in[0].y;
            EXPECT_FLOAT_EQ(out[i].y, c.out[i].y) << "corner " << i << " of " << c.in[0].x << "," << c.in[0].y;
        }
    }
}

TEST_F(Render, AMeshWithSoftEdgesFadesInFromThemWithoutASeam) {
    GameObject* o = engine->GetWorld().CreateGameObject("clouds");
    auto* mesh = o->AddComponent<MeshRenderer>();
    mesh->size = {5, 10};  // the whole 200 x 400 screen
    mesh->tiling = {1, 2.5f};
    mesh->material().SetTexture(Material::kMainTex, "Sprites/red.svg");
    mesh->material().SetMainTextureOffset({0, 0.37f});  // scrolled: a wrap falls inside a fade
    mesh->fade = {0, 0.25f};                            // 100 pixels at the top and at the bottom
    const Image img = module->Capture();
    // White where the picture meets the edges, red from a quarter in, half way at an eighth.
    ExpectColor(img, 100, 0, 255, 252, 252);
    ExpectColor(img, 100, 399, 255, 252, 252);
    ExpectColor(img, 100, 50, 255, 128, 128);
    ExpectColor(img, 100, 349, 255, 128, 128);
    ExpectColor(img, 100, 200, 255, 0, 0);
    // Down the fade the white falls away steadily: no line where the strips meet the middle or the wrap.
    for (int y = 1; y < 200; ++y) {
        const int above = img.Pixel(100, y - 1)[1], here = img.Pixel(100, y)[1];
        EXPECT_LE(here, above) << "row " << y;
        EXPECT_LE(above - here, 6) << "row " << y;
    }
    for (int x = 0; x < 200; x += 7) ExpectColor(img, x, 150, 255, 0, 0);  // the fade is only top and bottom

    // Without soft edges the edge is hard.
    mesh->fade = {0, 0};
    const Image hard = module->Capture();
    ExpectColor(hard, 100, 0, 255, 0, 0);
}
