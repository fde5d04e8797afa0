// The difficulty curve: for each level, the pass rate of single shots, of
// random two-shot and of random three-shot sequences, and of careful play
// (the beam's random last shots after the best first ones; the grid again on
// a level of one shot), as grouped bars.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Check.h"
#include "platform/ui/UIText.h"

namespace levelcheck {

namespace {

struct Canvas {
    SDL_Surface* s = nullptr;
    TTF_Font* font = nullptr;
    TTF_Font* small = nullptr;

    void Fill(int x, int y, int w, int h, Uint32 rgb) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
    }
    /// Text with its anchor: align 0 left, 1 centre, 2 right of x.
    void Text(TTF_Font* f, const std::string& text, int x, int y, Uint32 rgb, int align = 0) {
        if (!f || text.empty()) return;
        SDL_Color c{static_cast<Uint8>((rgb >> 16) & 255), static_cast<Uint8>((rgb >> 8) & 255),
                    static_cast<Uint8>(rgb & 255), 255};
        SDL_Surface* t = TTF_RenderUTF8_Blended(f, text.c_str(), c);
        if (!t) return;
        SDL_Rect r{x - (align == 1 ? t->w / 2 : align == 2 ? t->w : 0), y, t->w, t->h};
        SDL_BlitSurface(t, nullptr, s, &r);
        SDL_FreeSurface(t);
    }
};

// The rates span orders of magnitude (a first level passes by chance, a late
// one almost never), so the axis is logarithmic: 0.01 % to 100 %.
constexpr double kFloorPercent = 0.01;
constexpr int kDecades = 4;

/// Height of a bar for `percent` as a fraction of the plot (0 for 0).
double LogHeight(double percent) {
    if (percent <= 0) return 0;
    return std::clamp(std::log10(percent / kFloorPercent) / kDecades, 0.02, 1.0);
}

}  // namespace

bool WriteChart(const CheckReport& report, const std::filesystem::path& file, std::string& error) {
    const int W = 1600, H = 900;
    const int left = 110, right = 40, top = 120, bottom = 110;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }
    Canvas c;
    c.s = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    if (!c.s) {
        error = std::string("cannot make the chart image: ") + SDL_GetError();
        return false;
    }
    const std::string fontFile = engine::UIText::DefaultFontFile();
    c.font = TTF_OpenFont(fontFile.c_str(), 30);
    c.small = TTF_OpenFont(fontFile.c_str(), 20);

    c.Fill(0, 0, W, H, 0xFFF8F4);
    const auto& levels = report.levels;
    const int plotW = W - left - right, plotH = H - top - bottom;
    const int n = std::max<int>(1, static_cast<int>(levels.size()));
    const double slot = static_cast<double>(plotW) / n;

    // The second world's levels on a shaded ground, as in the game.
    for (int i = 0; i < n && i < static_cast<int>(levels.size()); ++i)
        if (levels[static_cast<std::size_t>(i)].background == "bg2")
            c.Fill(left + static_cast<int>(i * slot), top, static_cast<int>(std::ceil(slot)), plotH, 0xEEF0FA);
    // Grid and axis labels, one line a decade.
    for (int g = 0; g <= kDecades; ++g) {
        const int y = top + plotH - plotH * g / kDecades;
        c.Fill(left, y, plotW, g == 0 ? 3 : 1, g == 0 ? 0x555555 : 0xDDD5D0);
        char label[32];
        std::snprintf(label, sizeof label, "%g%%", kFloorPercent * std::pow(10.0, g));
        c.Text(c.small, label, left - 12, y - 12, 0x555555, 2);
    }
    constexpr int kBars = 4;
    const Uint32 colours[kBars] = {0xF06292, 0x7E57C2, 0x26A69A, 0xFFA726};
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const LevelReport& l = levels[static_cast<std::size_t>(i)];
        const double rates[kBars] = {l.single.rate(), l.two.rate(), l.three.rate(), l.CarefulRate()};
        const double bw = slot * 0.8 / kBars;
        for (int k = 0; k < kBars; ++k) {
            const int h = static_cast<int>(std::lround(plotH * LogHeight(rates[k] * 100.0)));
            const int x = left + static_cast<int>(i * slot + slot * 0.1 + k * bw);
            if (h > 0)
                c.Fill(x, top + plotH - h, std::max(1, static_cast<int>(bw) - 1), h, colours[k]);
            else  // never passed: a small ring on the axis
                c.Text(c.small, "o", x + static_cast<int>(bw / 2), top + plotH - 26, colours[k], 1);
        }
        const Uint32 labelColour = l.ok() ? 0x333333 : 0xD32F2F;
        c.Text(c.small, std::to_string(l.number), left + static_cast<int>(i * slot + slot / 2), top + plotH + 10,
               labelColour, 1);
        if (l.fewest > 0)
            c.Text(c.small, std::to_string(l.fewest), left + static_cast<int>(i * slot + slot / 2), top + plotH + 38,
                   0x888888, 1);
    }
    c.Text(c.font, "Cupid: how often random play passes each level", left, 24, 0x333333);
    c.Text(c.small,
           "level (red: fails the check) / fewest shots found;  o: never passed;  shaded: the second world (bg2);  "
           "log scale",
           left, H - 44, 0x666666);
    const char* names[kBars] = {"single shots (grid)", "two random shots", "three random shots",
                                "careful: good first shots, then random"};
    int lx = left;
    for (int k = 0; k < kBars; ++k) {
        c.Fill(lx, 76, 22, 22, colours[k]);
        c.Text(c.small, names[k], lx + 30, 74, 0x333333);
        lx += k == 2 ? 300 : 270;
    }

    std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    const bool ok = IMG_SavePNG(c.s, file.string().c_str()) == 0;
    if (!ok) error = "cannot write " + file.string() + ": " + IMG_GetError();
    if (c.font) TTF_CloseFont(c.font);
    if (c.small) TTF_CloseFont(c.small);
    SDL_FreeSurface(c.s);
    return ok;
}

}  // namespace levelcheck
