#include "app/App.h"

#include <SDL.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/Script.h"
#include "app/StateReport.h"
#include "effects/EffectComponents.h"
#include "flow/GameBoot.h"
#include "flow/GameSceneEntry.h"
#include "flow/GamesManager.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/SafeFile.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/ui/GRoot.h"

namespace app {

namespace {

/// The window of an on-screen run (SDL video is started only for it).
class Window {
public:
    ~Window() {
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
        if (mWindow) SDL_DestroyWindow(mWindow);
        if (mVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    /// Opens the window; false with `error` when this machine has no display.
    bool Open(int width, int height, std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display available (") + SDL_GetError() + ")";
            return false;
        }
        mVideo = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string(driver) == "dummy" || std::string(driver) == "offscreen") {
            error = std::string("no display available (video driver \"") + (driver ? driver : "none") + "\")";
            return false;
        }
        mWindow = SDL_CreateWindow("Cupid", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!mWindow) {
            error = std::string("cannot open a window (") + SDL_GetError() + ")";
            return false;
        }
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!mRenderer) {
            error = std::string("cannot create a renderer (") + SDL_GetError() + ")";
            return false;
        }
        return true;
    }
    /// Output size in pixels (HiDPI aware).
    void OutputSize(int& w, int& h) const { SDL_GetRendererOutputSize(mRenderer, &w, &h); }
    /// Feeds SDL's events to the engine; false once the player closes the window.
    bool Pump(engine::Engine& engine) {
        SDL_Event ev;
        int w = 0, h = 0;
        OutputSize(w, h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(mWindow, &ww, &wh);
        const float sx = ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
        const float sy = wh > 0 ? static_cast<float>(h) / static_cast<float>(wh) : 1.0f;
        auto& input = engine.GetInput();
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    return false;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        OutputSize(w, h);
                        engine.SetScreenSize(w, h);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                        input.PointerDown({ev.button.x * sx, static_cast<float>(h) - ev.button.y * sy});
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID)
                        input.PointerMove({ev.motion.x * sx, static_cast<float>(h) - ev.motion.y * sy});
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) input.PointerUp();
                    break;
                case SDL_FINGERDOWN:
                    input.PointerDown({ev.tfinger.x * w, (1.0f - ev.tfinger.y) * h},
                                      static_cast<int>(ev.tfinger.fingerId));
                    break;
                case SDL_FINGERMOTION:
                    input.PointerMove({ev.tfinger.x * w, (1.0f - ev.tfinger.y) * h},
                                      static_cast<int>(ev.tfinger.fingerId));
                    break;
                case SDL_FINGERUP:
                    input.PointerUp(static_cast<int>(ev.tfinger.fingerId));
                    break;
                default:
                    break;
            }
        }
        return true;
    }
    void* renderer() const { return mRenderer; }

private:
    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
};

bool ReadScript(const std::string& source, std::string& text, std::string& error) {
    const std::size_t limit = engine::LimitsOf(engine::FileKind::Script).maxBytes;
    if (source == "-") {
        text.clear();
        char buf[65536];
        while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
            text.append(buf, static_cast<std::size_t>(std::cin.gcount()));
            if (text.size() > limit) {
                error = "the script on standard input is longer than " + std::to_string(limit >> 20) + " MiB";
                return false;
            }
        }
        return true;
    }
    std::string why;
    switch (engine::ReadWholeFile(source, engine::FileKind::Script, text, why)) {
        case engine::ReadStatus::Ok:
            return true;
        case engine::ReadStatus::Missing:
            error = "cannot read the script \"" + source + "\": there is no such file";
            return false;
        case engine::ReadStatus::Refused:
            error = "cannot read the script: " + why + " (\"--script -\" reads standard input)";
            return false;
    }
    return false;
}

/// One run of the game: the engine plus the frame budget.
class Session {
public:
    Session(const Options& o, std::unique_ptr<engine::Engine> engine, std::ostream& err)
        : mOptions(o), mEngine(std::move(engine)), mErr(err) {}

    engine::Engine& engine() { return *mEngine; }
    /// Runs one frame; false once --max-frames is reached.
    bool Step(double realDelta = 0.0) {
        if (mOptions.maxFrames && mFrames >= *mOptions.maxFrames) return false;
        mEngine->Frame(realDelta);
        ++mFrames;
        // A camera made by a scene load gets the chosen effect too.
        if (!mOptions.effect.empty())
            if (engine::Camera* cam = engine::Camera::main(); cam && cam != mEffectCamera.Get()) {
                std::string error;
                if (!AddScreenEffect(cam->gameObject(), mOptions.effect, error)) mErr << "cupid: " << error << "\n";
                mEffectCamera = cam;
            }
        return true;
    }
    bool budgetLeft() const { return !mOptions.maxFrames || mFrames < *mOptions.maxFrames; }

private:
    const Options& mOptions;
    std::unique_ptr<engine::Engine> mEngine;
    std::ostream& mErr;
    long long mFrames = 0;
    engine::Handle<engine::Camera> mEffectCamera;
};

