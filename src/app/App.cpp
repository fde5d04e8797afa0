/*
 * Takes the program from its arguments to an exit status: it checks the command line, reads the
 * script, finds the assets, opens a window unless the run is headless, boots the engine and loads
 * the first scene. One driver then supplies the frames: autoplay, a script, a plain headless loop,
 * the browser or the window's own loop. Each of them advances the game through Session::Step,
 * which enforces the frame budget and ends the run on a stop signal. One function defines the
 * script commands for both --script and the browser page. Game owns the options, window and
 * session together, so that in a browser they can outlive Run.
 */
#include "app/App.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/Script.h"
#include "app/StateReport.h"
#include "app/web/Browser.h"
#include "audio/MusicManager.h"
#include "effects/EffectComponents.h"
#include "flow/GameSceneEntry.h"
#include "flow/GamesManager.h"
#include "game/GameBoot.h"
#include "game/GameTables.h"
#include "platform/Finger.h"
#include "platform/Platform.h"
#include "platform/StopSignal.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/AssetsLookup.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/GRoot.h"
#include "services/UmengSDK.h"

namespace app {

namespace {

// Fills `text` from a file or, for "-", from standard input. On false, `error` holds the message
// that Run prints before it exits with status 2.
bool ReadScript(const std::string& source, std::string& text, std::string& error) {
    const std::size_t limit = engine::LimitsOf(engine::FileKind::Script).maxBytes;
    if (source == "-") {
        text.clear();
        char buf[65536];
        // The last read usually comes up short and fails, yet still delivers bytes, hence the
        // gcount test. With 70000 bytes the first pass appends 65536, the second read fails with
        // 4464 that are appended too, and the third delivers 0 and ends the loop.
        while (std::cin.read(buf, sizeof buf) || std::cin.gcount() > 0) {
            text.append(buf, static_cast<std::size_t>(std::cin.gcount()));
            // Tested after every chunk, so an endless input stops at most one buffer past the
            // limit instead of filling memory.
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
    // Keeps references to the options and the error stream, so both must outlive the session; only
    // the engine is owned.
    Session(const Options& o, std::unique_ptr<engine::Engine> engine, std::ostream& err)
        : mOptions(o), mEngine(std::move(engine)), mErr(err) {}

    engine::Engine& engine() { return *mEngine; }
    /// Runs one frame; false once --max-frames is reached. On the real clock a
    /// frame without a measured delta (a script command's) lasts 1/60 s.
    bool Step(double realDelta = engine::TimeState::kFixedFrameDelta) {
        // Tested before the frame, so a budget of 30 runs 30 frames and the 31st call returns
        // false without touching the engine.
        if (mOptions.maxFrames && mFrames >= *mOptions.maxFrames) return false;
        if (engine::StopSignal() != 0) return false;  // SIGTERM or SIGINT: the run ends here
        mEngine->Frame(realDelta);
        ++mFrames;
        // A camera made by a scene load gets the chosen effect too.
        if (!mOptions.effect.empty())
            if (engine::Camera* cam = engine::Camera::main(); cam && cam != mEffectCamera.Get()) {
                std::string error;
                // A failure is printed and the run goes on without the effect.
                if (!AddScreenEffect(cam->gameObject(), mOptions.effect, error)) mErr << "cupid: " << error << "\n";
                // Remembered even when adding the effect failed; otherwise the same message would
                // be printed again on each frame.
                mEffectCamera = cam;
            }
        return true;
    }
    // Looks at the frame budget alone; a stop signal shows up only in the result of Step().
    bool budgetLeft() const { return !mOptions.maxFrames || mFrames < *mOptions.maxFrames; }

private:
    const Options& mOptions;
    std::unique_ptr<engine::Engine> mEngine;
    std::ostream& mErr;
    // Counts the frames run through Step(), separately from the engine's own frame count.
    long long mFrames = 0;
    engine::Handle<engine::Camera> mEffectCamera;
};

// Each command has a check, which returns an empty string or the complaint, and an action. The
// actions parse their arguments again without looking at the result, so they rely on the check
// having accepted them. They capture `session` and `out` by reference, so both must last as long
// as the runner is used.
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
            // Running out of frames is a Stop, not an Error: "wait 40" under --max-frames 30 stops
            // at its 31st step. "wait 0" runs no frame and succeeds even with the budget spent.
            for (long long i = 0; i < n; ++i)
                if (!session.Step()) return CommandResult::Stop();
            return CommandResult::Ok();
        });
    runner.Define(
        "state", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 0, "state"); },
        [&session, &out](const ScriptCommand&) {
            out << BuildStateLine(session.engine()) << "\n";
            // Flushed at once, so that a program reading the output through a pipe gets the state
            // while the run is still going.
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
    auto finger = std::make_shared<engine::Finger>(session.engine(), [&session] { return session.Step(); });
    // The finger's gestures that run frames return false when the run is over; that becomes a
    // Stop, as in "wait".
    auto done = [](bool running) { return running ? CommandResult::Ok() : CommandResult::Stop(); };
    // Builds a check for exactly `n` numeric arguments. The returned lambda keeps the `usage`
    // pointer, not a copy of the text, so pass string literals.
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
        return static_cast<float>(v);
    };
    // Reads the point at arguments i and i + 1: for "drag 10 20 30 40 5", at(c, 0) is (10, 20) and
    // at(c, 2) is (30, 40).
    auto at = [arg](const ScriptCommand& c, std::size_t i) { return engine::Vec2{arg(c, i), arg(c, i + 1)}; };
    // The actions share one finger through the shared_ptr, which keeps it alive after this
    // function returns; a press made by "down" is thus the one that later "move" and "up" lines
    // act on.
    runner.Define("down", numbers(2, "down X Y"), [finger, at](const ScriptCommand& c) {
        finger->Down(at(c, 0));
        return CommandResult::Ok();
    });
    runner.Define("move", numbers(2, "move X Y"), [finger, at](const ScriptCommand& c) {
        finger->Move(at(c, 0));
        return CommandResult::Ok();
    });
    runner.Define("up", numbers(0, "up"), [finger](const ScriptCommand&) {
        finger->Up();
        return CommandResult::Ok();
    });
    runner.Define("tap", numbers(2, "tap X Y"),
                  [finger, at, done](const ScriptCommand& c) { return done(finger->Tap(at(c, 0))); });
    runner.Define(
        "drag",
        [](const ScriptCommand& c) {
            double v = 0;
            long long n = 0;
            // The count must be tested first: the checks below index arguments 0 to 4.
            if (c.args.size() != 5) return std::string("expected \"drag X1 Y1 X2 Y2 N\"");
            for (int i = 0; i < 4; ++i)
                if (!ScriptRunner::ToFloat(c.args[static_cast<std::size_t>(i)], v))
                    return std::string("expected numbers in \"drag X1 Y1 X2 Y2 N\"");
            if (!ScriptRunner::ToInt(c.args[4], n) || n < 1)
                return std::string("N in \"drag X1 Y1 X2 Y2 N\" must be a whole number of frames, 1 or more");
            return std::string();
        },
        [finger, at, done](const ScriptCommand& c) {
            long long n = 1;
            ScriptRunner::ToInt(c.args[4], n);
            return done(finger->Drag(at(c, 0), at(c, 2), n));
        });
    runner.Define(
        "tap-ui", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 1, "tap-ui PATH"); },
        [&session, finger, done](const ScriptCommand& c) {
            // Looked up when the command runs, not when the script is loaded, so earlier lines can
            // bring the element on screen.
            std::optional<engine::Vec2> centre = engine::Finger::UiCentre(session.engine(), c.args[0]);
            if (!centre) return CommandResult::Error("\"" + c.args[0] + "\" is not on screen");
            return done(finger->Tap(*centre));
        });
    runner.Define(
        "host-call", [](const ScriptCommand& c) { return ScriptRunner::ExpectArgs(c, 1, "host-call NAME"); },
        [](const ScriptCommand& c) {
            // The analytics bridge's entry point lives on its own object (kept from the loading scene).
            if (c.args[0] == "AndroidCallBack") {
                if (!UmengSDK::Instance) return CommandResult::Error("the analytics service UmengSDK is not running");
                UmengSDK::Instance->AndroidCallBack();
                return CommandResult::Ok();
            }
            // Searched for on every call instead of being kept, because the game scene is loaded
            // only after the loading scene.
            GameSceneEntry* entry = GameSceneEntry::Find();
            if (!entry) return CommandResult::Error("the game scene is not loaded");
            if (!entry->CallByName(c.args[0]))
                return CommandResult::Error("the game has no host entry point \"" + c.args[0] +
                                            "\" (RewardSucCallBack, RewardDefCallBack, AndroidCallBack)");
            return CommandResult::Ok();
        });
}

