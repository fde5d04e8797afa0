// The sprite cache (one raster per sprite at its largest size, a byte budget,
// rasters made in the background), draw batching and scaled text lines.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include "TestEngine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIText.h"

using namespace engine;

namespace {

class TextureCacheTest : public testutil::EngineTest {
protected:
    TextureCacheTest() {
        Restart(200, 400, testutil::FixtureAssets());
        module = &RenderModule::Of(*engine);
    }
    RenderModule* module = nullptr;
};

}  // namespace

TEST_F(TextureCacheTest, EachSpriteKeepsOneRasterAtTheLargestSizeAskedFor) {
    TextureRef big = module->LoadTexture("Sprites/red.svg", 128, 128);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 128);
    EXPECT_EQ(module->rasterisations(), 1);
    // Smaller sizes (a shrinking tween, a zoom out) draw the same raster scaled.
    for (int px : {120, 64, 9, 1, 128}) EXPECT_EQ(module->LoadTexture("Sprites/red.svg", px, px), big) << px;
    EXPECT_EQ(module->rasterisations(), 1);
    // Larger: rasterised again, and the larger raster replaces the smaller one.
    TextureRef larger = module->LoadTexture("Sprites/red.svg", 200, 200);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->width(), 200);
    EXPECT_EQ(module->rasterisations(), 2);
    EXPECT_EQ(module->LoadTexture("Sprites/red.svg", 128, 128), larger);
    EXPECT_EQ(module->cachedTextures(), 1u);
    EXPECT_EQ(module->cachedTextureBytes(), 200u * 200u * 4u);
    // Nothing is rasterised with more pixels than the screen (200 x 400) has.
    TextureRef huge = module->LoadTexture("Sprites/halves.svg", 4000, 2000);
    ASSERT_TRUE(huge);
    EXPECT_LE(huge->width() * huge->height(), 200 * 400);
    EXPECT_GE(huge->width(), 390);
    EXPECT_EQ(module->LoadTexture("Sprites/halves.svg", 4000, 2000), huge);
    // The natural size comes from the file's own width and height.
    EXPECT_EQ(module->NaturalSize("Sprites/halves.svg"), (Vec2{64, 32}));
    EXPECT_EQ(module->NaturalSize("Sprites/none.svg"), (Vec2{0, 0}));
    EXPECT_EQ(module->rasterisations(), 3);
}

TEST_F(TextureCacheTest, OverBudgetTheOldestUndrawnTexturesGoFirst) {
    const std::size_t one = 64u * 64u * 4u;
    module->SetTextureBudget(2 * one);
    TextureRef red = module->LoadTexture("Sprites/red.svg", 64, 64);
    module->DrawFrame();
    TextureRef heart = module->LoadTexture("Sprites/fx_heart.svg", 64, 64);
    module->DrawFrame();
    red.reset();
    heart.reset();
    // A third texture pushes the cache over: the oldest (red) goes, the others stay.
    TextureRef star = module->LoadTexture("Sprites/fx_star.svg", 64, 64);
    ASSERT_TRUE(star);
    EXPECT_LE(module->cachedTextureBytes(), 2 * one);
    const long long made = module->rasterisations();
    module->LoadTexture("Sprites/fx_heart.svg", 64, 64);
    EXPECT_EQ(module->rasterisations(), made);  // still cached
    module->LoadTexture("Sprites/red.svg", 64, 64);
    EXPECT_EQ(module->rasterisations(), made + 1);  // dropped, so made again

    // What the current frame draws stays even when it alone is over the budget.
    module->SetTextureBudget(one / 2);
    module->DrawFrame();
    TextureRef a = module->LoadTexture("Sprites/fx_dot.svg", 64, 64);
    TextureRef b = module->LoadTexture("Sprites/halves.svg", 64, 32);
    EXPECT_EQ(module->LoadTexture("Sprites/fx_dot.svg", 64, 64), a);
    EXPECT_EQ(module->LoadTexture("Sprites/halves.svg", 64, 32), b);
}

