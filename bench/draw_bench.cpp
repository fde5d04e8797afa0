// Drawing, each case beside a bare SDL program doing the same work:
//
//   - 1,000 stuck arrows (rotated sprites of one picture) against 1,000
//     copies of the same texture (SDL_RenderCopyExF with the same rectangles
//     and angles, and plain SDL_RenderCopyF);
//   - a pop-in: a window-sized picture scaled from nothing to 110 % and back
//     over 30 drawn frames, against a bare program that rasterises it once
//     and draws it scaled;
//   - heap allocations (operator new) in a drawn frame of play on level 5
//     while aiming, with the HUD and the trajectory dots on screen.
//
// On a display (DISPLAY set) it draws with the window's accelerated renderer
// and reads one pixel back after each frame, so the GPU's work is counted;
// otherwise with SDL's software renderer into a surface, as headless runs do.
// Times are the best of several rounds (the machine may be shared).
//   draw_bench [--size WxH] [--effect NAME]   (NAME: only that effect's figures; outline-all:
//                                              the outline of every object, its worst case)

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "data/LocalData.h"
#include "effects/EffectComponents.h"
#include "effects/RenderImage.h"
#include "game/GameBoot.h"
#include "platform/Finger.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuPasses.h"
#include "platform/render/RenderModule.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/GRoot.h"

namespace {
std::atomic<long long> gAllocations{0};
void* CountedAlloc(std::size_t n) {
    ++gAllocations;
    return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

int gWidth = 540, gHeight = 960;
std::string gOnlyEffect;  // --effect NAME: only that effect's figures

// The renderer both sides draw with.
struct Target {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string name;
    Target() {
        const char* display = std::getenv("DISPLAY");
        if (display && *display && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 &&
            std::strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0) {
            window = SDL_CreateWindow("draw bench", 0, 0, gWidth, gHeight, 0);
            if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        }
        SDL_RendererInfo info{};
        if (renderer) SDL_GetRendererInfo(renderer, &info);
        name = renderer ? info.name : "software (headless)";
    }
    ~Target() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

Target& TheTarget() {
    static Target t;
    return t;
}

// Waits for the renderer to finish the frame (a one-pixel read-back), then presents.
void Finish(SDL_Renderer* r) {
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    if (TheTarget().renderer) SDL_RenderPresent(r);
}

/// Best time in ms of one call of `fn`, over `rounds` rounds of `reps` calls.
double BestMs(const std::function<void()>& fn, int reps = 20, int rounds = 5) {
    fn();  // warm up
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) fn();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / reps);
    }
    return best;
}

struct Scene {
    std::filesystem::path save;
    std::unique_ptr<Engine> engine;
    RenderModule* module = nullptr;
    SDL_Renderer* sdl = nullptr;
    explicit Scene(const char* name) {
        save = std::filesystem::temp_directory_path() / (std::string("cupid-draw-bench-") + name);
        std::filesystem::create_directories(save);
        EngineConfig c;
        c.saveDir = save;
        c.echoLog = false;
        c.fixedClock = true;
        c.screenWidth = gWidth;
        c.screenHeight = gHeight;
        BootOptions boot;
        boot.openAudio = false;
        boot.windowRenderer = TheTarget().renderer;
        engine = BootGame(c, boot);
        module = &RenderModule::Of(*engine);
        sdl = static_cast<SDL_Renderer*>(module->nativeRenderer());
    }
    ~Scene() {
        engine.reset();
        std::filesystem::remove_all(save);
    }
    Camera* AddCamera() {
        GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        auto* camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 9.6f;
        return camera;
    }
    void Draw() {
        module->DrawFrame();
        Finish(sdl);
    }
};

