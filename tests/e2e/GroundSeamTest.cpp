// Plays a level on phones of several sizes and looks at the earth under the
// ground in a screenshot: its repeats must meet without a line of background
// (a one-pixel column or row that differs from both its neighbours) anywhere.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScriptTest.h"

namespace e2e {
namespace {

class GroundSeams : public ScriptTest {};

// Lines (columns when `columns`) inside the box whose pixels, on at least half of it, stand
// out from both neighbours while the neighbours agree with each other.
int SeamLines(const SDL_Surface* s, bool columns, int x0, int y0, int x1, int y1) {
    auto px = [&](int x, int y) { return static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * 4; };
    auto diff = [](const unsigned char* a, const unsigned char* b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    int lines = 0;
    const int from = columns ? x0 + 1 : y0 + 1, to = columns ? x1 - 1 : y1 - 1;
    for (int i = from; i < to; ++i) {
        int odd = 0, n = 0;
        for (int j = columns ? y0 : x0; j < (columns ? y1 : x1); ++j, ++n) {
            const unsigned char* a = columns ? px(i - 1, j) : px(j, i - 1);
            const unsigned char* b = columns ? px(i, j) : px(j, i);
            const unsigned char* c = columns ? px(i + 1, j) : px(j, i + 1);
            if (diff(a, c) < 12 && diff(a, b) > 40) ++odd;
        }
        if (odd * 2 > n) ++lines;
    }
    return lines;
}

}  // namespace

TEST_F(GroundSeams, TheEarthUnderTheGroundHasNoLinesOnAnyPhone) {
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{1080, 2400}, Case{1170, 2532}, Case{720, 1600}, Case{1080, 1920}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        std::filesystem::remove_all(dir.path() / "save");
        std::filesystem::create_directories(dir.path() / "save");
        // Level 21: a wide ground over earth three repeats deep.
        std::ofstream(dir.path() / "save" / "settings.json")
            << R"({"format":"cupid-settings/1","values":{"Level":21}})";
        const auto shot = dir.path() / "ground.png";
        const PlayRun r = Script("wait 30\ntap " + std::to_string(c.w / 2) + " " + std::to_string(c.h * 1000 / 2400) +
                                     "\nwait 100\nscreenshot " + shot.string() + "\nstate\n",
                                 "--size " + std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(r.states.empty());
        ASSERT_EQ(r.states.back()["level"]["number"], 21);
        SDL_Surface* png = IMG_Load(shot.c_str());
        ASSERT_TRUE(png) << IMG_GetError();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(png);
        ASSERT_TRUE(s);
        // The earth: from a little under the ground's top (at world y -5.4, the screen's middle
        // is y 0 and the world is 9.84 units wide) to the bottom of the screen.
        const double unit = c.w / 9.84;
        const int top = static_cast<int>(c.h / 2.0 + 5.4 * unit + 0.9 * unit);
        ASSERT_LT(top + 40, c.h);
        EXPECT_EQ(SeamLines(s, true, 0, top, c.w, c.h), 0);
        EXPECT_EQ(SeamLines(s, false, 0, top, c.w, c.h), 0);
        SDL_FreeSurface(s);
    }
}

}  // namespace e2e