TEST_F(TextureCacheTest, OnScreenLargerRastersAreMadeInTheBackground) {
    module->SetBackgroundRasterisation(true);
    // First sight: a small preview at once, the full raster on the worker.
    TextureRef preview = module->LoadTexture("Sprites/red.svg", 240, 240);
    ASSERT_TRUE(preview);
    EXPECT_LE(preview->width(), 160);
    module->FinishBackgroundRasters();
    TextureRef full = module->LoadTexture("Sprites/red.svg", 240, 240);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 240);
    // Growing: the current raster is drawn until the larger one is ready.
    EXPECT_EQ(module->LoadTexture("Sprites/red.svg", 280, 280), full);
    module->FinishBackgroundRasters();
    EXPECT_EQ(module->LoadTexture("Sprites/red.svg", 280, 280)->width(), 280);
    EXPECT_EQ(module->cachedTextures(), 1u);
    // A missing sprite is reported once and draws nothing, in the background mode too.
    engine->Log().Clear();
    EXPECT_FALSE(module->LoadTexture("Sprites/none.svg", 64, 64));
    EXPECT_FALSE(module->LoadTexture("Sprites/none.svg", 64, 64));
    EXPECT_EQ(engine->Log().Lines().size(), 1u);
    // Shutting down with a raster still being made neither leaks nor crashes.
    module->LoadTexture("Sprites/halves.svg", 2000, 1000);
    engine.reset();
}

TEST_F(TextureCacheTest, PicturesAskedForAheadAreReadyForTheirFirstDrawWithinTheBudget) {
    // Headless every raster is made when drawn: asking ahead does nothing.
    module->PrefetchTexture("Sprites/red.svg", 120, 120);
    EXPECT_EQ(module->rasterisations(), 0);
    EXPECT_EQ(module->cachedTextureBytes(), 0u);

    module->SetBackgroundRasterisation(true);
    module->PrefetchTexture("Sprites/red.svg", 120, 120);
    module->PrefetchTexture("Sprites/red.svg", 100, 100);  // already asked for
    module->PrefetchTexture("Sprites/none.svg", 64, 64);   // missing: reported when drawn
    module->FinishBackgroundRasters();
    EXPECT_EQ(module->rasterisations(), 1);
    // The first draw finds the full raster: no preview, no second raster.
    TextureRef red = module->LoadTexture("Sprites/red.svg", 120, 120);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->width(), 120);
    EXPECT_EQ(module->rasterisations(), 1);
    engine->Log().Clear();
    EXPECT_FALSE(module->LoadTexture("Sprites/none.svg", 64, 64));
    EXPECT_EQ(engine->Log().Lines().size(), 1u);

    // What is on screen fills the budget: nothing is made ahead beside it.
    const std::size_t one = 120u * 120u * 4u;
    module->SetTextureBudget(one + one / 2);
    module->DrawFrame();
    red = module->LoadTexture("Sprites/red.svg", 120, 120);
    module->PrefetchTexture("Sprites/fx_heart.svg", 120, 120);
    module->FinishBackgroundRasters();
    EXPECT_EQ(module->rasterisations(), 1);
    EXPECT_LE(module->cachedTextureBytes(), one + one / 2);
    // Once it is off the screen there is room, and the older picture makes way.
    module->DrawFrame();
    module->DrawFrame();
    module->PrefetchTexture("Sprites/fx_heart.svg", 120, 120);
    module->FinishBackgroundRasters();
    EXPECT_EQ(module->rasterisations(), 2);
    EXPECT_LE(module->cachedTextureBytes(), one + one / 2);
    EXPECT_EQ(module->LoadTexture("Sprites/fx_heart.svg", 120, 120)->width(), 120);
    EXPECT_EQ(module->rasterisations(), 2);
}

// Warming templates ahead of use: headless it loads nothing (a missing one says
// nothing either); on screen a missing one is named, and the copy built to
// warm them is gone again, whatever it stood in for.
TEST_F(TextureCacheTest, WarmingTemplatesLoadsNothingHeadlessAndLeavesNothingOnScreen) {
    World& w = engine->GetWorld();
    GameObject* level = w.CreateGameObject("GameLevel");
    level->transform().SetPosition({1, 2, 0});
    engine->Log().Clear();
    module->WarmTemplates({"Prefab/none"}, &level->transform());
    EXPECT_TRUE(engine->Log().Lines().empty());

    module->SetBackgroundRasterisation(true);
    const std::size_t roots = w.roots().size(), components = w.componentCount();
    module->WarmTemplates({"Prefab/none", "Prefab/none"}, &level->transform());
    module->WarmTemplates({"Prefab/none"}, nullptr);
    ASSERT_EQ(engine->Log().Lines().size(), 3u) << "each missing one is named";
    EXPECT_NE(engine->Log().Lines()[0].text.find("Prefab/none"), std::string::npos) << engine->Log().Lines()[0].text;
    EXPECT_EQ(w.roots().size(), roots);
    EXPECT_EQ(w.componentCount(), components);
    EXPECT_EQ(w.Find("WarmAhead"), nullptr);
}

