/*
 * Opens an SDL window with a renderer, feeds SDL's events to the engine's input and runs frames on
 * real time. OpenWindow fills an Impl step by step; Refit works out the game's rectangle, then and
 * after a size change, and WindowToScreen reads it to map pointer positions. Run loops over
 * RunOneFrame, which pumps the events before it measures the time and calls the step. The
 * minimised and background flags together make the paused state, and a change of it goes through
 * SetPaused.
 */
#include "platform/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace engine {

struct Platform::Impl {
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    int aspectW = 9, aspectH = 16;  // the proportions the window opened with
    Rect game;                      // the game's rectangle in output pixels
    float pixelsPerPointX = 1.0f, pixelsPerPointY = 1.0f;
    // Two separate reasons to pause: either one is enough, so clearing one while the other is set
    // does not resume the run.
    bool minimised = false;
    bool background = false;
    bool pressed = false;  // the left button went down inside the game
    Uint64 last = 0;       // performance counter of the previous frame; 0: none yet

    // Takes things down in the reverse order of opening. Each handle is checked because OpenWindow
    // can return early with just part of them made, and `video` stays false when the subsystem's
    // own init failed.
    ~Impl() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

Platform::Platform(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
Platform::~Platform() = default;

std::unique_ptr<Platform> Platform::OpenWindow(const WindowConfig& config, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() + ")";
        return nullptr;
    }
    impl->video = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::string(driver) == "offscreen";
    // The dummy driver is refused even with allowOffscreen, which lets in the offscreen driver
    // alone.
    if (!driver || std::string(driver) == "dummy" || (offscreen && !config.allowOffscreen)) {
        error = std::string("no display available (video driver \"") + (driver ? driver : "none") + "\")";
        return nullptr;
    }
    const int w = std::max(config.width, 1), h = std::max(config.height, 1);
    impl->aspectW = w;
    impl->aspectH = h;
#ifdef __EMSCRIPTEN__
    // In a browser the page sizes the canvas (ResizeWindow); a resizable
    // canvas SDL would stretch over the whole page itself.
    const Uint32 sizing = 0;
#else
    const Uint32 sizing = SDL_WINDOW_RESIZABLE;
#endif
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    sizing | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, std::max(1, w / 4), std::max(1, h / 4));
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<Platform> platform(new Platform(std::move(impl)));
    // No engine exists yet; this fit gives screenWidth and screenHeight their values, so the
    // caller can read them before it boots one.
    platform->Refit(nullptr);
    return platform;
}

// The renderer stays owned by Impl, so the engine booted with these options has to be destroyed
// before this Platform.
BootOptions Platform::bootOptions() const {
    BootOptions o;
    o.windowRenderer = mImpl->renderer;
    return o;
}

int Platform::screenWidth() const { return mImpl->game.w; }
int Platform::screenHeight() const { return mImpl->game.h; }
bool Platform::paused() const { return mImpl->minimised || mImpl->background; }

// Compares the two proportions by cross-multiplying, in 64 bits so that large sizes do not
// overflow. For 1920 x 1080 and 540 : 960, 1920 * 960 is more than 1080 * 540, so the height
// limits: h = 1080, w = 607.5 rounded to 608, x = (1920 - 608) / 2 = 656, y = 0. A size or
// proportion of zero or less gives the empty Rect.
Platform::Rect Platform::Letterbox(int outputW, int outputH, int aspectW, int aspectH) {
    Rect r;
    if (outputW <= 0 || outputH <= 0 || aspectW <= 0 || aspectH <= 0) return r;
    // Width-limited unless the output is relatively wider than the game.
    if (static_cast<long long>(outputW) * aspectH <= static_cast<long long>(outputH) * aspectW) {
        r.w = outputW;
        r.h = static_cast<int>(std::lround(static_cast<double>(outputW) * aspectH / aspectW));
    } else {
        r.h = outputH;
        r.w = static_cast<int>(std::lround(static_cast<double>(outputH) * aspectW / aspectH));
    }
    r.w = std::clamp(r.w, 1, outputW);
    r.h = std::clamp(r.h, 1, outputH);
    r.x = (outputW - r.w) / 2;
    r.y = (outputH - r.h) / 2;
    return r;
}

void Platform::Refit(Engine* engine) {
    Impl& p = *mImpl;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(p.renderer, &ow, &oh);
    SDL_GetWindowSize(p.window, &ww, &wh);
    p.pixelsPerPointX = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
    p.pixelsPerPointY = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1.0f;
    p.game = Letterbox(ow, oh, p.aspectW, p.aspectH);
    if (p.game.w <= 0 || p.game.h <= 0) return;  // minimised to nothing: keep the last size
    // Drawing lands in the game's rectangle; clearing still covers the bars.
    SDL_Rect viewport{p.game.x, p.game.y, p.game.w, p.game.h};
    SDL_RenderSetViewport(p.renderer, &viewport);
    if (engine) engine->SetScreenSize(p.game.w, p.game.h);
}