SDL_Texture* Rasterise(SDL_Renderer* r, const char* path, int w, int h) {
    const std::string file = std::string(CUPID_ASSETS_DIR) + "/" + path;
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

void Ratio(const char* what, double game, double bare, const char* bareName) {
    std::printf("%-44s game %8.3f ms   %-26s %8.3f ms   ratio %5.2f\n", what, game, bareName, bare,
                bare > 0 ? game / bare : 0.0);
}

// ---- 1,000 stuck arrows ------------------------------------------------------------------------

void StuckArrows() {
    Scene scene("arrows");
    Camera* camera = scene.AddCamera();
    camera->clearFlags = CameraClearFlags::SolidColor;
    struct Arrow {
        float x, y, angle;
    };
    std::vector<Arrow> arrows;
    unsigned seed = 12345;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const float aspect = static_cast<float>(gWidth) / static_cast<float>(gHeight);
    for (int i = 0; i < 1000; ++i)
        arrows.push_back({(rnd() - 0.5f) * 19.2f * aspect * 0.9f, (rnd() - 0.5f) * 17.0f, rnd() * 360.0f});
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = scene.engine->GetWorld().CreateGameObject("arrow");
        o->transform().SetPosition({arrows[i].x, arrows[i].y, 0});
        o->transform().SetLocalEulerAngles({0, 0, arrows[i].angle});
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = "Sprites/props/arrow.svg";
        s->size = {0.9f, 0.17f};
        s->pivot = {0.3f, 0.5f};
        s->sortingOrder = 40;
    }
    scene.Draw();
    const long long batches0 = scene.module->batchesDrawn();
    const double game = BestMs([&] { scene.Draw(); });
    const long long batches = (scene.module->batchesDrawn() - batches0) / (1 + 5 * 20);

    // The bare program: the same picture at the same pixel size, the same rectangles and angles.
    const float ppu = static_cast<float>(gHeight) / 19.2f;
    const int pw = static_cast<int>(std::ceil(0.9f * ppu)), ph = static_cast<int>(std::ceil(0.17f * ppu));
    SDL_Renderer* r = scene.sdl;
    SDL_Texture* tex = Rasterise(r, "Sprites/props/arrow.svg", pw, ph);
    std::vector<SDL_FRect> rects;
    for (const Arrow& a : arrows) {
        const float cx = static_cast<float>(gWidth) * 0.5f + a.x * ppu,
                    cy = static_cast<float>(gHeight) * 0.5f - a.y * ppu;
        rects.push_back({cx - 0.3f * pw, cy - 0.5f * ph, static_cast<float>(pw), static_cast<float>(ph)});
    }
    const SDL_FPoint pivot{0.3f * pw, 0.5f * ph};
    auto clear = [&] {
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawColor(r, 49, 77, 121, 255);
        SDL_RenderClear(r);
    };
    const double copyEx = BestMs([&] {
        clear();
        for (std::size_t i = 0; i < rects.size(); ++i)
            SDL_RenderCopyExF(r, tex, nullptr, &rects[i], -arrows[i].angle, &pivot, SDL_FLIP_NONE);
        Finish(r);
    });
    const double plain = BestMs([&] {
        clear();
        for (const SDL_FRect& rect : rects) SDL_RenderCopyF(r, tex, nullptr, &rect);
        Finish(r);
    });
    SDL_DestroyTexture(tex);
    std::printf("1,000 stuck arrows: %lld batches a frame\n", batches);
    Ratio("1,000 stuck arrows, rotated", game, copyEx, "bare SDL_RenderCopyExF");
    Ratio("1,000 stuck arrows", game, plain, "bare plain SDL_RenderCopyF");
}

// ---- a pop-in ------------------------------------------------------------------------------------