/// Everything one run keeps alive: in a browser it outlives Run().
struct Game {
    // Declared first so that it is destroyed last: the session holds a reference to these options.
    // In the same way the session, declared after the window, is destroyed before it.
    Options options;
    std::unique_ptr<engine::Platform> window;
    std::optional<Session> session;
    // The page's automation commands (in a browser) and what they print.
    ScriptRunner commands;
    // The "state" command writes here by reference; RunCommands empties it before each run.
    std::ostringstream commandOutput;
};

/// Runs automation script text between two frames; what it printed, or "error: ...".
std::string RunCommands(Game& game, const std::string& text) {
    std::string error;
    game.commandOutput.str({});
    // On failure only the error is returned; whatever earlier commands of the same text printed is
    // dropped.
    if (!game.commands.Load(text, "page", error) || !game.commands.RunAll(error)) return "error: " + error;
    return game.commandOutput.str();
}

/// Hands the window's frame loop to the browser (see web::Run).
void RunInBrowser(std::shared_ptr<Game> game) {
    // Defined once here, since the same runner serves every later call of RunCommands.
    DefineCommands(game->commands, *game->session, game->commandOutput);
    web::Frontend f;
    // The callbacks use a plain pointer, taken before `game` is moved from below. It stays valid
    // because the move hands over ownership and leaves the Game object where it is.
    Game* g = game.get();
    f.frame = [g](double realDelta) {
        engine::Engine& e = g->session->engine();
        if (!g->window->PumpEvents(e)) return false;
        // A paused frame reports "keep going" without calling Step, so it uses none of the frame
        // budget. Events are pumped before this, paused or not.
        return g->window->paused() || g->session->Step(realDelta);
    };
    f.background = [g](bool hidden) { g->window->SetBackground(g->session->engine(), hidden); };
    f.resize = [g](int width, int height) { g->window->ResizeWindow(g->session->engine(), width, height); };
    f.command = [g](const std::string& text) { return RunCommands(*g, text); };
    f.lateFilesArrived = [g] {
        engine::AudioModule::Of(g->session->engine()).LateFilesArrived();
        MusicManager::Instance().LateClipsArrived();
    };
    // The only owner left once Run has given up its pointer; without it the callbacks would point
    // at a destroyed Game.
    f.keepAlive = std::move(game);
    web::Run(std::move(f));
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Shared ownership, because in a browser the game is handed on to the page's frame loop.
    auto game = std::make_shared<Game>();
    Options& o = game->options;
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
    // Read before the window and engine exist, so an unreadable script fails early. Its commands
    // are checked later, by Load, because defining them needs a session.
    if (!o.script.empty() && !ReadScript(o.script, scriptText, error)) {
        err << "cupid: " << error << "\n";
        return 2;
    }

    // The assets: the folder named, else the installed ones beside the program, else the source tree's.
    std::filesystem::path assetsDir = o.assetsDir;
    if (assetsDir.empty()) {
        std::vector<std::filesystem::path> looked;
        assetsDir = engine::FindAssetsDir(&looked);
        if (assetsDir.empty()) {
            err << "cupid: cannot find the game's assets (looked in";
            for (std::size_t i = 0; i < looked.size(); ++i) err << (i ? " and " : " ") << looked[i].string();
            err << "); name their folder with --assets DIR\n";
            return 1;
        }
    }

    // Stays null in a headless run; the code below tests it to tell the two kinds of run apart.
    std::unique_ptr<engine::Platform>& window = game->window;
    // Without a window nothing reads SDL's quit event: SIGTERM and SIGINT are taken here.
    if (o.headless) engine::CatchStopSignals();
    if (!o.headless) {
        // Each side falls back on its own: a width of 400 with no height opens 400 x 960.
        window = engine::Platform::OpenWindow({o.width ? o.width : 540, o.height ? o.height : 960, "Cupid"}, error);
        if (!window) {
            err << "cupid: " << error << ".\n"
                << "cupid: this machine has no screen to open the game window on; run with --headless "
                   "to play it without one.\n";
            return 1;
        }
    }

    engine::EngineConfig config;
    config.saveDir = o.saveDir;
    config.assetsDir = assetsDir;
    // A scripted run uses the fixed clock even in a window, so its frames do not depend on the
    // machine's speed.
    config.fixedClock = o.headless || !o.script.empty();
    config.screenWidth = o.width ? o.width : 1080;
    config.screenHeight = o.height ? o.height : 1920;
    // The window's actual size replaces the one asked for, which it may not match.
    if (window) {
        config.screenWidth = window->screenWidth();
        config.screenHeight = window->screenHeight();
    }

    Session& session =
        game->session.emplace(o, BootGame(config, window ? window->bootOptions() : engine::BootOptions{}), err);
    engine::Engine& eng = session.engine();
    GamesManager::Instance().isShowFps = o.fps;
    if (o.safeArea) {
        const auto& a = *o.safeArea;
        engine::GRoot::Of(eng).SetPlatformSafeArea(engine::Insets{static_cast<float>(a[0]), static_cast<float>(a[1]),
                                                                  static_cast<float>(a[2]), static_cast<float>(a[3])});
    }
    // In a browser the music comes after the first frame: not missing, only late.
    if constexpr (web::kInBrowser) engine::AudioModule::Of(eng).ExpectLater(web::LateFiles());
    // The game's tables first: without them no level can be played.
    if (std::string bad; !GameTables::CheckAll(eng.GetResources().root(), bad)) {
        err << "cupid: " << bad << "\n";
        return 1;
    }
    // The run starts in the loading scene, which goes on to the game scene.
    if (!eng.Scenes().LoadSceneNow(o.scene)) {
        err << "cupid: the game's scenes are missing or broken (see the log above); is --assets right?\n";
        return 1;
    }

    // A headless run stopped by a signal has saved at the end of its last frame; it says so and
    // ends with the status a shell gives a process that signal ended (128 + its number).
    auto stopped = [&](int status) {
        // With no signal the given status passes through. Otherwise the signal wins, even over a
        // script error: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
        const int signal = engine::StopSignal();
        if (signal == 0) return status;
        const bool saved = eng.Settings().Flush();
        err << "cupid: stopped by " << engine::StopSignalName(signal) << " at frame " << eng.GetTime().frameCount()
            << (saved ? "; progress saved" : "; saving failed (see the log)") << "\n";
        return 128 + signal;
    };

    if (o.autoplay) {
        AutoplayOptions ap;
        // Zero or less plays every level in the level table.
        ap.levels = *o.autoplay;
        ap.screenshotDir = o.autoplayShots;
        return stopped(RunAutoplay(
            eng, [&session] { return session.Step(); }, ap, out, err));
    }

    if (!o.script.empty()) {
        ScriptRunner runner;
        DefineCommands(runner, session, out);
        if (!runner.Load(scriptText, o.script == "-" ? "<stdin>" : o.script, error)) {
            err << "cupid: " << error << "\n";
            // Returned without `stopped`, as no command has run yet; a failure in RunAll below
            // does go through it.
            return 2;
        }
        if (!runner.RunAll(error)) {
            err << "cupid: " << error << "\n";
            return stopped(2);
        }
        return stopped(0);
    }

    if (!window) {
        // Headless without a script: run the frames asked for (ten seconds by default).
        while (session.budgetLeft() && session.engine().GetTime().frameCount() < (o.maxFrames ? *o.maxFrames : 600))
            if (!session.Step()) break;
        return stopped(0);
    }

    if constexpr (web::kInBrowser) {
        // Moves `game` away, so nothing after this may use it.
        RunInBrowser(std::move(game));
        return 0;
    }
    // Here the measured time drives each frame, in place of Step's default of 1/60 s.
    window->Run(session.engine(), [&session](double dt) { return session.Step(dt); });
    return 0;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Run(args, std::cout, std::cerr);
}

}  // namespace app