void DefineCommands(ScriptRunner& runner, Session& session, std::ostream& out) {
    runner.Define(
        "wait",
        [](const ScriptCommand& c) {
            long long n = 0;
            if (c.args.size() != 1 || !ScriptRunner::ToInt(c.args[0], n) || n < 0)
                return std::string("expected \"wait N\" with N a whole number of frames, 0 or more");
            return std::string();
        },
        [&session](const ScriptCommand& c) {
            long long n = 0;
            ScriptRunner::ToInt(c.args[0], n);
            for (long long i = 0; i < n; ++i)
                if (!session.Step()) return CommandResult::Stop();
            return CommandResult::Ok();
        });
    runner.Define(
        "state", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 0, "state"); },
        [&session, &out](const ScriptCommand&) {
            out << BuildStateLine(session.engine()) << "\n";
            out.flush();
            return CommandResult::Ok();
        });
    runner.Define(
        "quit", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 0, "quit"); },
        [](const ScriptCommand&) { return CommandResult::Stop(); });
    runner.Define(
        "screenshot", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 1, "screenshot FILE"); },
        [&session](const ScriptCommand& c) {
            std::string error;
            if (!engine::RenderModule::Of(session.engine()).SaveScreenshot(c.args[0], error))
                return CommandResult::Error(error);
            return CommandResult::Ok();
        });
    // The finger: script coordinates are screen pixels with the origin at the top-left.
    auto pixels = [&session](double x, double y) {
        const float h = static_cast<float>(session.engine().screenHeight());
        return engine::Vec2{static_cast<float>(x), h - static_cast<float>(y)};
    };
    auto numbers = [](std::size_t n, const char* usage) {
        return [n, usage](const ScriptCommand& c) {
            if (c.args.size() != n) return std::string("expected \"") + usage + "\"";
            for (const auto& a : c.args) {
                double v = 0;
                if (!ScriptRunner::ToFloat(a, v)) return std::string("expected numbers in \"") + usage + "\"";
            }
            return std::string();
        };
    };
    auto arg = [](const ScriptCommand& c, std::size_t i) {
        double v = 0;
        ScriptRunner::ToFloat(c.args[i], v);
        return v;
    };
    runner.Define("down", numbers(2, "down X Y"), [&session, pixels, arg](const ScriptCommand& c) {
        session.engine().GetInput().PointerDown(pixels(arg(c, 0), arg(c, 1)));
        return CommandResult::Ok();
    });
    runner.Define("move", numbers(2, "move X Y"), [&session, pixels, arg](const ScriptCommand& c) {
        session.engine().GetInput().PointerMove(pixels(arg(c, 0), arg(c, 1)));
        return CommandResult::Ok();
    });
    runner.Define("up", numbers(0, "up"), [&session](const ScriptCommand&) {
        session.engine().GetInput().PointerUp();
        return CommandResult::Ok();
    });
    auto tapAt = [&session, pixels](double x, double y) {
        session.engine().GetInput().PointerDown(pixels(x, y));
        if (!session.Step()) return CommandResult::Stop();
        session.engine().GetInput().PointerUp();
        if (!session.Step()) return CommandResult::Stop();
        return CommandResult::Ok();
    };
    runner.Define("tap", numbers(2, "tap X Y"),
                  [tapAt, arg](const ScriptCommand& c) { return tapAt(arg(c, 0), arg(c, 1)); });
    runner.Define(
        "drag",
        [](const ScriptCommand& c) {
            double v = 0;
            long long n = 0;
            if (c.args.size() != 5) return std::string("expected \"drag X1 Y1 X2 Y2 N\"");
            for (int i = 0; i < 4; ++i)
                if (!ScriptRunner::ToFloat(c.args[static_cast<std::size_t>(i)], v))
                    return std::string("expected numbers in \"drag X1 Y1 X2 Y2 N\"");
            if (!ScriptRunner::ToInt(c.args[4], n) || n < 1)
                return std::string("N in \"drag X1 Y1 X2 Y2 N\" must be a whole number of frames, 1 or more");
            return std::string();
        },
        [&session, pixels, arg](const ScriptCommand& c) {
            const double x1 = arg(c, 0), y1 = arg(c, 1), x2 = arg(c, 2), y2 = arg(c, 3);
            long long n = 1;
            ScriptRunner::ToInt(c.args[4], n);
            auto& input = session.engine().GetInput();
            input.PointerDown(pixels(x1, y1));
            if (!session.Step()) return CommandResult::Stop();
            for (long long i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / static_cast<double>(n);
                input.PointerMove(pixels(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
                if (!session.Step()) return CommandResult::Stop();
            }
            input.PointerUp();
            if (!session.Step()) return CommandResult::Stop();
            return CommandResult::Ok();
        });
    runner.Define(
        "tap-ui", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 1, "tap-ui PATH"); },
        [&session, tapAt](const ScriptCommand& c) {
            engine::GRoot& root = engine::GRoot::Of(session.engine());
            engine::GObject* target = root.FindOnScreen(c.args[0]);
            if (!target) return CommandResult::Error("\"" + c.args[0] + "\" is not on screen");
            engine::Vec2 centre = root.ScreenCentre(*target);
            return tapAt(centre.x, centre.y);
        });
    runner.Define(
        "host-call", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 1, "host-call NAME"); },
        [](const ScriptCommand& c) {
            GameSceneEntry* entry = GameSceneEntry::Find();
            if (!entry) return CommandResult::Error("the game scene is not loaded");
            if (!entry->CallByName(c.args[0]))
                return CommandResult::Error("the game scene has no entry point \"" + c.args[0] +
                                            "\" (RewardSucCallBack, RewardDefCallBack)");
            return CommandResult::Ok();
        });
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    std::string error;
    if (!ParseCommandLine(args, o, error)) {
        err << "cupid: " << error << "\n";
        return 2;
    }
    if (o.help) {
        out << UsageText();
        return 0;
    }
    if (o.version) {
        out << "cupid " << CUPID_VERSION << "\n";
        return 0;
    }
    if (o.autoplay && !o.script.empty()) {
        err << "cupid: --autoplay and --script cannot be used together\n";
        return 2;
    }

    std::string scriptText;
    if (!o.script.empty() && !ReadScript(o.script, scriptText, error)) {
        err << "cupid: " << error << "\n";
        return 2;
    }

    std::unique_ptr<Window> window;
    if (!o.headless) {
        window = std::make_unique<Window>();
        if (!window->Open(o.width ? o.width : 540, o.height ? o.height : 960, error)) {
            err << "cupid: " << error << ".\n"
                << "cupid: this machine has no screen to open the game window on; run with --headless "
                   "to play it without one.\n";
            return 1;
        }
    }

    engine::EngineConfig config;
    config.saveDir = o.saveDir;
    if (!o.assetsDir.empty()) config.assetsDir = o.assetsDir;
    config.fixedClock = o.headless || !o.script.empty();
    config.screenWidth = o.width ? o.width : 1080;
    config.screenHeight = o.height ? o.height : 1920;
    if (window) window->OutputSize(config.screenWidth, config.screenHeight);

    engine::BootOptions boot;
    if (window) boot.windowRenderer = window->renderer();
    Session session(o, BootGame(config, boot), err);
    engine::Engine& eng = session.engine();
    GamesManager::Instance().isShowFps = o.fps;
    // The run starts in the loading scene, which goes on to the game scene.
    if (!eng.Scenes().LoadSceneNow(o.scene)) {
        err << "cupid: the game's scenes are missing or broken (see the log above); is --assets right?\n";
        return 1;
    }

    if (o.autoplay) {
        AutoplayOptions ap;
        ap.levels = *o.autoplay;
        ap.screenshotDir = o.autoplayShots;
        return RunAutoplay(
            eng, [&session] { return session.Step(); }, ap, out, err);
    }

    if (!o.script.empty()) {
        ScriptRunner runner;
        DefineCommands(runner, session, out);
        if (!runner.Load(scriptText, o.script == "-" ? "<stdin>" : o.script, error)) {
            err << "cupid: " << error << "\n";
            return 2;
        }
        if (!runner.RunAll(error)) {
            err << "cupid: " << error << "\n";
            return 2;
        }
        return 0;
    }

    if (!window) {
        // Headless without a script: run the frames asked for (ten seconds by default).
        while (session.budgetLeft() && session.engine().GetTime().frameCount() < (o.maxFrames ? *o.maxFrames : 600))
            session.Step();
        return 0;
    }

    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (window->Pump(session.engine())) {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / freq;
        last = now;
        if (!session.Step(dt)) break;  // the render module draws and presents at the frame's end
        int fps = session.engine().GetTime().targetFrameRate();
        if (fps > 0) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
            double wait = 1.0 / fps - spent;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    return 0;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Run(args, std::cout, std::cerr);
}

}  // namespace app