void PopIn() {
    const char* path = "Sprites/ui-game/panel_win.svg";
    const float worldW = 8.6f * static_cast<float>(gWidth) / 1080.0f * 1920.0f / static_cast<float>(gHeight),
                worldH = worldW * 1120.0f / 860.0f;
    auto scaleAt = [](int f) {
        const float t = static_cast<float>(f) / 20.0f;
        return f < 20 ? 1.1f * t * t * (3 - 2 * t) : 1.1f - 0.1f * static_cast<float>(f - 20) / 10.0f;
    };
    // The game: a fresh engine each round, so every round starts with nothing rasterised.
    double game = 1e30, gameWorst = 0;
    for (int round = 0; round < 3; ++round) {
        Scene scene("popin");
        scene.AddCamera();
        GameObject* o = scene.engine->GetWorld().CreateGameObject("panel");
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = path;
        s->size = {worldW, worldH};
        double total = 0, worst = 0;
        for (int f = 1; f <= 30; ++f) {
            const float k = scaleAt(f);
            o->transform().SetLocalScale({k, k, 1});
            const auto t0 = Clock::now();
            scene.Draw();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            worst = std::max(worst, ms);
        }
        if (total < game) {
            game = total;
            gameWorst = worst;
        }
    }
    // The bare program: one raster at the largest size, drawn scaled.
    Scene scene("popin-bare");
    SDL_Renderer* r = scene.sdl;
    const float ppu = static_cast<float>(gHeight) / 19.2f;
    double bare = 1e30, bareWorst = 0;
    for (int round = 0; round < 3; ++round) {
        double total = 0, worst = 0;
        const auto t0 = Clock::now();
        SDL_Texture* tex = Rasterise(r, path, static_cast<int>(std::ceil(worldW * ppu * 1.1f)),
                                     static_cast<int>(std::ceil(worldH * ppu * 1.1f)));
        for (int f = 1; f <= 30; ++f) {
            const auto f0 = f == 1 ? t0 : Clock::now();
            const float k = scaleAt(f);
            const float w = worldW * ppu * k, h = worldH * ppu * k;
            SDL_FRect dst{(static_cast<float>(gWidth) - w) * 0.5f, (static_cast<float>(gHeight) - h) * 0.5f, w, h};
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            SDL_RenderCopyF(r, tex, nullptr, &dst);
            Finish(r);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
            total += ms;
            worst = std::max(worst, ms);
        }
        SDL_DestroyTexture(tex);
        if (total < bare) {
            bare = total;
            bareWorst = worst;
        }
    }
    Ratio("pop-in of a panel, 30 frames in all", game, bare, "bare: one raster, scaled");
    Ratio("pop-in of a panel, worst frame", gameWorst, bareWorst, "bare: one raster, scaled");
}

// ---- allocations in a drawn frame ------------------------------------------------------------------

void DrawnFrameAllocations() {
    Scene scene("allocs");
    Engine& e = *scene.engine;
    Finger finger(e, [&] {
        e.Frame();
        return true;
    });
    LocalData::Instance().SetLevel(5);
    e.Scenes().LoadSceneNow("Loading");
    for (int n = 0; n < 600 && !GRoot::Of(e).FindOnScreen("MainUI/bg"); ++n) e.Frame();
    finger.TapUi("MainUI/bg");
    for (int i = 0; i < 90; ++i) e.Frame();
    const float sx = static_cast<float>(gWidth) / 1080.0f, sy = static_cast<float>(gHeight) / 1920.0f;
    finger.Down({300.0f * sx, 1300.0f * sy});
    auto aim = [&](int i) {
        finger.Move({(500.0f + static_cast<float>(i % 40) * 4.0f) * sx, 1250.0f * sy});
        e.Frame();
    };
    for (int i = 0; i < 120; ++i) {
        aim(i);
        scene.module->DrawFrame();  // every size and line the frames need is made
    }
    long long allocs = 0;
    const int frames = 200;
    for (int i = 0; i < frames; ++i) {
        aim(i);
        const long long before = gAllocations.load();
        scene.module->DrawFrame();
        allocs += gAllocations.load() - before;
    }
    finger.Up();
    std::printf("heap allocations per drawn frame of play (level 5, aiming): %.2f\n",
                static_cast<double>(allocs) / frames);
}

// ---- screen effects --------------------------------------------------------------------------------

