#include "platform/ui/UIText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <tuple>

#include "platform/core/Debug.h"
#include "platform/core/Resources.h"

namespace engine {

namespace {

std::uint32_t Pack(Color c) {
    auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(Clamp01(v) * 255)); };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

// What a rendered line looks like, apart from its size: one raster per line
// at the largest pixel size asked for, drawn scaled for smaller ones, so a
// text in a scale tween is not rendered again every frame.
struct LineKeyView {
    std::string_view text, file;
    bool bold;
    std::uint32_t color;
    bool outlined;
    std::uint32_t outlineColor;
    auto Tie() const { return std::tie(text, file, bold, color, outlined, outlineColor); }
};
struct LineKey {
    std::string text, file;
    bool bold;
    std::uint32_t color;
    bool outlined;
    std::uint32_t outlineColor;
    LineKeyView View() const { return {text, file, bold, color, outlined, outlineColor}; }
};
struct LineLess {
    using is_transparent = void;
    static LineKeyView V(const LineKey& k) { return k.View(); }
    static LineKeyView V(const LineKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return V(a).Tie() < V(b).Tie();
    }
};

struct Cache {
    // Open fonts by file, then pixel size, with when each was last asked for. A line is
    // rendered once at its largest size, so only a few sizes are in use at a time; the
    // others are closed (each holds its face and a cache of rendered glyphs).
    struct OpenFont {
        TTF_Font* font;
        unsigned long long used;
    };
    std::map<std::string, std::map<int, OpenFont>, std::less<>> fonts;
    unsigned long long fontClock = 0;
    // Font asset paths resolved to files, so a frame never asks the file system.
    std::map<std::string, std::string, std::less<>> resolved;
    std::string defaultFont;
    // Rendered lines per renderer; a small LRU keeps memory bounded.
    struct Entry;
    using Index = std::map<LineKey, std::list<Entry>::iterator, LineLess>;
    struct Entry {
        Index::iterator key;
        TextureRef texture;
        void* renderer;
        int pixelSize;
        long long drawnIn;  // the frame it was last asked for in
    };
    std::list<Entry> lines;
    std::size_t bytes = 0;  // of the lines' textures
    Index index;
    bool reportedFont = false;
    ~Cache() { Clear(); }
    void Clear() {
        lines.clear();
        index.clear();
        bytes = 0;
        resolved.clear();
        defaultFont.clear();
        for (auto& [file, sizes] : fonts)
            for (auto& [size, f] : sizes) TTF_CloseFont(f.font);
        fonts.clear();
    }
};

Cache& TheCache() {
    static Cache c;
    return c;
}

constexpr std::size_t kMaxLines = 256;

std::size_t BytesOf(const TextureRef& t) { return static_cast<std::size_t>(t->width()) * t->height() * 4; }
constexpr std::size_t kMaxOpenFonts = 6;

const std::string& DefaultFont() {
    Cache& c = TheCache();
    if (c.defaultFont.empty()) c.defaultFont = UIText::DefaultFontFile();
    return c.defaultFont;
}

const std::string& ResolveFont(std::string_view fontPath) {
    if (fontPath.empty()) return DefaultFont();
    Cache& c = TheCache();
    if (auto it = c.resolved.find(fontPath); it != c.resolved.end()) return it->second;
    std::string file = DefaultFont();
    if (Engine* e = Engine::Current()) {
        auto f = e->GetResources().FileFor(fontPath, "");
        // A regular file only: opening a FIFO would wait for a writer for ever.
        std::error_code ec;
        if (!f.empty() && std::filesystem::is_regular_file(f, ec)) file = f.string();
    }
    return c.resolved.emplace(std::string(fontPath), std::move(file)).first->second;
}

TTF_Font* GetFont(const std::string& file, int size) {
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    Cache& c = TheCache();
    auto byFile = c.fonts.find(file);
    if (byFile != c.fonts.end())
        if (auto it = byFile->second.find(size); it != byFile->second.end()) {
            it->second.used = ++c.fontClock;
            return it->second.font;
        }
    // Room for one more: the font asked for longest ago goes.
    std::size_t open = 0;
    for (const auto& [name, sizes] : c.fonts) open += sizes.size();
    while (open >= kMaxOpenFonts) {
        std::map<int, Cache::OpenFont>* oldestIn = nullptr;
        int oldestSize = 0;
        unsigned long long oldest = ~0ull;
        for (auto& [name, sizes] : c.fonts)
            for (auto& [px, f] : sizes)
                if (f.used < oldest) {
                    oldest = f.used;
                    oldestIn = &sizes;
                    oldestSize = px;
                }
        if (!oldestIn) break;
        TTF_CloseFont((*oldestIn)[oldestSize].font);
        oldestIn->erase(oldestSize);
        --open;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
        if (!c.reportedFont) {
            c.reportedFont = true;
            Debug::Log("ui: cannot open the font " + file + ": " + TTF_GetError());
        }
        return nullptr;
    }
    c.fonts[file][size] = {f, ++c.fontClock};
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
    const std::string& file = ResolveFont(fontPath);
    const LineKeyView key{text, file, bold, Pack(color), outlinePx > 0, Pack(outlineColor)};
    Cache& c = TheCache();
    auto found = c.index.find(key);
    if (found != c.index.end() && found->second->renderer == module.nativeRenderer() &&
        pixelSize <= found->second->pixelSize) {
        c.lines.splice(c.lines.begin(), c.lines, found->second);
        found->second->drawnIn = module.framesDrawn();
        line.texture = found->second->texture;
        line.scale = static_cast<float>(pixelSize) / static_cast<float>(found->second->pixelSize);
        return line;
    }
    // New, or needed larger than before: render at the larger size.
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
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    line.texture = std::make_shared<Texture>(t, w, h);
    if (found != c.index.end()) {
        c.bytes -= BytesOf(found->second->texture);
        c.lines.erase(found->second);
        c.index.erase(found);
    }
    auto slot =
        c.index
            .emplace(LineKey{std::string(text), file, bold, key.color, key.outlined, key.outlineColor}, c.lines.end())
            .first;
    const long long frame = module.framesDrawn();
    c.lines.push_front({slot, line.texture, module.nativeRenderer(), pixelSize, frame});
    slot->second = c.lines.begin();
    c.bytes += BytesOf(line.texture);
    // At most kMaxLines lines and half a screen's worth of pixels, the lines asked for longest
    // ago going first; what this frame draws stays whatever it takes.
    const std::size_t budget = static_cast<std::size_t>(module.width()) * module.height() * 2;
    while (c.lines.size() > kMaxLines || (c.bytes > budget && c.lines.back().drawnIn != frame)) {
        c.bytes -= BytesOf(c.lines.back().texture);
        c.index.erase(c.lines.back().key);
        c.lines.pop_back();
    }
    return line;
}

}  // namespace engine
