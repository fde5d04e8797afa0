// The camera effects: device support, materials from shaders, copies when a
// shader is missing, the blur's work sizes, the outline with its effect
// camera and mask, switching effects on from code, and one picture of each
// effect on a small scene (written to /tmp/effects/).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SpriteFixture.h"
#include "TestEngine.h"
#include "effects/BrightnessSaturationAndContrast.h"
#include "effects/EdgeDetection.h"
#include "effects/EffectComponents.h"
#include "effects/GaussianBlur.h"
#include "effects/RenderImage.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;
using nlohmann::json;

namespace {

// Log().Count looks for this text, so it has to match the message the effects log.
const char* kWarning = "This platform does not support image effects or rendertextures.";

class Effects : public testutil::EngineTest {
protected:
    Effects() {
        Restart(200, 400, testutil::FixtureAssets());
        module = &RenderModule::Of(*engine);
    }

    // Builds an object from a template document. A parse error is reported as a test failure and
    // gives null, and Instantiate can give null as well, for example when a field is out of range.
    GameObject* Spawn(const json& doc) {
        std::string error;
        auto tmpl = Template::Parse("test/effects", doc, error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? engine->GetResources().Instantiate(*tmpl) : nullptr;
    }
    /// The main camera (5 units wide, 10 tall, 40 px a unit) with `effects` after its Camera.
    GameObject* MainCamera(json effects = json::array(), json extra = json::object()) {
        json comps = json::array({{{"type", "Camera"}, {"orthographicSize", 5}, {"backgroundColor", "#dde4f0"}}});
        for (const json& e : effects) comps.push_back(e);
        json doc = {{"name", "Main Camera"},
                    {"tag", "MainCamera"},
                    {"transform", {{"position", {0, 0, -10}}}},
                    {"components", comps}};
        // `update` replaces whole top-level keys, so a "components" entry in `extra` would drop
        // the Camera and the effects collected above.
        doc.update(extra);
        return Spawn(doc);
    }
    // Its Camera component is disabled and has the main camera's size, and by default its position
    // too, so both cameras frame the same part of the world. Passing `active` as false also
    // switches off the object, which lets a test see the effect turn it on.
    GameObject* EffectCamera(Vec3 at = {0, 0, -10}, bool active = true) {
        return Spawn(
            {{"name", "EffectCamera"},
             {"active", active},
             {"transform", {{"position", {at.x, at.y, at.z}}}},
             {"components", json::array({{{"type", "Camera"}, {"enabled", false}, {"orthographicSize", 5}}})}});
    }
    SpriteRenderer* Sprite(const char* path, Vec3 pos, Vec2 size, Color color = {1, 1, 1, 1}) {
        SpriteRenderer* s = testutil::PlaceSprite(*engine, path, pos, size);
        s->color = color;
        return s;
    }
    /// What the main camera shows without effects.
    Image PlainCapture() {
        GameObject* cam = MainCamera();
        Image img = module->Capture();
        // Destroyed at once, without waiting for a frame, so the main camera a test spawns next is
        // not joined by this one.
        DestroyImmediate(cam);
        return img;
    }
    /// A few coloured sprites; the star is tagged for the outline.
    void Scene() {
        Sprite("Sprites/red.svg", {-1.2f, 2.2f, 0}, {1.6f, 1.6f});
        Sprite("Sprites/fx_heart.svg", {1.3f, 3.1f, 0}, {1.4f, 1.4f});
        star = Sprite("Sprites/fx_star.svg", {0.6f, 0.8f, 0}, {2, 2});
        // Only the star gets the tag, which lets the mask test tell tagged from untagged sprites.
        star->gameObject().AddComponent<RenderTypeTag>()->renderType = "Outline";
        Sprite("Sprites/fx_dot.svg", {-1.2f, -0.8f, 0}, {1.4f, 1.4f}, {0.2f, 0.75f, 0.3f, 1});
        Sprite("Sprites/halves.svg", {0.8f, -2.8f, 0}, {2.6f, 1.3f});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    static Image Pattern(int w, int h) {
        Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        // The values wrap at 256 and the i / 13 term makes them drift, so neighbouring pixels and
        // channels differ and a shifted or partial copy shows up. Byte 13, for example, is 91 + 1
        // = 92. Alpha varies too.
        for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<unsigned char>(i * 7 + i / 13);
        return img;
    }
    // The largest difference in a single channel, alpha included. Only the length both images
    // share is compared, so two empty images give 0.
    static int MaxDiff(const Image& a, const Image& b) {
        int d = 0;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
            d = std::max(d, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
        return d;
    }
    static void Save(const Image& img, const char* name) {
        std::string error;
        EXPECT_TRUE(img.SavePng(std::string("/tmp/effects/") + name, error)) << error;
    }

    RenderModule* module = nullptr;
    SpriteRenderer* star = nullptr;
};

// A GaussianBlur entry for a camera's component list. blurSpread is not set here and keeps the
// component's own default.
json Blur(int iterations = 3, int downSample = 2) {
    return {{"type", "GaussianBlur"},
            {"gaussianBlurShader", "Effects/GaussianBlur"},
            {"iterations", iterations},
            {"downSample", downSample}};
}

}  // namespace

TEST_F(Effects, AnUnsupportedDeviceWarnsOncePerEffectAndSwitchesThemOff) {
    struct Case {
        bool imageEffects, renderTextures;
        std::size_t warnings;
    };
    // The count is one warning for each of the three checking effects, not one for each missing
    // ability: with both abilities off it is still 3.
    const Case cases[] = {{false, true, 3}, {true, false, 3}, {false, false, 3}, {true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "image effects " << c.imageEffects << ", render images "
                                        << c.renderTextures);
        // Set before the camera is spawned, so the effects find these abilities from the moment
        // they wake.
        engine::PostPasses::Of(*engine).capabilities() = {c.imageEffects, c.renderTextures};
        engine->Log().Clear();
        GameObject* cam =
            MainCamera(json::array({Blur(),
                                    {{"type", "BrightnessSaturationAndContrast"},
                                     {"briSatConShader", "Effects/BrightnessSaturationAndContrast"}},
                                    {{"type", "EdgeDetection"}, {"edgeDetectShader", "Effects/EdgeDetection"}},
                                    {{"type", "RenderImage"}}}));
        ASSERT_TRUE(cam);
        // Several frames and a capture give a repeated warning the chance to show: one per effect
        // and frame would make 15 instead of 3.
        Frames(5);
        module->Capture();
        EXPECT_EQ(engine->Log().Count(kWarning), c.warnings);
        const bool on = c.warnings == 0;
        EXPECT_EQ(cam->GetComponent<GaussianBlur>()->enabled(), on);
        EXPECT_EQ(cam->GetComponent<BrightnessSaturationAndContrast>()->enabled(), on);
        EXPECT_EQ(cam->GetComponent<EdgeDetection>()->enabled(), on);
        EXPECT_TRUE(cam->GetComponent<RenderImage>()->enabled());  // not one of them: no check of its own
        // The frame after Destroy lets the removal finish before the next case spawns another main
        // camera.
        Destroy(cam);
        Frames(1);
    }
}

TEST_F(Effects, MaterialsAreKeptMadeOrRefusedByTheShader) {
    Shader unsupported;
    unsupported.name = "Test/Unsupported";
    unsupported.supported = false;
    Shader::Register(unsupported);
    const Shader* blur = Shader::Find("Effects/GaussianBlur");
    const Shader* refused = Shader::Find("Test/Unsupported");
    ASSERT_TRUE(blur && refused);

    GameObject* o = engine->GetWorld().CreateGameObject("cam");
    auto* effect = o->AddComponent<GaussianBlur>();
    auto ofBlur = std::make_shared<Material>("Effects/GaussianBlur");
    auto ofOther = std::make_shared<Material>("Effects/EdgeDetection");
    // The refused shader gets a real material of its own, so the null result in its case comes
    // from the shader's support flag and not from a missing or mismatched material.
    auto ofRefused = std::make_shared<Material>("Test/Unsupported");
    // The expected outcome: None is a null result, Same is the very material passed in, and New is
    // a different material that uses the requested shader.
    struct Case {
        const char* what;
        const Shader* shader;
        std::shared_ptr<Material> material;
        enum { None, Same, New } expect;
    };
    const Case cases[] = {
        {"no shader", nullptr, nullptr, Case::None},
        {"no shader, a material", nullptr, ofBlur, Case::None},
        {"the material uses the shader", blur, ofBlur, Case::Same},
        {"the material uses another shader", blur, ofOther, Case::New},
        {"no material yet", blur, nullptr, Case::New},
        {"unsupported shader with its material", refused, ofRefused, Case::None},
        {"unsupported shader, no material", refused, nullptr, Case::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Material> got = effect->CheckShaderAndCreateMaterial(c.shader, c.material);
        switch (c.expect) {
            case Case::None:
                EXPECT_EQ(got, nullptr);
                break;
            case Case::Same:
                EXPECT_EQ(got, c.material);
                break;
            case Case::New:
                // An assertion that stops the test, because the lines below dereference the
                // result.
                ASSERT_NE(got, nullptr);
                EXPECT_NE(got, c.material);
                EXPECT_EQ(got->ShaderName(), c.shader->name);
                break;
        }
    }
    // The accessor keeps the material it made.
    effect->gaussianBlurShader = blur;
    // The second call has to return the same pointer; a material built anew on each call would
    // lose its identity between frames.
    Material* first = effect->material();
    EXPECT_EQ(effect->material(), first);
    EXPECT_EQ(effect->gaussianBlurMaterial.get(), first);
}

TEST_F(Effects, AMissingOrUnsupportedShaderCopiesTheImageEveryFrame) {
    Shader unsupported;
    unsupported.name = "Test/Unsupported";
    unsupported.supported = false;
    // This pass would blank the image, so if the effect ran an unsupported shader the comparison
    // with the source would fail.
    unsupported.passes = {[](const PassContext& c) { c.destination.rgba.assign(c.destination.rgba.size(), 0); }};
    Shader::Register(unsupported);
    const Shader* refused = Shader::Find("Test/Unsupported");

    GameObject* o = engine->GetWorld().CreateGameObject("cam");
    auto* blur = o->AddComponent<GaussianBlur>();
    auto* bsc = o->AddComponent<BrightnessSaturationAndContrast>();
    // Saturation 0 here and edgesOnly 1 below are strong settings: an effect that ran after all
    // would visibly change the picture instead of copying it.
    bsc->saturation = 0;
    auto* edges = o->AddComponent<EdgeDetection>();
    edges->edgesOnly = 1;
    auto* outline = o->AddComponent<RenderImage>();  // woke without a shader: no material
    const Image src = Pattern(12, 10);
    for (const Shader* shader : {static_cast<const Shader*>(nullptr), refused}) {
        SCOPED_TRACE(shader ? "unsupported shader" : "no shader");
        // One assignment gives the three shader fields the same value. The outline is left out
        // because it keeps the empty material it woke with in both rounds.
        blur->gaussianBlurShader = bsc->briSatConShader = edges->edgeDetectShader = shader;
        for (ImageEffect* e : std::initializer_list<ImageEffect*>{blur, bsc, edges, outline}) {
            // The second round shows that the copy is repeated and is not just a first-frame
            // fallback.
            for (int frame = 0; frame < 2; ++frame) {
                Image dst = Pattern(12, 10);
                // Filled with a value unlike the source, so a destination the effect never wrote
                // to cannot pass for a copy.
                std::fill(dst.rgba.begin(), dst.rgba.end(), static_cast<unsigned char>(9));
                e->OnRenderImage(src, dst);
                EXPECT_EQ(dst.rgba, src.rgba);
            }
        }
    }

    // A template naming a shader nobody registered says so once and builds the effect without one.
    engine->Log().Clear();
    GameObject* cam = MainCamera(json::array({{{"type", "GaussianBlur"}, {"gaussianBlurShader", "Effects/Nope"}}}));
    ASSERT_TRUE(cam);
    EXPECT_EQ(engine->Log().Count("shader \"Effects/Nope\" not found"), 1u);
    EXPECT_EQ(cam->GetComponent<GaussianBlur>()->gaussianBlurShader, nullptr);
}

TEST_F(Effects, TheBlurWithoutIterationsOnlyShrinksAndGrowsTheImage) {
    // 4 × 4 blocks of light and dark.
    Image src = Pattern(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = src.Pixel(x, y);
            // Blocks alternate by the parity of their column plus row: pixel (5, 2) is in block
            // (1, 0), sum 1, so it is 220, while (5, 6) is in block (1, 1), sum 2, so it is 40.
            const unsigned char v = ((x / 4 + y / 4) % 2) ? 220 : 40;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    GameObject* o = engine->GetWorld().CreateGameObject("cam");
    auto* blur = o->AddComponent<GaussianBlur>();
    blur->gaussianBlurShader = Shader::Find("Effects/GaussianBlur");
    auto run = [&](int iterations, int downSample) {
        blur->iterations = iterations;
        blur->downSample = downSample;
        Image dst = src;
        blur->OnRenderImage(src, dst);
        return dst;
    };
    // Counts the pixels whose red value changed, either among the block middles or among all the
    // others. One channel is enough because the source is grey.
    auto changed = [&](const Image& out, bool middles) {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Pixels 1 and 2 of each block of four, in both directions. At half size a block
                // is two texels wide, and these pixels lie between the centres of its own two
                // texels. Pixels 0 and 3 lie beyond them, toward the neighbouring block, so they
                // pick up its colour when the image is enlarged.
                const bool middle = (x % 4 == 1 || x % 4 == 2) && (y % 4 == 1 || y % 4 == 2);
                if (middle == middles && out.Pixel(x, y)[0] != src.Pixel(x, y)[0]) ++n;
            }
        return n;
    };
    // Halved and doubled back: the middle of every block survives, the block edges soften.
    const Image resampled = run(0, 2);
    EXPECT_EQ(changed(resampled, true), 0);
    EXPECT_GT(changed(resampled, false), 0);
    EXPECT_EQ(run(0, 1).rgba, src.rgba);  // at full size nothing happens at all
    // Blurring reaches the middles.
    EXPECT_GT(changed(run(3, 2), true), 0);
    // Every work image went back to the pool, and the pool holds only the sizes used.
    engine::PostPasses& pool = engine::PostPasses::Of(*engine);
    EXPECT_EQ(pool.inUseCount(), 0);
    EXPECT_LE(pool.pooledCount(), 3);
}

TEST_F(Effects, TheOutlineEffectTakesTheEffectCameraAtWake) {
    GameObject* rig = Spawn({{"name", "Rig"}, {"transform", {{"position", {1, 2, 0}}, {"scale", {2, 2, 1}}}}});
    // The object starts inactive, so the effect has to find it by other means than its being
    // switched on.
    GameObject* second = EffectCamera({3, 4, -10}, false);
    GameObject* cam = MainCamera(
        json::array({{{"type", "RenderImage"}, {"shader0", "Effects/OutlineMask"}, {"shader1", "Effects/Outline"}}}));
    // Spawn has already woken the effect, so this move comes too late to influence where the
    // effect camera was attached.
    cam->transform().SetParent(&rig->transform(), false);
    auto* effect = cam->GetComponent<RenderImage>();
    // Woken before being moved under the rig: the effect camera went to the camera's parent then (the root).
    EXPECT_EQ(effect->cameraSecond.Get(), second);
    EXPECT_EQ(second->transform().parent(), nullptr);

    // Woken under the rig: the effect camera joins the rig and stays where it was in the world.
    DestroyImmediate(cam);
    GameObject* cam2 =
        Spawn({{"name", "Main Camera"},
               {"active", false},
               {"components",
                json::array(
                    {{{"type", "Camera"}},
                     {{"type", "RenderImage"}, {"shader0", "Effects/OutlineMask"}, {"shader1", "Effects/Outline"}}})}});
    // The camera was spawned inactive so that its effect has not woken yet. Parenting comes first
    // and SetActive second; the other way round, waking would again see no parent.
    cam2->transform().SetParent(&rig->transform(), false);
    cam2->SetActive(true);
    effect = cam2->GetComponent<RenderImage>();
    EXPECT_EQ(effect->cameraSecond.Get(), second);
    EXPECT_EQ(second->transform().parent(), &rig->transform());
    // The rig sits at (1, 2) with scale 2, so keeping world (3, 4) means a local position of (1,
    // 1). Had the old local values been kept instead, the camera would have ended up at (7, 10).
    const Vec3 p = second->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 4.0f, 1e-4f);
    EXPECT_NEAR(p.z, -10.0f, 1e-4f);
    EXPECT_EQ(effect->_camera.Get(), second->GetComponent<Camera>());
    ASSERT_TRUE(effect->_material);
    EXPECT_EQ(effect->_material->ShaderName(), "Effects/Outline");
    // The first post step switches the effect camera's object on.
    EXPECT_FALSE(second->activeSelf());
    Image src = Pattern(8, 8), dst = Pattern(8, 8);
    effect->OnRenderImage(src, dst);
    EXPECT_TRUE(second->activeSelf());
}

TEST_F(Effects, TheMaskShowsOnlyTaggedObjectsAndTheOutlineHugsThem) {
    Scene();
    EffectCamera();
    // Taken before the outlined camera exists, as the reference for both the switched-off and the
    // switched-on picture.
    const Image plain = PlainCapture();
    GameObject* cam = MainCamera(json::array({{{"type", "RenderImage"},
                                               {"isOutline", false},
                                               {"shader0", "Effects/OutlineMask"},
                                               {"shader1", "Effects/Outline"}}}));
    auto* effect = cam->GetComponent<RenderImage>();
    Frames(1);

    // Off: the picture passes through, while the mask is still drawn every frame.
    for (int frame = 0; frame < 2; ++frame) {
        const Image passed = module->Capture();
        EXPECT_LE(MaxDiff(passed, plain), 2);
        RenderTexture* mask = effect->_cSRenderTexture.Get();
        ASSERT_TRUE(mask);
        // The mask is half the 200 x 400 screen in each direction, so screen points are halved to
        // read it: the star's centre (124, 168) becomes (62, 84) and the red square's (52, 112)
        // becomes (26, 56).
        EXPECT_EQ(mask->width, 100);
        EXPECT_EQ(mask->height, 200);
        EXPECT_EQ(mask->Pixel(62, 84)[0], 255);  // the star (its centre at 124, 168 on screen)
        EXPECT_EQ(mask->Pixel(62, 84)[3], 255);
        EXPECT_EQ(mask->Pixel(26, 56)[0], 0);   // the red square, not tagged
        EXPECT_EQ(mask->Pixel(26, 120)[0], 0);  // the green dot
        EXPECT_EQ(mask->Pixel(5, 5)[3], 0);     // nothing
    }
    EXPECT_EQ(engine::PostPasses::Of(*engine).inUseCount(), 1);  // only the mask is held between frames

    // On: a yellow band just outside the star; the rest of the picture as it was.
    effect->isOutline = true;
    const Image outlined = module->Capture();
    Save(outlined, "outline.png");
    // The star's quad spans 84..164 × 128..208 on screen; the band may reach about 20 px beyond it.
    int changed = 0;
    for (int y = 0; y < outlined.height; ++y) {
        for (int x = 0; x < outlined.width; ++x) {
            const unsigned char* now = outlined.Pixel(x, y);
            const unsigned char* was = plain.Pixel(x, y);
            int d = 0;
            // The strongest change among red, green and blue decides; differences up to 30 are
            // ignored, so only clear changes are held to the position and colour checks below.
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(now[k] - was[k]));
            if (d <= 30) continue;
            ++changed;
            EXPECT_TRUE(x >= 84 - 25 && x <= 164 + 25 && y >= 128 - 25 && y <= 208 + 25) << x << "," << y;
            // Yellow is high in red and low in blue, so red minus blue must rise. The background
            // #dde4f0 starts at 221 - 240 = -19, and a full yellow would bring it to 255.
            EXPECT_GT(now[0] - now[2], was[0] - was[2]) << x << "," << y;  // toward yellow
        }
    }
    // Without this minimum, the checks inside the loop would pass on a picture with no outline at
    // all.
    EXPECT_GT(changed, 300);
    EXPECT_LE(std::abs(outlined.Pixel(124, 168)[2] - plain.Pixel(124, 168)[2]), 2);  // the star itself
    EXPECT_EQ(engine::PostPasses::Of(*engine).inUseCount(), 1);
}

TEST_F(Effects, EachEffectOnASmallScene) {
    Scene();
    EffectCamera();
    const Image plain = PlainCapture();
    Save(plain, "scene.png");
    // Screen points: the red square's left edge at x = 20, row 112; the heart, star, dot, halves below.
    auto contrastAcross = [](const Image& img, int x, int y) {
        // Compares green three pixels to either side of x, so the step at the edge itself is
        // skipped. For x = 20 it reads 17, on the background, and 23, inside the red square.
        return std::abs(img.Pixel(x - 3, y)[1] - img.Pixel(x + 3, y)[1]);
    };

    struct Case {
        const char* file;
        json effect;
        // Each check gets the finished capture; those that need a reference read `plain` from the
        // enclosing test.
        std::function<void(const Image&)> check;
    };
    const Case cases[] = {
        {"blur.png", Blur(3, 2),
         [&](const Image& img) {
             EXPECT_LT(contrastAcross(img, 20, 112), contrastAcross(plain, 20, 112) / 2);  // a soft edge
             // The square is 64 px wide, so its middle is 32 px from the nearest edge and the blur
             // may shift its red only slightly.
             EXPECT_NEAR(img.Pixel(52, 112)[0], 255, 12);  // the square's middle keeps its red
         }},
        {"color.png",
         {{"type", "BrightnessSaturationAndContrast"},
          {"briSatConShader", "Effects/BrightnessSaturationAndContrast"},
          {"brightness", 1.1},
          {"saturation", 0.15},
          {"contrast", 1.3}},
         [&](const Image& img) {
             const unsigned char* red = img.Pixel(52, 112);
             // Saturation is low but not zero: red may lead green by less than 90, and the next
             // check still requires some lead.
             EXPECT_LT(red[0] - red[1], 90);  // the red square is nearly grey
             EXPECT_GT(red[0], red[1]);       // but still a little red
         }},
        {"edges.png",
         {{"type", "EdgeDetection"},
          {"edgeDetectShader", "Effects/EdgeDetection"},
          {"edgesOnly", 1},
          {"edgeColor", "#1a1a40"},
          {"backgroundColor", "#ffffff"}},
         [&](const Image& img) {
             EXPECT_EQ(img.Pixel(52, 112)[0], 255);  // inside the square: flat, so background
             EXPECT_EQ(img.Pixel(10, 390)[1], 255);  // empty sky
             int dark = 0;
             // The edge line may fall a few pixels to either side of x = 20, so nine columns are
             // searched. The edge colour has red 0x1a = 26, well under 80, while the white
             // background is 255.
             for (int x = 16; x <= 24; ++x) dark += img.Pixel(x, 112)[0] < 80 ? 1 : 0;
             EXPECT_GE(dark, 1);  // the square's left edge
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameObject* cam = MainCamera(json::array({c.effect}));
        Frames(1);
        const Image img = module->Capture();
        // Guards against an effect that silently copies its input, which some of the checks below
        // could let through.
        EXPECT_GT(MaxDiff(img, plain), 40);
        c.check(img);
        Save(img, c.file);
        Destroy(cam);
        Frames(1);
    }
}

TEST_F(Effects, EffectsCanBeSwitchedOnFromCode) {
    struct Case {
        const char* name;
        std::function<bool(GameObject&)> has;
    };
    const Case cases[] = {
        {"blur",
         [](GameObject& o) { return o.GetComponent<GaussianBlur>() && o.GetComponent<GaussianBlur>()->material(); }},
        {"color",
         [](GameObject& o) {
             return o.GetComponent<BrightnessSaturationAndContrast>() &&
                    o.GetComponent<BrightnessSaturationAndContrast>()->material();
         }},
        {"edges",
         [](GameObject& o) { return o.GetComponent<EdgeDetection>() && o.GetComponent<EdgeDetection>()->material(); }},
        {"outline",
         [](GameObject& o) {
             auto* r = o.GetComponent<RenderImage>();
             // The outline also needs a second camera, and this test spawns none. It must be
             // present with its Camera component disabled.
             return r && r->_material && r->_camera && !r->_camera->enabled();
         }},
    };
    std::string error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* cam = MainCamera();
        EXPECT_TRUE(AddScreenEffect(*cam, c.name, error)) << error;
        EXPECT_TRUE(c.has(*cam));
        Destroy(cam);
        Frames(1);
    }
    // Matches the number of cases above, so an effect added to the list without a case here fails
    // the test.
    EXPECT_EQ(ScreenEffectNames().size(), 4u);
    GameObject* cam = MainCamera();
    EXPECT_FALSE(AddScreenEffect(*cam, "sepia", error));
    EXPECT_NE(error.find("unknown effect \"sepia\""), std::string::npos);
    // The name is valid this time, so the refusal can only come from the object having no camera.
    GameObject* plain = engine->GetWorld().CreateGameObject("NotACamera");
    EXPECT_FALSE(AddScreenEffect(*plain, "blur", error));
    EXPECT_NE(error.find("has no camera"), std::string::npos);
}

TEST_F(Effects, ExtremeBlurSettingsAreRefusedInTemplatesAndBoundedInCode) {
    // From a template: out of range is one clear error, as for a wrong type.
    for (auto [field, value, message] :
         {std::tuple{"iterations", json(1000000000), "GaussianBlur.iterations: must be from 0 to 16"},
          std::tuple{"blurSpread", json(1e30), "GaussianBlur.blurSpread: number out of range"},
          std::tuple{"blurSpread", json(100), "GaussianBlur.blurSpread: must be from 0 to 64"},
          std::tuple{"downSample", json(0), "GaussianBlur.downSample: must be from 1 to 16"}}) {
        SCOPED_TRACE(field);
        engine->Log().Clear();
        // Starts from a valid blur and overwrites a single field, so the logged error is about
        // that field alone.
        json blur = Blur();
        blur[field] = value;
        std::string error;
        auto tmpl = Template::Parse("test/effects", {{"name", "cam"}, {"components", json::array({blur})}}, error);
        // The document itself parses; the range is checked only when Instantiate fills the
        // component, and then no object is returned.
        ASSERT_TRUE(tmpl) << error;
        EXPECT_EQ(engine->GetResources().Instantiate(*tmpl), nullptr);
        EXPECT_TRUE(engine->Log().Contains(message)) << engine->Log().Lines().at(0).text;
    }
    // Set by code: the blur runs at most its bounded work, and a huge size
    // never overflows a texel index (UBSan watches the casts).
    GameObject* o = engine->GetWorld().CreateGameObject("cam");
    auto* blur = o->AddComponent<GaussianBlur>();
    blur->gaussianBlurShader = Shader::Find("Effects/GaussianBlur");
    // These values skip the template's range checks. The call has to return with the image size
    // unchanged and no work image still in use; two billion real iterations would never finish in
    // a test.
    blur->iterations = 2000000000;
    blur->blurSpread = 1e30f;
    blur->downSample = -5;
    const Image src = Pattern(16, 16);
    Image dst = src;
    blur->OnRenderImage(src, dst);
    EXPECT_EQ(dst.width, 16);
    EXPECT_EQ(engine::PostPasses::Of(*engine).inUseCount(), 0);
}

TEST_F(Effects, TheOutlineSwitchedOnFromCodeOutlinesTheAnimalsWhereverTheCameraGoes) {
    // An animal (on the animals' layer) whose picture is a red square on a child; a green dot elsewhere.
    SpriteRenderer* body = Sprite("Sprites/red.svg", {0, 1.5f, 0}, {1.5f, 1.5f});
    GameObject* animal = engine->GetWorld().CreateGameObject("White_m");
    // The layer is set on the parent only while the sprite sits on a child, so the outline has to
    // reach the pictures below an object on this layer.
    animal->SetLayer(LayerMask::NameToLayer("Animal"));
    // `true` keeps the sprite's world position, so the square stays where it was placed.
    body->transform().SetParent(&animal->transform(), true);
    Sprite("Sprites/fx_dot.svg", {0, -2.5f, 0}, {1.5f, 1.5f}, {0.2f, 0.75f, 0.3f, 1});
    GameObject* cam = MainCamera();
    const Image plain = module->Capture();
    std::string error;
    ASSERT_TRUE(AddScreenEffect(*cam, "outline", error)) << error;
    Frames(1);
    // Pixels that turned toward the outline's yellow, and the box they lie in.
    auto band = [&](const Image& before, const Image& after, int& x0, int& y0, int& x1, int& y1) {
        int n = 0;
        // The box starts inside out, so the first matching pixel sets all four sides. With no
        // match it stays that way and would slip through the range checks, which is why the
        // returned count is tested first.
        x0 = y0 = 1 << 20;
        x1 = y1 = -1;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                const unsigned char* a = after.Pixel(x, y);
                const unsigned char* b = before.Pixel(x, y);
                // A pixel counts only if its blue changed by more than 30 and its red minus blue
                // rose. A change toward another colour, such as blue, is skipped.
                if (std::abs(a[2] - b[2]) <= 30 || a[0] - a[2] <= b[0] - b[2]) continue;
                ++n;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        return n;
    };
    int x0, y0, x1, y1;
    const Image outlined = module->Capture();
    Save(outlined, "outline_animals.png");
    // The square spans 70..130 x 110..170 on screen; the band hugs it, the dot keeps its looks.
    EXPECT_GT(band(plain, outlined, x0, y0, x1, y1), 200);
    // The square's 70..130 by 110..170 widened by 25 px on each side.
    EXPECT_TRUE(x0 >= 45 && x1 <= 155 && y0 >= 85 && y1 <= 195) << x0 << "," << y0 << " " << x1 << "," << y1;
    EXPECT_LE(std::abs(outlined.Pixel(100, 300)[1] - plain.Pixel(100, 300)[1]), 2);

    // The camera pans one unit (40 px) right: the outline stays around the square.
    cam->transform().SetPosition({1, 0, -10});
    // The effect is removed at once so that `panned` shows the moved view without an outline.
    // Comparing with the first plain picture would count the shift of the sprites as change.
    DestroyImmediate(cam->GetComponent<RenderImage>());
    const Image panned = module->Capture();
    ASSERT_TRUE(AddScreenEffect(*cam, "outline", error)) << error;
    Frames(1);
    EXPECT_GT(band(panned, module->Capture(), x0, y0, x1, y1), 200);
    // The camera moved 40 px right, so the square and its allowed box move 40 px left: 45..155
    // becomes 5..115, and the rows stay the same.
    EXPECT_TRUE(x0 >= 5 && x1 <= 115 && y0 >= 85 && y1 <= 195) << x0 << "," << y0 << " " << x1 << "," << y1;
}

TEST_F(Effects, TheDrawnBoundsCoverWhatWasDrawnAtTheRenderScale) {
    // The outline's shader passes work only around what its mask holds.
    RenderModule& m = RenderModule::Of(*engine);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m.BeginDrawnBounds();
    m.Clear({0, 0, 0, 0});
    EXPECT_FALSE(m.EndDrawnBounds(x0, y0, x1, y1)) << "a clear draws no shape";
    m.BeginDrawnBounds();
    // The scale applies to the shapes drawn after it. The rectangle's left side gives 10 x 0.5 =
    // 5; the triangle gives the rest: top 8 x 0.25 = 2, right 120 x 0.5 = 60 and bottom 200 x 0.25
    // = 50.
    m.SetScale(0.5f, 0.25f);
    m.FillRect(10, 20, 30, 40, {1, 1, 1, 1});
    const Vec2 tilted[3] = {{100, 8}, {120, 200}, {90, 60}};
    m.FillConvex(tilted, 3, {1, 1, 1, 1});
    // Reset before the bounds are read: they keep the scale each shape was drawn with, so this
    // does not change the result.
    m.SetScale(1, 1);
    ASSERT_TRUE(m.EndDrawnBounds(x0, y0, x1, y1));
    EXPECT_FLOAT_EQ(x0, 5);
    EXPECT_FLOAT_EQ(y0, 2);
    EXPECT_FLOAT_EQ(x1, 60);
    EXPECT_FLOAT_EQ(y1, 50);
    // Drawing after the end is not counted.
    m.FillRect(0, 0, 500, 500, {1, 1, 1, 1});
    // A new recording starts empty, so neither the earlier shapes nor the large rectangle drawn
    // between recordings is reported.
    m.BeginDrawnBounds();
    EXPECT_FALSE(m.EndDrawnBounds(x0, y0, x1, y1));
}