void Effects() {
    // Level 1 on screen, then each effect on the main camera in turn.
    Scene scene("effects");
    Engine& e = *scene.engine;
    Finger finger(e, [&] {
        e.Frame();
        return true;
    });
    LocalData::Instance().SetLevel(1);
    e.Scenes().LoadSceneNow("Loading");
    for (int n = 0; n < 600 && !GRoot::Of(e).FindOnScreen("MainUI/bg"); ++n) e.Frame();
    finger.TapUi("MainUI/bg");
    for (int i = 0; i < 90; ++i) e.Frame();
    Camera* cam = Camera::main();
    if (!cam) return;
    const double plain = BestMs([&] { scene.Draw(); }, 5, 3);
    std::printf("a drawn frame of level 1 without effects: %.2f ms\n", plain);
    // "outline-all": the outline of every object on screen, its worst case (the outline works
    // only around what it outlines, the two lovers on level 1).
    std::vector<std::string> names = ScreenEffectNames();
    names.push_back("outline-all");
    for (const std::string& name : names) {
        if (!gOnlyEffect.empty() && name != gOnlyEffect) continue;
        Scene fresh(("effects-" + name).c_str());
        Engine& f = *fresh.engine;
        Finger finger2(f, [&] {
            f.Frame();
            return true;
        });
        LocalData::Instance().SetLevel(1);
        f.Scenes().LoadSceneNow("Loading");
        for (int n = 0; n < 600 && !GRoot::Of(f).FindOnScreen("MainUI/bg"); ++n) f.Frame();
        finger2.TapUi("MainUI/bg");
        for (int i = 0; i < 90; ++i) f.Frame();
        std::string error;
        const bool all = name == "outline-all";
        if (!Camera::main() || !AddScreenEffect(Camera::main()->gameObject(), all ? "outline" : name, error)) continue;
        if (all)
            if (auto* outline = Camera::main()->GetComponent<RenderImage>())
                outline->shader0 = Shader::Find("Effects/SilhouetteMask");
        f.Frame();
        // The CPU passes (headless screenshots use them), then where the renderer has them the
        // blend-mode passes on render targets and the shader passes on SDL's GL context.
        enum Form { kCpu, kBlending, kShaders };
        const char* const forms[] = {"CPU     ", "blending", "shaders "};
        for (Form form : {kCpu, kBlending, kShaders}) {
            fresh.module->SetGpuEffects(form != kCpu);
            GpuPasses* gpu = form == kCpu ? nullptr : fresh.module->gpuPasses();
            if (form != kCpu && !gpu) {
                std::printf("effect %-8s on the GPU: not on this renderer\n", name.c_str());
                break;
            }
            if (gpu) gpu->SetShaders(form == kShaders);
            if (form == kShaders && !gpu->shaders()) {
                std::printf("effect %-8s shaders: none on this renderer\n", name.c_str());
                continue;
            }
            // The camera runs its effects on the GPU when every one has a form there.
            std::vector<ImageEffect*> effects;
            Camera::main()->CollectEffects(effects);
            if (gpu &&
                !std::all_of(effects.begin(), effects.end(), [&](ImageEffect* e) { return e->HasGpuForm(*gpu); })) {
                std::printf("effect %-8s %s: no such GPU form, runs on the CPU\n", name.c_str(), forms[form]);
                continue;
            }
            const double ms = BestMs([&] { fresh.Draw(); }, 3, 3);
            const long long a0 = gAllocations.load();
            fresh.Draw();
            const long long allocs = gAllocations.load() - a0;
            std::printf("effect %-8s %s %8.2f ms a frame (+%.2f ms, %.2fx the plain frame), %lld allocations\n",
                        name.c_str(), forms[form], ms, ms - plain, ms / plain, allocs);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[i + 1], "%dx%d", &gWidth, &gHeight);
        else if (!std::strcmp(argv[i], "--effect"))
            gOnlyEffect = argv[i + 1];
    std::printf("draw_bench at %dx%d with %s\n", gWidth, gHeight, TheTarget().name.c_str());
    if (gOnlyEffect.empty()) {
        StuckArrows();
        PopIn();
        DrawnFrameAllocations();
    }
    Effects();
    return 0;
}