TEST_F(TextureCacheTest, BackgroundRastersKeepWhatTheLastFrameDrewAndAScreenInFlight) {
    module->SetBackgroundRasterisation(true);
    // Nearly screen-sized rasters, several at once: the worker holds at most a screen's worth
    // of finished pixels, and waiting for it still finishes them all.
    const char* const paths[] = {"Sprites/red.svg", "Sprites/fx_heart.svg", "Sprites/fx_star.svg",
                                 "Sprites/fx_dot.svg"};
    for (const char* path : paths) ASSERT_TRUE(module->LoadTexture(path, 280, 280));
    module->FinishBackgroundRasters();
    for (const char* path : paths) EXPECT_EQ(module->LoadTexture(path, 280, 280)->width(), 280) << path;

    // A budget of two small pictures, both drawn in the last frame; one grows. Its larger
    // raster arrives before anything is drawn in the new frame: the other is about to be
    // drawn again, so it stays (dropping it would only make it again), even over the budget.
    engine.reset();
    Restart(200, 400, testutil::FixtureAssets());
    module = &RenderModule::Of(*engine);
    module->SetBackgroundRasterisation(true);
    const std::size_t one = 64u * 64u * 4u;
    module->SetTextureBudget(2 * one);
    module->LoadTexture("Sprites/red.svg", 64, 64);
    module->LoadTexture("Sprites/fx_heart.svg", 64, 64);
    module->DrawFrame();
    EXPECT_EQ(module->LoadTexture("Sprites/red.svg", 96, 96)->width(), 64);  // drawn small until the larger is made
    module->FinishBackgroundRasters();
    const long long made = module->rasterisations();
    EXPECT_EQ(module->LoadTexture("Sprites/red.svg", 96, 96)->width(), 96);
    EXPECT_EQ(module->LoadTexture("Sprites/fx_heart.svg", 64, 64)->width(), 64);
    EXPECT_EQ(module->rasterisations(), made);
    // Off the screen for a frame, it makes way.
    module->DrawFrame();
    module->DrawFrame();
    module->LoadTexture("Sprites/red.svg", 96, 96);
    module->DrawFrame();
    EXPECT_LE(module->cachedTextureBytes(), 2 * one + one);
    module->LoadTexture("Sprites/fx_heart.svg", 64, 64);
    EXPECT_EQ(module->rasterisations(), made + 1);
}

TEST_F(TextureCacheTest, DrawsSharingATextureGoOutAsOneBatchAndLookTheSame) {
    TextureRef red = module->LoadTexture("Sprites/red.svg", 16, 16);
    TextureRef halves = module->LoadTexture("Sprites/halves.svg", 32, 16);
    ASSERT_TRUE(red && halves);
    // Overlapping, semi-transparent quads in an order that switches texture twice.
    auto draw = [&](bool flushEach) {
        for (int i = 0; i < 12; ++i) {
            const float x = 10.0f + 12.0f * static_cast<float>(i), y = 20.0f + 5.0f * static_cast<float>(i % 4);
            const Vec2 c[4] = {{x, y}, {x + 30, y + 4}, {x + 26, y + 34}, {x - 4, y + 30}};
            module->DrawQuad(i >= 5 && i < 8 ? halves.get() : red.get(), c, {1, 1, 1, 0.6f});
            if (flushEach) module->Flush();
        }
        module->FillRoundedRect(20, 100, 80, 40, 10, {0, 0, 1, 0.5f});
    };
    const long long before = module->batchesDrawn();
    Image batched = module->RenderToImage(200, 200, [&] {
        module->Clear({1, 1, 1, 1});
        draw(false);
    });
    EXPECT_EQ(module->batchesDrawn() - before, 4);  // red, halves, red, the untextured rectangle
    Image single = module->RenderToImage(200, 200, [&] {
        module->Clear({1, 1, 1, 1});
        draw(true);
    });
    ASSERT_EQ(batched.rgba.size(), single.rgba.size());
    EXPECT_TRUE(batched.rgba == single.rgba);

    // A texture destroyed while its triangles wait in the batch is drawn before it goes.
    Image img = module->RenderToImage(50, 50, [&] {
        module->Clear({1, 1, 1, 1});
        Image green{4, 4, std::vector<unsigned char>(64, 0)};
        for (int i = 0; i < 16; ++i) green.rgba[i * 4 + 1] = green.rgba[i * 4 + 3] = 255;
        TextureRef t = module->MakeTexture(green);
        const Vec2 c[4] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
        module->DrawQuad(t.get(), c, {1, 1, 1, 1});
    });
    ASSERT_EQ(img.width, 50);
    EXPECT_EQ(img.Pixel(25, 25)[1], 255);
    EXPECT_EQ(img.Pixel(25, 25)[0], 0);
}