// Scales points to output pixels, then moves the origin to the game's corner. With 2 pixels per
// point and game.x = 656, x = 400 becomes 800 - 656 = 144, while x = 100 becomes -456, which is
// clamped to 0 and reported as outside.
bool Platform::WindowToScreen(Vec2 windowPoints, Vec2& screen) const {
    const Impl& p = *mImpl;
    const float x = windowPoints.x * p.pixelsPerPointX - static_cast<float>(p.game.x);
    const float y = windowPoints.y * p.pixelsPerPointY - static_cast<float>(p.game.y);
    const float w = static_cast<float>(p.game.w), h = static_cast<float>(p.game.h);
    screen = {std::clamp(x, 0.0f, std::max(w - 1.0f, 0.0f)), std::clamp(y, 0.0f, std::max(h - 1.0f, 0.0f))};
    return x >= 0.0f && y >= 0.0f && x < w && y < h;
}

// Called when paused() changes, not for each event. On resume just the audio call runs;
// RunOneFrame finds the zero left by the pause and starts its clock afresh.
void Platform::SetPaused(Engine& engine, bool paused) {
    if (paused) {
        // A phone may end a backgrounded app at any moment: what changed is saved now.
        engine.Settings().Flush();
        mImpl->last = 0;  // the time away never reaches the game clock
    }
    if (AudioModule* audio = engine.GetModule<AudioModule>()) audio->SetDevicePaused(paused);
}

void Platform::SetBackground(Engine& engine, bool background) {
    const bool wasPaused = paused();
    mImpl->background = background;
    if (paused() != wasPaused) SetPaused(engine, paused());
}

void Platform::ResizeWindow(Engine& engine, int width, int height) {
    mImpl->aspectW = std::max(width, 1);
    mImpl->aspectH = std::max(height, 1);
    SDL_SetWindowSize(mImpl->window, mImpl->aspectW, mImpl->aspectH);
    Refit(&engine);
}

bool Platform::PumpEvents(Engine& engine) {
    Impl& p = *mImpl;
    InputState& input = engine.GetInput();
    // The mouse is a pointer of its own, apart from every finger: while a
    // touch is down the mouse is ignored, and the other way round.
    constexpr int kMouse = 1 << 24;
    // Compared with the state after the loop, so a minimise and a restore in one batch cancel out
    // and SetPaused is called at most once.
    const bool wasPaused = paused();
    bool open = true;
    SDL_Event ev;
    Vec2 screen;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                p.background = true;
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                p.background = false;
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        Refit(&engine);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        p.minimised = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        p.minimised = false;
                        break;
                    default:
                        break;
                }
                break;
            // Mouse events SDL makes up from touches are left out: the touches come themselves.
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID) break;
                // A press in the black bars is not a press on the game.
                if (WindowToScreen({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}, screen)) {
                    p.pressed = true;
                    input.PointerDown(input.ScreenToPointer(screen), kMouse);
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                // A drag that leaves the game's rectangle keeps moving along its edge, since the
                // clamped position is used whether or not it is inside.
                WindowToScreen({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)}, screen);
                input.PointerMove(input.ScreenToPointer(screen), kMouse);
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts wherever it happens, as long as the press began inside; without
                // `pressed`, a click in the bars would send an up for a pointer that never went
                // down.
                if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID || !p.pressed) break;
                p.pressed = false;
                input.PointerUp(kMouse);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch positions come as fractions of the window.
                int ww = 0, wh = 0;
                SDL_GetWindowSize(p.window, &ww, &wh);
                const Vec2 points{ev.tfinger.x * static_cast<float>(ww), ev.tfinger.y * static_cast<float>(wh)};
                const bool inside = WindowToScreen(points, screen);
                const int finger = static_cast<int>(ev.tfinger.fingerId);
                if (ev.type == SDL_FINGERDOWN) {
                    if (inside) input.PointerDown(input.ScreenToPointer(screen), finger);
                } else if (ev.type == SDL_FINGERMOTION) {
                    input.PointerMove(input.ScreenToPointer(screen), finger);
                } else {
                    // Lifting is passed on even outside the rectangle, or a finger that slid into
                    // the bars would stay down.
                    input.PointerUp(finger);
                }
                break;
            }
            default:
                break;
        }
    }
    if (paused() != wasPaused) SetPaused(engine, paused());
    return open;
}

bool Platform::RunOneFrame(Engine& engine, const Step& step) {
    if (!PumpEvents(engine)) return false;
    if (paused()) return true;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // The first frame, and the first after a pause, has no earlier time to measure from and steps
    // by 0 seconds.
    const double dt = mImpl->last ? static_cast<double>(now - mImpl->last) / freq : 0.0;
    mImpl->last = now;
    return step(dt);  // the render module draws and presents at the frame's end
}

void Platform::Run(Engine& engine, const Step& step) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        if (paused()) {
            // Nothing to draw: sleep until the system says something.
            SDL_WaitEventTimeout(nullptr, 100);
            // The null event in the wait leaves what arrived in the queue for PumpEvents to read.
            // The 100 ms limit also lets the loop notice a pause that SetBackground ended.
            if (!PumpEvents(engine)) return;
            continue;
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        if (!RunOneFrame(engine, step)) return;
        const int fps = engine.GetTime().targetFrameRate();
        if (fps > 0) {
            // At 60 frames a second a frame has 16.7 ms; if 10 ms were spent, 6.7 ms are left and
            // the cast to whole milliseconds sleeps 6. With 1 ms or less left the loop goes on
            // without sleeping, and a target of 0 or less turns this pacing off.
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
            const double wait = 1.0 / fps - spent;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
}

}  // namespace engine
