#include "app/Autoplay.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "app/Solution.h"
#include "data/Constants.h"
#include "data/Level_Config.h"
#include "data/LocalData.h"
#include "flow/LevelManager.h"
#include "platform/Finger.h"
#include "platform/StopSignal.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderModule.h"
#include "platform/render/ScreenshotQueue.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/tween/GTween.h"

namespace app {

namespace {

// The solution's drags are recorded on the 1080 x 1920 reference screen.
constexpr float kRefW = 1080.0f, kRefH = 1920.0f;
// The longest the success window may take to settle (five seconds); a window
// still moving after that is shot as it is.
constexpr int kSettleFrames = 300;

class Player {
public:
    Player(engine::Engine& e, const std::function<bool()>& step) : mEngine(e), mStep(step), mFinger(e, step) {}

    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!mStep()) return false;
        return true;
    }
    /// Runs frames until `done` holds (true) or `limit` frames pass (false).
    bool Until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (!mStep()) return false;
        }
        return done();
    }
    bool Drag(float x1, float y1, float x2, float y2, int frames) {
        const ScreenDrag d = ReferenceDragToScreen(x1, y1, x2, y2, mEngine.screenWidth(), mEngine.screenHeight(),
                                                   engine::GRoot::Of(mEngine).contentScaleFactor());
        // The solutions are recorded with the push gesture. With the pull-back gesture saved the
        // same shot is the drag the other way from the same starting point.
        if (LocalData::Instance().ArrowState() == 1)
            return mFinger.Drag({d.fromX, d.fromY}, {2 * d.fromX - d.toX, 2 * d.fromY - d.toY}, frames);
        return mFinger.Drag({d.fromX, d.fromY}, {d.toX, d.toY}, frames);
    }
    bool OnScreen(const char* path) const { return engine::GRoot::Of(mEngine).FindOnScreen(path) != nullptr; }
    bool TapUi(const char* path) { return OnScreen(path) && mFinger.TapUi(path); }

private:
    engine::Engine& mEngine;
    const std::function<bool()>& mStep;
    engine::Finger mFinger;
};

// True when a tween runs on `o` or on anything inside it.
bool Tweening(const engine::TweenManager& tweens, engine::GObject& o) {
    // Searches depth first and stops at the first tween found; an object that is not a component
    // has no children to visit.
    if (tweens.IsTweening(&o)) return true;
    if (const engine::GComponent* c = o.asCom())
        for (const auto& child : c->children())
            if (child && Tweening(tweens, *child)) return true;
    return false;
}

}  // namespace

bool WindowSettled(engine::Engine& engine, std::string_view window) {
    // A window that is not on screen counts as not settled, so a caller waiting on this keeps
    // waiting for it to appear.
    engine::GObject* w = engine::GRoot::Of(engine).FindOnScreen(window);
    return w && !Tweening(engine.Tweens(), *w);
}

ScreenDrag ReferenceDragToScreen(float x1, float y1, float x2, float y2, int width, int height, float uiScale) {
    const float sw = static_cast<float>(width), sh = static_cast<float>(height);
    // A scale of zero or less would shrink the drag to a point or turn it round, so 1 is used
    // instead.
    const float scale = uiScale > 0.0f ? uiScale : 1.0f;
    ScreenDrag d;
    // On a 1080 x 2400 screen with UI scale 1, a drag from (540, 1600) to (540, 1800) starts at y
    // = 1600 * 2400 / 1920 = 2000 and ends at 2200. Its length stays 200; mapping the end point
    // like the start would give 2250 and so a stronger pull.
    d.fromX = x1 * sw / kRefW;
    d.fromY = y1 * sh / kRefH;
    d.toX = d.fromX + (x2 - x1) * scale;
    d.toY = d.fromY + (y2 - y1) * scale;
    return d;
}

namespace {

int PlayLevels(engine::Engine& engine, const std::function<bool()>& step, const AutoplayOptions& options,
               engine::ScreenshotQueue& shots, std::ostream& out, std::ostream& err) {
    Player p(engine, step);
    // A run stopped by SIGTERM or SIGINT ends quietly: the program says why.
    const auto halted = [] { return engine::StopSignal() != 0; };
    const int total = options.levels > 0 ? options.levels : static_cast<int>(Level_Config::GetAll().size());
    if (!p.Until([&] { return p.OnScreen("MainUI/bg"); }, 600)) {
        if (!halted()) err << "autoplay: the main menu did not appear\n";
        return 1;
    }
    p.Frames(30);
    p.TapUi("MainUI/bg");
    for (int played = 0; played < total; ++played) {
        if (!p.Until([&] { return p.OnScreen("GameUI"); }, 300)) {
            if (!halted()) err << "autoplay: the level did not start\n";
            return 1;
        }
        p.Frames(40);  // the transition and the level settle
        LevelManager& levels = LevelManager::Instance();
        const int number = levels.GetCurLevel();
        const Level_ConfigData* row = Level_Config::Get(levels.curLevelId());
        auto tmpl = row ? engine::Resources::Load(std::string(LoadResUrl::Level) + row->Level) : nullptr;
        if (!tmpl || !tmpl->extras().contains("solution")) {
            err << "autoplay: level " << number << " has no recorded solution; stopping after " << played
                << " level(s)\n";
            return played > 0 && options.levels == 0 ? 0 : 1;
        }
        std::vector<SolutionStep> steps;
        std::string problem;
        if (!ParseSolution(tmpl->extras()["solution"], steps, problem)) {
            err << "autoplay: level " << number << " (" << tmpl->path() << "): " << problem << "; stopping after "
                << played << " level(s)\n";
            return 1;
        }
        for (const SolutionStep& s : steps) {
            if (s.drag && !p.Drag(s.x1, s.y1, s.x2, s.y2, s.frames)) return 1;
            if (!p.Frames(s.wait)) return 1;
        }
        if (!p.Until([&] { return p.OnScreen("WinUI/AnimCom/n2"); }, options.levelTimeoutFrames)) {
            if (!halted()) err << "autoplay: level " << number << " was not passed by its solution\n";
            return 1;
        }
        out << "autoplay: level " << number << " passed at frame " << engine.GetTime().frameCount() << "\n";
        out.flush();
        // The success window pops in, then its stars and babies bounce in one
        // by one: the shot (and the tap on "next") waits until none of it moves.
        p.Until([&] { return WindowSettled(engine, "WinUI"); }, kSettleFrames);
        if (!options.screenshotDir.empty()) {
            std::string e;
            std::filesystem::path file =
                std::filesystem::path(options.screenshotDir) / ("level-" + std::to_string(number) + ".png");
            if (!shots.Save(engine::RenderModule::Of(engine), file, e)) err << "autoplay: " << e << "\n";
        }
        if (played + 1 == total) break;
        p.TapUi("WinUI/AnimCom/n2");
        // The interstitial that follows is closed as a player would.
        if (p.Until([&] { return p.OnScreen("AdUI/closeBtn"); }, 240)) p.TapUi("AdUI/closeBtn");
    }
    return 0;
}

}  // namespace

int RunAutoplay(engine::Engine& engine, const std::function<bool()>& step, const AutoplayOptions& options,
                std::ostream& out, std::ostream& err) {
    // Each level's screenshot is compressed and written while the next level plays.
    engine::ScreenshotQueue shots;
    const int status = PlayLevels(engine, step, options, shots, out, err);
    // Finish is called however the play ended, so errors from shots still in the queue are printed
    // before the queue goes away.
    for (const std::string& e : shots.Finish()) err << "autoplay: " << e << "\n";
    return status;
}

}  // namespace app