TEST_F(TextureCacheTest, TextLinesAreRenderedOnceAtTheirLargestSize) {
    auto render = [&](int px) {
        return UIText::Render(*module, "Level 12", "", px, true, {1, 1, 1, 1}, 2, {0, 0, 0, 1});
    };
    UIText::Line big = render(48);
    if (!big.texture) GTEST_SKIP() << "no UI font on this machine";
    for (int px : {40, 24, 3}) {
        UIText::Line small = render(px);
        EXPECT_EQ(small.texture, big.texture) << px;
        EXPECT_FLOAT_EQ(small.scale, static_cast<float>(px) / 48.0f);
    }
    UIText::Line larger = render(64);
    EXPECT_NE(larger.texture, big.texture);
    EXPECT_GT(larger.texture->width(), big.texture->width());
    EXPECT_FLOAT_EQ(larger.scale, 1.0f);
    EXPECT_EQ(render(48).texture, larger.texture);
    // Another colour is another line.
    EXPECT_NE(UIText::Render(*module, "Level 12", "", 48, true, {1, 0, 0, 1}, 2, {0, 0, 0, 1}).texture, larger.texture);
}

TEST_F(TextureCacheTest, TextLinesKeepWithinHalfAScreenOfPixelsButNeverDropWhatThisFrameDraws) {
    // The 200 x 400 screen allows 160 KB of lines; each of these is larger.
    auto render = [&](const char* text) {
        return UIText::Render(*module, text, "", 120, true, {1, 1, 1, 1}, 0, {0, 0, 0, 1}).texture;
    };
    TextureRef first = render("Level 12");
    if (!first) GTEST_SKIP() << "no UI font on this machine";
    ASSERT_GT(static_cast<std::size_t>(first->width()) * first->height() * 4, 200u * 400u * 2u);
    // Both drawn in one frame: both kept, however far over.
    TextureRef second = render("Level 13");
    EXPECT_EQ(render("Level 12"), first);
    EXPECT_EQ(render("Level 13"), second);
    // A later frame draws only the second, and a third line: the first makes way.
    module->DrawFrame();
    EXPECT_EQ(render("Level 13"), second);
    render("Level 14");
    EXPECT_NE(render("Level 12"), first);
}

TEST_F(TextureCacheTest, ScreenshotsAreFastPngsThatDecodeToTheSamePixels) {
    // A frame with flat fills, a gradient and a sprite, then odd sizes and a see-through pixel.
    Image frame = module->RenderToImage(200, 400, [&] {
        module->Clear({0.2f, 0.4f, 0.9f, 1});
        for (int i = 0; i < 50; ++i)
            module->FillRect(static_cast<float>(i) * 4, 0, 4, 400, {static_cast<float>(i) / 50.0f, 0.5f, 0.1f, 1});
        const Vec2 c[4] = {{20, 20}, {180, 40}, {160, 380}, {30, 300}};
        module->DrawQuad(module->LoadTexture("Sprites/halves.svg", 64, 32).get(), c, {1, 1, 1, 0.7f});
    });
    Image odd{3, 1, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0}};
    for (const Image* img : {&frame, &odd}) {
        const auto file = save.path() / ("shot" + std::to_string(img->width) + ".png");
        std::string error;
        ASSERT_TRUE(img->SavePng(file, error)) << error;
        SDL_Surface* back = IMG_Load(file.c_str());
        ASSERT_TRUE(back) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(back);
        ASSERT_TRUE(rgba);
        ASSERT_EQ(rgba->w, img->width);
        ASSERT_EQ(rgba->h, img->height);
        bool same = true;
        for (int y = 0; y < img->height; ++y)
            same = same && std::memcmp(static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch,
                                       img->rgba.data() + static_cast<std::size_t>(y) * img->width * 4,
                                       static_cast<std::size_t>(img->width) * 4) == 0;
        SDL_FreeSurface(rgba);
        EXPECT_TRUE(same) << img->width << "x" << img->height;
    }
    // An empty image or a folder that cannot be written is an error, not a crash.
    std::string error;
    EXPECT_FALSE(Image{}.SavePng(save.path() / "empty.png", error));
    EXPECT_FALSE(odd.SavePng("/proc/no/such/folder/x.png", error));
    EXPECT_NE(error.find("/proc/no/such/folder/x.png"), std::string::npos) << error;
}
