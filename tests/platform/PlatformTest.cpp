// The window backend on SDL's offscreen video driver: events become the
// engine's finger through the letterbox, resizes keep the portrait
// proportions, and the app's trips to the background pause the frames.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/Platform.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsStore.h"

using namespace engine;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This process's tests run one at a time under CTest; the window needs a video driver that makes windows.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
        // A library the offscreen driver loads and unloads keeps a few hundred
        // small allocations the leak checker cannot attribute; the everyday
        // build runs these tests.
        GTEST_SKIP() << "the offscreen video driver is not leak-clean under the sanitizers";
#endif
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        std::string error;
        WindowConfig config;
        config.allowOffscreen = true;
        platform = Platform::OpenWindow(config, error);
        if (!platform) GTEST_SKIP() << "no offscreen video here: " << error;
        auto c = testutil::TestConfig(save.path());
        c.fixedClock = false;
        c.screenWidth = platform->screenWidth();
        c.screenHeight = platform->screenHeight();
        engine = BootGame(c, platform->bootOptions());
        window = SDL_RenderGetWindow(static_cast<SDL_Renderer*>(platform->bootOptions().windowRenderer));
    }
    void TearDown() override {
        engine.reset();
        platform.reset();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    static void Push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    void PushButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    /// The window's pixel at (x, y) in output pixels, as 0xRRGGBB.
    unsigned WindowPixel(int x, int y) {
        auto* r = static_cast<SDL_Renderer*>(platform->bootOptions().windowRenderer);
        SDL_Rect game;
        SDL_RenderGetViewport(r, &game);
        SDL_RenderSetViewport(r, nullptr);
        SDL_Rect at{x, y, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_RGB888, &pixel, 4);
        SDL_RenderSetViewport(r, &game);
        return pixel & 0xffffffu;
    }
    /// Runs one frame through the backend; counts the frames that really ran.
    bool Frame() {
        return platform->RunOneFrame(*engine, [this](double dt) {
            deltas.push_back(dt);
            engine->Frame(dt);
            return true;
        });
    }
    testutil::TempDir save;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Engine> engine;
    SDL_Window* window = nullptr;
    std::vector<double> deltas;
};

}  // namespace

TEST_F(PlatformTest, TheFingerReachesTheGameThroughTheLetterbox) {
    EXPECT_EQ(platform->screenWidth(), 540);
    EXPECT_EQ(platform->screenHeight(), 960);
    PushButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(engine->GetInput().screenPosition(), (Vec2{100, 200}));
    EXPECT_TRUE(engine->GetInput().GetMouseButton(0));
    PushButton(SDL_MOUSEBUTTONUP, 100, 200);
    ASSERT_TRUE(Frame());

    // Wider than portrait: the game keeps its proportions in the middle.
    SDL_SetWindowSize(window, 1000, 900);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(engine->screenWidth(), 506);
    EXPECT_EQ(engine->screenHeight(), 900);
    Vec2 screen;
    EXPECT_TRUE(platform->WindowToScreen({500, 450}, screen));
    EXPECT_EQ(screen, (Vec2{253, 450}));
    PushButton(SDL_MOUSEBUTTONDOWN, 500, 450);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(engine->GetInput().screenPosition(), (Vec2{253, 450}));
    PushButton(SDL_MOUSEBUTTONUP, 500, 450);
    ASSERT_TRUE(Frame());

    // Drawn: the camera's colour fills the game's rectangle, the bars stay black.
    GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->backgroundColor = {1, 0, 0, 1};
    ASSERT_TRUE(Frame());
    EXPECT_EQ(WindowPixel(10, 450), 0x000000u);   // in the left bar
    EXPECT_EQ(WindowPixel(500, 450), 0xff0000u);  // in the game
    EXPECT_EQ(WindowPixel(990, 450), 0x000000u);  // in the right bar

    // A press in the bars is no press on the game.
    EXPECT_FALSE(platform->WindowToScreen({10, 450}, screen));
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 450);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(engine->GetInput().GetMouseButton(0));
}

TEST_F(PlatformTest, TheBackgroundPausesTheFramesAndTheTimeAwayNeverCounts) {
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    const std::size_t ran = deltas.size();
    const int frames = engine->GetTime().frameCount();
    Push(SDL_APP_DIDENTERBACKGROUND);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(platform->paused());
    SDL_Delay(30);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(deltas.size(), ran);  // no frame while away
    EXPECT_EQ(engine->GetTime().frameCount(), frames);
    Push(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(platform->paused());
    ASSERT_EQ(deltas.size(), ran + 1);
    EXPECT_EQ(deltas.back(), 0.0);  // the 30 ms away are not game time

    // Closing the window ends the run.
    Push(SDL_QUIT);
    EXPECT_FALSE(Frame());
}

// One gesture is a touch or the mouse, never both; a browser tells the
// backend itself when its tab hides and when its page resizes the canvas.
TEST_F(PlatformTest, ATouchAndTheMouseNeverShareAGestureAndTheHostCanPauseAndResize) {
    auto pushFinger = [this](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = SDL_GetWindowID(window);
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 0;  // browsers number their first touch 0, as the mouse used to be
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    auto pushMotion = [this](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    };
    InputState& input = engine->GetInput();
    pushFinger(SDL_FINGERDOWN, 0.5f, 0.5f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(input.screenPosition(), (Vec2{270, 480}));
    pushMotion(10, 10);  // the mouse wanders during the touch: nothing moves
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushButton(SDL_MOUSEBUTTONUP, 10, 10);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(input.screenPosition(), (Vec2{270, 480}));
    EXPECT_TRUE(input.GetMouseButton(0));  // the touch still holds
    pushFinger(SDL_FINGERUP, 0.5f, 0.5f);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(input.GetMouseButton(0));
    // And the other way round: a touch cannot join a mouse press.
    PushButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    ASSERT_TRUE(Frame());
    pushFinger(SDL_FINGERDOWN, 0.9f, 0.9f);
    pushFinger(SDL_FINGERUP, 0.9f, 0.9f);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(input.screenPosition(), (Vec2{100, 200}));
    EXPECT_TRUE(input.GetMouseButton(0));
    PushButton(SDL_MOUSEBUTTONUP, 100, 200);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(input.GetMouseButton(0));

    // The host's background: no frames, and what changed is saved at once.
    PlayerPrefs::SetInt("Level", 7);
    platform->SetBackground(*engine, true);
    EXPECT_TRUE(platform->paused());
    EXPECT_FALSE(engine->Settings().dirty());
    const std::size_t ran = deltas.size();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(deltas.size(), ran);
    platform->SetBackground(*engine, false);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(deltas.size(), ran + 1);
    EXPECT_EQ(deltas.back(), 0.0);

    // The page's new canvas size becomes the game's whole screen, with its proportions.
    platform->ResizeWindow(*engine, 400, 900);
    EXPECT_EQ(engine->screenWidth(), 400);
    EXPECT_EQ(engine->screenHeight(), 900);
    Vec2 screen;
    EXPECT_TRUE(platform->WindowToScreen({1, 1}, screen));
}
