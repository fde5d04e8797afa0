// Autoplay's screenshots: each level's is taken once the success window has
// settled (no star or baby still bouncing in), is written in the background
// with exactly the pixels on screen, and a folder that cannot be written is
// reported without stopping the run.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "TestEngine.h"
#include "app/Autoplay.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"

namespace {

class AutoplayShots : public testutil::EngineTest {
protected:
    AutoplayShots() {
        Restart([](engine::EngineConfig& c) {
            c.screenWidth = 270;
            c.screenHeight = 480;
        });
    }
    /// Autoplays the first level, with its screenshot going into `shots`.
    int PlayFirstLevel(const std::filesystem::path& shots) {
        if (!engine->Scenes().LoadSceneNow("Loading")) return -1;
        app::AutoplayOptions o;
        o.levels = 1;
        o.screenshotDir = shots.string();
        return app::RunAutoplay(
            *engine,
            [this] {
                engine->Frame();
                return true;
            },
            o, out, err);
    }
    std::ostringstream out, err;
};

// The pixels of a PNG file, rows top to bottom; empty when it does not decode.
engine::Image Decode(const std::filesystem::path& file) {
    engine::Image img;
    SDL_Surface* back = IMG_Load(file.c_str());
    if (!back) return img;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(back);
    if (!rgba) return img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * img.width * 4,
                    static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(img.width) * 4);
    SDL_FreeSurface(rgba);
    return img;
}

}  // namespace

TEST_F(AutoplayShots, TheSuccessWindowIsShotOnceItHasSettled) {
    const auto shots = save.path() / "shots";
    ASSERT_EQ(PlayFirstLevel(shots), 0) << err.str();
    EXPECT_NE(out.str().find("autoplay: level 1 passed"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");

    // Autoplay returns straight after the last level's shot: what is on screen
    // now is what was shot.
    engine::GRoot& root = engine::GRoot::Of(*engine);
    EXPECT_TRUE(app::WindowSettled(*engine, "WinUI"));
    // The panel and the first star (always earned) stand at full size; the
    // other stars are lit (full size) or empty slots (0.85), never on the way.
    for (const char* path : {"WinUI/AnimCom", "WinUI/AnimCom/n22", "WinUI/AnimCom/n24", "WinUI/AnimCom/n23"}) {
        engine::GObject* o = root.FindOnScreen(path);
        ASSERT_TRUE(o) << path;
        const bool mustBeFull = std::string(path) == "WinUI/AnimCom" || std::string(path) == "WinUI/AnimCom/n22";
        if (mustBeFull || o->scaleX() != 0.85f) { EXPECT_FLOAT_EQ(o->scaleX(), 1.0f) << path; }
    }
    engine::GObject* babies = root.FindOnScreen("WinUI/AnimCom/n6");
    ASSERT_TRUE(babies && babies->asCom());
    ASSERT_GT(babies->asCom()->numChildren(), 0);  // level 1 makes a baby
    for (const auto& item : babies->asCom()->children()) EXPECT_FLOAT_EQ(item->scaleX(), 1.0f);

    // Written in the background, with the very pixels of the screen.
    const engine::Image shot = Decode(shots / "level-1.png");
    const engine::Image screen = engine::RenderModule::Of(*engine).Capture();
    ASSERT_EQ(shot.width, 270);
    ASSERT_EQ(shot.height, 480);
    EXPECT_TRUE(shot.rgba == screen.rgba);
}

TEST_F(AutoplayShots, AFolderThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
    // A file where the folder should be.
    const auto blocked = save.path() / "blocked";
    std::ofstream(blocked) << "not a folder";
    EXPECT_EQ(PlayFirstLevel(blocked), 0);
    EXPECT_NE(out.str().find("autoplay: level 1 passed"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("autoplay: cannot write " + (blocked / "level-1.png").string()), std::string::npos)
        << err.str();
}
