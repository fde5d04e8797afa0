// The media files the game reads, through its own loaders: the first byte
// chooses what the rest is taken for.
//   0  a picture, through the texture cache: its natural size, drawn at a
//      size (the next two bytes, 1..256 pixels a side) and at its own size
//   1  a sound: the game's WAV reader, then SDL_mixer decoding it as a played
//      clip is decoded (or streamed)
//   2  a font: opened and a line of text rendered with it
// The engine, with a sound device on SDL's dummy driver, is made again every
// few hundred inputs so its caches (a path is loaded once) stay small.
//
// CUPID_FUZZ_WRITE_SEEDS=DIR writes seed inputs (a PNG, SVGs, WAVs, the start
// of the UI font) into DIR and exits: scripts/fuzz makes them so no binary
// file needs to be kept in the tree.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Boot.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/RenderModule.h"
#include "platform/render/detail/PngWriter.h"
#include "platform/ui/UIText.h"

namespace {

constexpr int kInputsPerEngine = 256;

void Put(std::string& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Wav(int channels, int bits, int frames, std::uint32_t claimExtra) {
    const int block = channels * bits / 8;
    std::string data;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const double v = 0.3 * std::sin(f * 0.0627);
            if (bits == 8)
                Put(data, static_cast<std::uint32_t>(128 + std::lround(v * 127)), 1);
            else
                Put(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 32767))), 2);
        }
    std::string b = "RIFF";
    Put(b, static_cast<std::uint32_t>(36 + data.size()), 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, static_cast<std::uint32_t>(channels), 2);
    Put(b, 22050, 4);
    Put(b, static_cast<std::uint32_t>(22050 * block), 4);
    Put(b, static_cast<std::uint32_t>(block), 2);
    Put(b, static_cast<std::uint32_t>(bits), 2);
    b += "data";
    Put(b, static_cast<std::uint32_t>(data.size()) + claimExtra, 4);
    return b + data;
}

void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    auto seed = [&](const char* name, char kind, const std::string& body) {
        std::ofstream(dir / name, std::ios::binary) << kind << body;
    };
    std::vector<unsigned char> rgba(12 * 8 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 37);
    std::vector<unsigned char> png;
    std::string error;
    if (engine::detail::EncodePng(rgba.data(), 12, 8, png, error))
        seed("picture-png", 0, std::string("\x20\x10", 2) + std::string(png.begin(), png.end()));
    seed("picture-svg", 0,
         "\x40\x40"
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="32" viewBox="0 0 48 32">)"
         R"(<circle cx="16" cy="16" r="12" fill="#f06"/><path d="M24 4 L44 28 L24 28 Z" stroke="#000"/></svg>)");
    seed("picture-svg-mm", 0,
         "\x10\x10"
         R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="2in">)"
         R"(<rect width="5" height="5" fill="red"/></svg>)");
    seed("sound-mono16", 1, Wav(1, 16, 400, 0));
    seed("sound-stereo8-cut", 1, Wav(2, 8, 300, 0x7FFFFFF0u));
    // The start of the UI font: its tables, cut short.
    std::ifstream font(engine::UIText::DefaultFontFile(), std::ios::binary);
    std::string head(16384, '\0');
    font.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(font.gcount()));
    if (!head.empty()) seed("font-head", 2, head);
}

std::unique_ptr<engine::Engine> MediaGame(const std::filesystem::path& save, const std::filesystem::path& assets) {
    engine::EngineConfig c;
    c.saveDir = save;
    c.assetsDir = assets;
    c.fixedClock = true;
    c.echoLog = false;
    c.screenWidth = 270;
    c.screenHeight = 480;
    engine::BootOptions o;
    o.openAudio = true;  // SDL's dummy driver: SDL_mixer decodes what is played
    return engine::Boot(std::move(c), o);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("CUPID_FUZZ_WRITE_SEEDS"); dir && *dir) {
        WriteSeeds(dir);
        std::exit(0);
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path save = fuzz::ScratchDir("media");
    static const std::filesystem::path assets = fuzz::ScratchDir("media-assets");
    // Never destroyed at exit: the text renderer's cache (a static) may be gone by then.
    static engine::Engine* game = nullptr;
    static long long inputs = 0;
    if (size < 1) return 0;
    if (!game || inputs % kInputsPerEngine == 0) {
        delete game;
        engine::UIText::ClearCache();
        fuzz::Empty(assets);
        game = MediaGame(save, assets).release();
    }
    const std::string name = "f" + std::to_string(inputs++);
    const std::uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        int w = 64, h = 64;
        if (size >= 2) {
            w = 1 + data[0];
            h = 1 + data[1];
            data += 2;
            size -= 2;
        }
        // By content, whatever the name: one file under a PNG name, one under an SVG name.
        engine::RenderModule& render = engine::RenderModule::Of(*game);
        const std::string sized = "Sprites/" + name + ".png", own = "Sprites/" + name + "-own.svg";
        fuzz::WriteFile(assets / sized, data, size);
        fuzz::WriteFile(assets / own, data, size);
        const engine::Vec2 natural = render.NaturalSize(sized);
        FUZZ_CHECK(std::isfinite(natural.x) && std::isfinite(natural.y), "a natural size is a number");
        // A screen's worth (270 x 480 here), and never less than 2048 x 2048 for a picture at its own size.
        constexpr long long kBound = 2048LL * 2048LL;
        if (engine::TextureRef t = render.LoadTexture(sized, w, h))
            FUZZ_CHECK(t->width() > 0 && t->height() > 0 && static_cast<long long>(t->width()) * t->height() <= kBound,
                       "a raster is within its bound");
        if (engine::TextureRef t = render.LoadTexture(own, 0, 0))
            FUZZ_CHECK(static_cast<long long>(t->width()) * t->height() <= kBound,
                       "a picture at its own size is within its bound");
        std::filesystem::remove(assets / sized);
        std::filesystem::remove(assets / own);
    } else if (kind == 1) {
        fuzz::WriteFile(assets / "Audios" / (name + ".wav"), data, size);
        if (auto clip = engine::AudioClip::Load("Audios/" + name)) {
            FUZZ_CHECK(clip->lengthAsDouble() >= 0 && std::isfinite(clip->lengthAsDouble()), "a length in seconds");
            engine::GameObject* speaker = game->GetWorld().CreateGameObject("Speaker");
            auto* source = speaker->AddComponent<engine::AudioSource>();
            source->SetClip(clip);
            source->Play();
            game->Frame();  // the voice starts at the end of the frame: decoded here
            engine::DestroyImmediate(speaker);
        }
        std::filesystem::remove(assets / "Audios" / (name + ".wav"));
    } else {
        fuzz::WriteFile(assets / "Fonts" / (name + ".ttf"), data, size);
        engine::RenderModule& render = engine::RenderModule::Of(*game);
        engine::UIText::Render(render, "Cupid \xE4\xB8\x98\xE6\xAF\x94\xE7\x89\xB9 0123", "Fonts/" + name + ".ttf", 18,
                               (size & 1) != 0, engine::Color{1, 1, 1, 1}, static_cast<int>(size % 3),
                               engine::Color{0, 0, 0, 1});
        engine::UIText::Measure("Wg", "Fonts/" + name + ".ttf", 30, false);
        std::filesystem::remove(assets / "Fonts" / (name + ".ttf"));
    }
    game->Log().Clear();
    return 0;
}
