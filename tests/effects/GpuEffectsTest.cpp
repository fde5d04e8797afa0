// Screen effects on the GPU against the CPU passes: the same scene drawn
// through an accelerated renderer (OpenGL and OpenGL ES 2, the browser's, on
// SDL's offscreen video driver with Mesa) comes out within a few levels of
// 255 of the CPU image, both by the shader passes on SDL's GL context and by
// the blend-mode passes on render targets; a renderer without either
// (software) falls back to the CPU passes.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "SpriteFixture.h"
#include "TestEngine.h"
#include "effects/RenderImage.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/GpuPasses.h"
#include "platform/render/PostPasses.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/detail/GlPasses.h"

using namespace engine;
using nlohmann::json;

namespace {

struct Diff {
    int max = 0;
    double mean = 0;
    double bias = 0;  // mean of a - b: a drift one way, where rounding builds up
};

Diff Compare(const Image& a, const Image& b) {
    Diff d;
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return {255, 255};
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int v = std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
        d.max = std::max(d.max, v);
        sum += v;
        d.bias += static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]);
    }
    d.mean = sum / static_cast<double>(a.rgba.size());
    d.bias /= static_cast<double>(a.rgba.size());
    return d;
}

class GpuEffects : public testutil::EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // The offscreen driver's GL libraries keep allocations the leak checker cannot attribute.
        GTEST_SKIP() << "the offscreen video driver is not leak-clean under the sanitizers";
