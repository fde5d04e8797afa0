#include "platform/ui/UIText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>

#include "platform/core/Debug.h"
#include "platform/core/Resources.h"

namespace engine {

namespace {

struct FontKey {
    std::string file;
    int size;
    bool operator<(const FontKey& o) const { return std::tie(file, size) < std::tie(o.file, o.size); }
};

struct Cache {
    std::map<FontKey, TTF_Font*> fonts;
    // Rendered lines per renderer; a small LRU keeps memory bounded.
    struct Entry {
        std::string key;
        TextureRef texture;
        void* renderer;
    };
    std::list<Entry> lines;
    std::map<std::string, std::list<Entry>::iterator, std::less<>> index;
    bool reportedFont = false;
    ~Cache() { Clear(); }
    void Clear() {
        lines.clear();
        index.clear();
        for (auto& [k, f] : fonts) TTF_CloseFont(f);
        fonts.clear();
    }
};

Cache& TheCache() {
    static Cache c;
    return c;
}

constexpr std::size_t kMaxLines = 256;

std::string ResolveFont(std::string_view fontPath) {
    if (fontPath.empty()) return UIText::DefaultFontFile();
    if (Engine* e = Engine::Current()) {
        auto f = e->GetResources().FileFor(fontPath, "");
        if (!f.empty() && std::filesystem::exists(f)) return f.string();
    }
    return UIText::DefaultFontFile();
}

TTF_Font* GetFont(const std::string& file, int size) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    Cache& c = TheCache();
    FontKey k{file, size};
    if (auto it = c.fonts.find(k); it != c.fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
        if (!c.reportedFont) {
            c.reportedFont = true;
            Debug::Log("ui: cannot open the font " + file + ": " + TTF_GetError());
        }
        return nullptr;
    }
    c.fonts.emplace(k, f);
    return f;
}

}  // namespace

std::string UIText::DefaultFontFile() {
    if (const char* env = std::getenv("CUPID_FONT"); env && *env) return env;
    static const char* candidates[] = {
        "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    };
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return candidates[0];
}

void UIText::ClearCache() { TheCache().Clear(); }

Vec2 UIText::Measure(std::string_view text, std::string_view fontPath, int pixelSize, bool bold) {
    TTF_Font* f = GetFont(ResolveFont(fontPath), pixelSize);
    if (!f) return {};
    TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    int w = 0, h = 0;
    TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

UIText::Line UIText::Render(RenderModule& module, std::string_view text, std::string_view fontPath, int pixelSize,
                            bool bold, Color color, int outlinePx, Color outlineColor) {
    Line line;
    if (text.empty() || pixelSize <= 0 || !module.nativeRenderer()) return line;
    pixelSize = std::min(pixelSize, 512);
    const std::string file = ResolveFont(fontPath);
    auto q = [](float v) { return std::to_string(static_cast<int>(std::lround(Clamp01(v) * 255))); };
    std::string key = std::string(text) + '\x1f' + file + '\x1f' + std::to_string(pixelSize) + (bold ? "b" : "") +
                      q(color.r) + "," + q(color.g) + "," + q(color.b) + "," + q(color.a) + "/" +
                      std::to_string(outlinePx) + q(outlineColor.r) + q(outlineColor.g) + q(outlineColor.b) +
                      q(outlineColor.a);
    Cache& c = TheCache();
    if (auto it = c.index.find(key); it != c.index.end() && it->second->renderer == module.nativeRenderer()) {
        c.lines.splice(c.lines.begin(), c.lines, it->second);
        line.texture = it->second->texture;
        return line;
    }
    TTF_Font* f = GetFont(file, pixelSize);
    if (!f) return line;
    TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    auto sdl = [](Color k) {
        auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
        return SDL_Color{ch(k.r), ch(k.g), ch(k.b), ch(k.a)};
    };
    const std::string s(text);
    TTF_SetFontOutline(f, 0);
    SDL_Surface* fill = TTF_RenderUTF8_Blended(f, s.c_str(), sdl(color));
    if (!fill) return line;
    SDL_Surface* out = fill;
    if (outlinePx > 0) {
        TTF_SetFontOutline(f, outlinePx);
        SDL_Surface* ring = TTF_RenderUTF8_Blended(f, s.c_str(), sdl(outlineColor));
        TTF_SetFontOutline(f, 0);
        if (ring) {
            SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{outlinePx, outlinePx, fill->w, fill->h};
            SDL_BlitSurface(fill, nullptr, ring, &dst);
            SDL_FreeSurface(fill);
            out = ring;
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(static_cast<SDL_Renderer*>(module.nativeRenderer()), out);
    const int w = out->w, h = out->h;
    SDL_FreeSurface(out);
    if (!t) return line;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    line.texture = std::make_shared<Texture>(t, w, h);
    if (auto it = c.index.find(key); it != c.index.end()) {
        c.lines.erase(it->second);
        c.index.erase(it);
    }
    c.lines.push_front({key, line.texture, module.nativeRenderer()});
    c.index[key] = c.lines.begin();
    while (c.lines.size() > kMaxLines) {
        c.index.erase(c.lines.back().key);
        c.lines.pop_back();
    }
    return line;
}

}  // namespace engine