#endif
        engine.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, GetParam());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
        window = SDL_CreateWindow("effects", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (!window) GTEST_SKIP() << "no window: " << SDL_GetError();
        const bool software = std::string(GetParam()) == "software";
        renderer = SDL_CreateRenderer(
            window, -1, software ? SDL_RENDERER_SOFTWARE : (SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
        if (!renderer) GTEST_SKIP() << "no " << GetParam() << " renderer: " << SDL_GetError();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        if (std::string(info.name) != GetParam()) GTEST_SKIP() << "asked for " << GetParam() << ", got " << info.name;
        BootOptions boot = testutil::TestBoot();
        boot.windowRenderer = renderer;
        Restart(
            [](EngineConfig& c) {
                c.screenWidth = kW;
                c.screenHeight = kH;
                c.assetsDir = testutil::FixtureAssets();
            },
            boot);
        module = &RenderModule::Of(*engine);
        // Every raster made before the frame that shows it, as headless.
        module->SetBackgroundRasterisation(false);
        Scene();
    }
    void TearDown() override {
        engine.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    }

    GameObject* Spawn(const json& doc) {
        std::string error;
        auto tmpl = Template::Parse("test/gpu-effects", doc, error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? engine->GetResources().Instantiate(*tmpl) : nullptr;
    }
    GameObject* MainCamera(json effects) {
        json comps = json::array({{{"type", "Camera"}, {"orthographicSize", 5}, {"backgroundColor", "#dde4f0"}}});
        for (const json& e : effects) comps.push_back(e);
        return Spawn({{"name", "Main Camera"},
                      {"tag", "MainCamera"},
                      {"transform", {{"position", {0, 0, -10}}}},
                      {"components", comps}});
    }
    SpriteRenderer* Sprite(const char* path, Vec3 pos, Vec2 size, Color color = {1, 1, 1, 1}) {
        SpriteRenderer* s = testutil::PlaceSprite(*engine, path, pos, size);
        s->color = color;
        return s;
    }
    /// Sharp shapes, thin lines and a translucent one: what a blur or an outline shows most.
    void Scene() {
        // A square that fills its picture: its band reaches furthest past what is drawn.
        Sprite("Sprites/red.svg", {-1.2f, 2.2f, 0}, {1.6f, 1.6f})
            ->gameObject()
            .AddComponent<RenderTypeTag>()
            ->renderType = "Outline";
        Sprite("Sprites/fx_heart.svg", {1.3f, 3.1f, 0}, {1.4f, 1.4f});
        Sprite("Sprites/fx_star.svg", {0.6f, 0.8f, 0}, {2, 2})->gameObject().AddComponent<RenderTypeTag>()->renderType =
            "Outline";
        Sprite("Sprites/fx_dot.svg", {-1.2f, -0.8f, 0}, {1.4f, 1.4f}, {0.2f, 0.75f, 0.3f, 0.6f});
        Sprite("Sprites/halves.svg", {0.8f, -2.8f, 0}, {2.6f, 1.3f});
        // Against the screen's edges, where the passes clamp.
        Sprite("Sprites/red.svg", {-2.5f, -5.0f, 0}, {1.2f, 1.2f});
        Sprite("Sprites/fx_star.svg", {2.5f, 5.0f, 0}, {1.2f, 1.2f})
            ->gameObject()
            .AddComponent<RenderTypeTag>()
            ->renderType = "Outline";
    }
    /// Saves the two frames as PNGs when CUPID_GPU_SHOTS names a folder (to look at them).
    void Shots(const std::string& name, const Image& gpu, const Image& cpu) {
        if (const char* dir = std::getenv("CUPID_GPU_SHOTS")) {
            std::string error;
            std::string file = std::string(GetParam()) + "-" + name;
            std::replace(file.begin(), file.end(), '/', '-');
            const std::string stem = std::string(dir) + "/" + file;
            gpu.SavePng(stem + "-gpu.png", error);
            cpu.SavePng(stem + "-cpu.png", error);
        }
    }
    /// The frame on the GPU and on the CPU (the same renderer, effects switched to the CPU passes).
    void BothWays(Image& gpu, Image& cpu) {
        module->SetGpuEffects(true);
        gpu = module->Capture();
        module->SetGpuEffects(false);
        cpu = module->Capture();
        module->SetGpuEffects(true);
    }

    static constexpr int kW = 200, kH = 400;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    RenderModule* module = nullptr;
};

class GpuEffectsAccelerated : public GpuEffects {};

TEST_P(GpuEffectsAccelerated, TheBlurMatchesTheCpuPasses) {
    ASSERT_NE(module->gpuPasses(), nullptr) << "an accelerated renderer runs effects on render targets";
    GameObject* plainCam = MainCamera(json::array());
    const Image plain = module->Capture();
    DestroyImmediate(plainCam);

    struct Case {
        int iterations, downSample;
        float spread;
    };
    // The defaults; no iterations (only down and up again); full size with a wide spread; a
    // divisor that leaves a remainder (200 / 3); many iterations, where rounding could build up.
    const Case cases[] = {{3, 2, 0.6f}, {0, 2, 0.6f}, {2, 1, 1.5f}, {1, 3, 0.6f}, {8, 2, 0.6f}};
    ASSERT_TRUE(module->gpuPasses()->shaders()) << "Mesa's GL and GL ES 2 build the effect shaders";
    for (const bool shaders : {true, false})
        for (const Case& c : cases) {
            module->gpuPasses()->SetShaders(shaders);
            const char* form = shaders ? "shaders" : "blending";
            SCOPED_TRACE(testing::Message() << GetParam() << " " << form << ": iterations " << c.iterations
                                            << ", downSample " << c.downSample << ", spread " << c.spread);
            GameObject* cam = MainCamera(json::array({{{"type", "GaussianBlur"},
                                                       {"gaussianBlurShader", "Effects/GaussianBlur"},
                                                       {"iterations", c.iterations},
                                                       {"blurSpread", c.spread},
                                                       {"downSample", c.downSample}}}));
            Frames(1);
            Image gpu, cpu;
            const long long passes = module->gpuPasses()->shaderPasses();
            BothWays(gpu, cpu);
            EXPECT_EQ(module->gpuPasses()->shaderPasses() - passes, shaders ? 2 * c.iterations : 0)
                << "a shader pass for each blur pass";
            EXPECT_GT(module->gpuPasses()->pooledCount(), 0) << "the frame ran on render targets";
            EXPECT_EQ(module->gpuPasses()->inUseCount(), 0) << "every target is back in the pool";
            const Diff d = Compare(gpu, cpu);
            std::printf("[%s] %s blur %d/%d/%.1f: GPU against CPU max %d, mean %.3f, bias %+.3f\n", GetParam(), form,
                        c.iterations, c.downSample, c.spread, d.max, d.mean, d.bias);
            Shots(std::string(form) + "-blur-" + std::to_string(c.iterations) + "-" + std::to_string(c.downSample), gpu,
                  cpu);
            // A shader pass rounds once, as the CPU does: only the GPU's filtering differs.
            // Blending rounds each of a pass's five taps into 8 bits, so its difference
            // grows a little with every iteration: within 4 levels at the game's
            // settings, and still small at eight iterations.
            const bool many = c.iterations > 3;
            if (shaders) {
                EXPECT_LE(d.max, 3);
                EXPECT_LT(d.mean, many ? 0.75 : 0.2);
            } else {
                EXPECT_LE(d.max, many ? 10 : 4);
                EXPECT_LT(d.mean, many ? 2.0 : 0.75);
                EXPECT_LT(std::abs(d.bias), many ? 2.0 : 0.6);
            }
            // And it is a blur: far from the sharp picture.
            EXPECT_GT(Compare(gpu, plain).mean, 0.5);
            DestroyImmediate(cam);
        }
}

TEST_P(GpuEffectsAccelerated, TheOutlineMatchesTheCpuPasses) {
    ASSERT_NE(module->gpuPasses(), nullptr);
    Spawn({{"name", "EffectCamera"},
           {"transform", {{"position", {0, 0, -10}}}},
           {"components", json::array({{{"type", "Camera"}, {"enabled", false}, {"orthographicSize", 5}}})}});
    GameObject* plainCam = MainCamera(json::array());
    const Image plain = module->Capture();
    DestroyImmediate(plainCam);

    struct Case {
        int iterations, downSample;
        float area;
        bool on;
    };
    // The defaults; the band of the sharp mask alone; full size and a wide spread; a divisor
    // that leaves a remainder; switched off (the image passes, the mask is still drawn).
    const Case cases[] = {
        {3, 2, 0.6f, true}, {0, 2, 0.6f, true}, {2, 1, 1.5f, true}, {1, 3, 0.6f, true}, {3, 2, 0.6f, false}};
    for (const bool shaders : {true, false})
        for (const Case& c : cases) {
            module->gpuPasses()->SetShaders(shaders);
            const char* form = shaders ? "shaders" : "blending";
            SCOPED_TRACE(testing::Message()
                         << GetParam() << " " << form << ": iterations " << c.iterations << ", downSample "
                         << c.downSample << ", area " << c.area << (c.on ? "" : ", off"));
            GameObject* cam = MainCamera(json::array({{{"type", "RenderImage"},
                                                       {"isOutline", c.on},
                                                       {"shader0", "Effects/OutlineMask"},
                                                       {"shader1", "Effects/Outline"},
                                                       {"iterations", c.iterations},
                                                       {"blurArea", c.area},
                                                       {"downSample", c.downSample}}}));
            Frames(1);
            Image gpu, cpu;
            const long long passes = module->gpuPasses()->shaderPasses();
            BothWays(gpu, cpu);
            // The shaders: two blur passes an iteration (the last one takes the band) and the outline.
            EXPECT_EQ(module->gpuPasses()->shaderPasses() - passes,
                      shaders && c.on && c.iterations > 0 ? 2 * c.iterations + 1 : 0);
            // Between frames only the mask is held, on whichever path drew it.
            EXPECT_LE(module->gpuPasses()->inUseCount() + PostPasses::Of(*engine).inUseCount(), 1);
            const Diff d = Compare(gpu, cpu);
            std::printf("[%s] %s outline %d/%d/%.1f%s: GPU against CPU max %d, mean %.3f, bias %+.3f\n", GetParam(),
                        form, c.iterations, c.downSample, c.area, c.on ? "" : " off", d.max, d.mean, d.bias);
            Shots(std::string(form) + "-outline-" + std::to_string(c.iterations) + "-" + std::to_string(c.downSample) +
                      (c.on ? "" : "-off"),
                  gpu, cpu);
            EXPECT_LE(d.max, shaders ? 3 : 4);
            EXPECT_LT(d.mean, shaders ? 0.1 : 0.5);
            // A band shows around the tagged stars (a few thousand pixels change), unless it is off or
            // without iterations (the mask less itself is nothing), where the picture passes through.
            int changed = 0;
            for (std::size_t i = 0; i < gpu.rgba.size(); i += 4)
                changed += std::abs(static_cast<int>(gpu.rgba[i + 2]) - static_cast<int>(plain.rgba[i + 2])) > 30;
            if (c.on && c.iterations > 0) {
                EXPECT_GT(changed, 300) << "the band shows";
            } else {
                EXPECT_LE(Compare(gpu, plain).max, 2) << "the picture passes through";
            }
            DestroyImmediate(cam);
        }
}

TEST_P(GpuEffectsAccelerated, AChainOfEffectsMatchesTheCpuPasses) {
    Spawn({{"name", "EffectCamera"},
           {"transform", {{"position", {0, 0, -10}}}},
           {"components", json::array({{{"type", "Camera"}, {"enabled", false}, {"orthographicSize", 5}}})}});
    // Outline, then blur: the second effect reads the first one's target and draws to the screen.
    MainCamera(
        json::array({{{"type", "RenderImage"}, {"shader0", "Effects/OutlineMask"}, {"shader1", "Effects/Outline"}},
                     {{"type", "GaussianBlur"}, {"gaussianBlurShader", "Effects/GaussianBlur"}}}));
    Frames(1);
    for (const bool shaders : {true, false}) {
        module->gpuPasses()->SetShaders(shaders);
        Image gpu, cpu;
        BothWays(gpu, cpu);
        const Diff d = Compare(gpu, cpu);
        std::printf("[%s] %s outline then blur: GPU against CPU max %d, mean %.3f, bias %+.3f\n", GetParam(),
                    shaders ? "shaders" : "blending", d.max, d.mean, d.bias);
        // Two effects' roundings add up (each alone stays within 4).
        EXPECT_LE(d.max, shaders ? 4 : 6);
        EXPECT_LT(d.mean, 0.75);
        EXPECT_LE(module->gpuPasses()->inUseCount(), 1);  // the mask
    }
}

TEST_P(GpuEffectsAccelerated, ColourAndEdgesMatchTheCpuPasses) {
    ASSERT_NE(module->gpuPasses(), nullptr);
    // Drawn after the cameras, with SDL's own state: a sprite and a translucent fill that come out
    // wrong if a shader pass left SDL's cached GL state untrue.
    TextureRef star = module->LoadTexture("Sprites/fx_star.svg", 40, 40);
    module->AddOverlay([star](RenderModule& m) {
        const Vec2 quad[4] = {{150, 10}, {190, 10}, {190, 50}, {150, 50}};
        m.DrawQuad(star.get(), quad, {1, 1, 1, 1});
        m.FillRect(10, 350, 60, 30, {0.1f, 0.3f, 0.9f, 0.5f});
    });
    GameObject* plainCam = MainCamera(json::array());
    const Image plain = module->Capture();
    DestroyImmediate(plainCam);

    struct Case {
        const char* name;
        json effect;
        bool visible;  // far from the plain picture
    };
    const json colour = {{"type", "BrightnessSaturationAndContrast"},
                         {"briSatConShader", "Effects/BrightnessSaturationAndContrast"}};
    const json edges = {{"type", "EdgeDetection"}, {"edgeDetectShader", "Effects/EdgeDetection"}};
    auto with = [](json e, const json& fields) {
        e.update(fields);
        return e;
    };
    const Case cases[] = {
        // The command line's settings; all 1 (the image as it is); beyond the clamps.
        {"colour 1.1/1.6/1.2", with(colour, {{"brightness", 1.1}, {"saturation", 1.6}, {"contrast", 1.2}}), true},
        {"colour 1/1/1", colour, false},
        {"colour 1.8/0/2.5", with(colour, {{"brightness", 1.8}, {"saturation", 0}, {"contrast", 2.5}}), true},
        // Edges over the image; edges only over a background; half way, in colours.
        {"edges over the image", edges, true},
        {"edges only", with(edges, {{"edgesOnly", 1}}), true},
        {"edges half", with(edges, {{"edgesOnly", 0.5}, {"edgeColor", "#802010"}, {"backgroundColor", "#f0e8a0"}}),
         true},
    };
    for (const bool shaders : {true, false})
        for (const Case& c : cases) {
            module->gpuPasses()->SetShaders(shaders);
            SCOPED_TRACE(testing::Message() << GetParam() << (shaders ? " shaders: " : " no shaders: ") << c.name);
            GameObject* cam = MainCamera(json::array({c.effect}));
            Frames(1);
            Image gpu, cpu;
            const long long passes = module->gpuPasses()->shaderPasses();
            BothWays(gpu, cpu);
            const Diff d = Compare(gpu, cpu);
            std::printf("[%s] %s %s: GPU against CPU max %d, mean %.3f, bias %+.3f\n", GetParam(),
                        shaders ? "shaders" : "no shaders", c.name, d.max, d.mean, d.bias);
            Shots(std::string(shaders ? "shaders-" : "cpu-") + c.name, gpu, cpu);
            if (shaders) {
                EXPECT_EQ(module->gpuPasses()->shaderPasses(), passes + 1) << "one shader pass drew the frame";
                EXPECT_FALSE(Log().Contains("effect shaders stop"));
                // Only rounding differs: the GPU may round a tie the other way (a mix half way).
                EXPECT_LE(d.max, 2);
                EXPECT_LT(d.mean, 0.3);
            } else {
                // Blending cannot mix channels: the camera's effects run on the CPU, the same frame.
                EXPECT_EQ(module->gpuPasses()->shaderPasses(), passes);
                EXPECT_EQ(d.max, 0);
            }
            EXPECT_EQ(module->gpuPasses()->inUseCount(), 0);
            if (c.visible)
                EXPECT_GT(Compare(gpu, plain).mean, 2.0) << "the effect shows";
            else
                EXPECT_LE(Compare(gpu, plain).max, 1) << "the picture passes through";
            DestroyImmediate(cam);
        }
}

TEST_P(GpuEffectsAccelerated, ThePoolReusesTargetsAndIgnoresStaleHandles) {
    GpuPasses gpu(renderer);
    ASSERT_TRUE(gpu.available());
    const GpuImage a = gpu.Get(8, 4), b = gpu.Get(8, 4);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.texture, b.texture);
    EXPECT_FALSE(gpu.Get(0, 4)) << "no target of no size";
    gpu.Release(a);
    const GpuImage c = gpu.Get(8, 4);
    EXPECT_EQ(c.texture, a.texture) << "a free target of the size is reused";
    EXPECT_EQ(gpu.pooledCount(), 2);
    // A handle from before a reset names another target now: giving it back changes nothing.
    GpuImage stale = c;
    stale.serial += 100;
    gpu.Release(stale);
    gpu.Release(GpuImage{});
    EXPECT_EQ(gpu.inUseCount(), 2);
    gpu.Release(c);
    // Free targets not asked for in a few hundred frames go; those in use stay.
    for (int i = 0; i < 400; ++i) gpu.EndFrame();
    EXPECT_EQ(gpu.pooledCount(), 1);
    EXPECT_EQ(gpu.inUseCount(), 1);
    gpu.Release(b);
}

TEST_P(GpuEffectsAccelerated, InALetterboxTheLastPassLandsInTheGameRectangle) {
    // A window wider and taller than the game, as on a desktop: the game draws in a viewport
    // off the corner, and a shader drawing straight to the screen must land there too.
    const SDL_Rect game{14, 26, kW - 28, kH - 60};
    SDL_RenderSetViewport(renderer, &game);
    engine->SetScreenSize(game.w, game.h);
    Spawn({{"name", "EffectCamera"},
           {"transform", {{"position", {0, 0, -10}}}},
           {"components", json::array({{{"type", "Camera"}, {"enabled", false}, {"orthographicSize", 5}}})}});
    const json effects[] = {
        {{"type", "EdgeDetection"}, {"edgeDetectShader", "Effects/EdgeDetection"}},
        {{"type", "RenderImage"}, {"shader0", "Effects/OutlineMask"}, {"shader1", "Effects/Outline"}},
    };
    for (const json& e : effects) {
        SCOPED_TRACE(e.dump());
        GameObject* cam = MainCamera(json::array({e}));
        Frames(1);
        Image gpu, cpu;
        const long long passes = module->gpuPasses()->shaderPasses();
        BothWays(gpu, cpu);
        EXPECT_GT(module->gpuPasses()->shaderPasses(), passes);
        ASSERT_EQ(gpu.width, game.w);
        const Diff d = Compare(gpu, cpu);
        Shots("letterbox-" + e["type"].get<std::string>(), gpu, cpu);
        EXPECT_LE(d.max, 3);
        EXPECT_LT(d.mean, 0.3);
        DestroyImmediate(cam);
    }
}

TEST_P(GpuEffectsAccelerated, AShaderThatDoesNotBuildFallsBackWithOneLogLine) {
    // A driver that refuses one program: no shaders at all, said once; the blur and the
    // outline run by blending, the colour on the CPU, and every frame still shows.
    detail::GlPasses::BreakProgramForTesting(detail::GlPasses::kColour);
    GpuPasses* gpu = module->gpuPasses();
    detail::GlPasses::BreakProgramForTesting(detail::GlPasses::kProgramCount);
    ASSERT_NE(gpu, nullptr);
    EXPECT_FALSE(gpu->shaders());
    int lines = 0;
    for (const LogLine& l : Log().Lines()) lines += l.text.find("render: no effect shaders (the colour shader") == 0;
    EXPECT_EQ(lines, 1);
    const json effects[] = {
        {{"type", "BrightnessSaturationAndContrast"},
         {"briSatConShader", "Effects/BrightnessSaturationAndContrast"},
         {"saturation", 0}},
        {{"type", "GaussianBlur"}, {"gaussianBlurShader", "Effects/GaussianBlur"}},
    };
    for (const json& e : effects) {
        SCOPED_TRACE(e.dump());
        GameObject* cam = MainCamera(json::array({e}));
        Frames(2);
        Image gpu, cpu;
        BothWays(gpu, cpu);
        EXPECT_EQ(module->gpuPasses()->shaderPasses(), 0);
        EXPECT_LE(Compare(gpu, cpu).max, 4) << "the effect as on the CPU";
        DestroyImmediate(cam);
    }
    lines = 0;
    for (const LogLine& l : Log().Lines()) lines += l.text.find("render: no effect shaders") == 0;
    EXPECT_EQ(lines, 1) << "said once";
}

INSTANTIATE_TEST_SUITE_P(Renderers, GpuEffectsAccelerated, ::testing::Values("opengl", "opengles2"));

class GpuEffectsSoftware : public GpuEffects {};

TEST_P(GpuEffectsSoftware, ARendererWithoutTheGpuFormRunsTheCpuPasses) {
    EXPECT_EQ(module->gpuPasses(), nullptr);
    const detail::GlPasses gl(renderer);
    EXPECT_FALSE(gl.available()) << "no GL context behind the software renderer";
    EXPECT_NE(gl.reason().find("software"), std::string::npos) << gl.reason();
    GameObject* cam =
        MainCamera(json::array({{{"type", "GaussianBlur"}, {"gaussianBlurShader", "Effects/GaussianBlur"}}}));
    Frames(1);
    module->SetGpuEffects(true);
    const Image a = module->Capture();
    module->SetGpuEffects(false);
    const Image b = module->Capture();
    EXPECT_EQ(Compare(a, b).max, 0);
    DestroyImmediate(cam);
}

INSTANTIATE_TEST_SUITE_P(Renderers, GpuEffectsSoftware, ::testing::Values("software"));

}  // namespace
