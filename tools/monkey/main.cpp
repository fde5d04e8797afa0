// The monkey: plays every level with random taps, drags and taps on the
// buttons on screen, through the same input path a finger takes, and checks
// after every event that the game still runs: the frame count advances, and
// no number in the `state` line is missing or not finite. A crash or a
// sanitizer report ends the process; a frame that never returns is ended by
// a watchdog. The same seed plays the same game.
//
//   cupid_monkey [--seed N] [--events N] [--levels N] [--assets DIR] [--quiet]
//
// Exit status: 0 when every level ran its events, 1 when a check failed,
// 2 for a bad command line.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/StateReport.h"
#include "common/ToolArgs.h"
#include "data/Level_Config.h"
#include "data/LocalData.h"
#include "game/GameBoot.h"
#include "platform/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/Window.h"

namespace {

using nlohmann::json;

struct Options {
    unsigned seed = 1;
    int events = 200;
    int levels = 0;  // 0: every level of the table
    std::string assets;
    bool quiet = false;
};

int Usage(const char* why) {
    std::cerr << "cupid_monkey: " << why
              << "\nusage: cupid_monkey [--seed N] [--events N] [--levels N] [--assets DIR] [--quiet]\n";
    return 2;
}

// Where a check failed, for the one line that reports it.
struct Failure {
    std::string what;
};

// Every number of the state line that must be a finite number: a NaN or an
// infinity is printed as null.
void CheckNumbers(const json& state, std::string& problem) {
    auto need = [&](const json& j, const char* key, const std::string& where) {
        if (!problem.empty()) return;
        if (!j.contains(key) || !j[key].is_number())
            problem = where + "." + key + " is " + (j.contains(key) ? j[key].dump() : "missing");
    };
    need(state, "frame", "state");
    need(state, "time", "state");
    if (state.contains("animals") && state["animals"].is_array())
        for (std::size_t i = 0; i < state["animals"].size(); ++i)
            for (const char* k : {"x", "y"}) need(state["animals"][i], k, "animals[" + std::to_string(i) + "]");
    if (state.contains("cupid") && state["cupid"].is_object())
        for (const char* k : {"x", "y", "angle"}) need(state["cupid"], k, "cupid");
    if (state.contains("arrows") && state["arrows"].is_array())
        for (std::size_t i = 0; i < state["arrows"].size(); ++i)
            for (const char* k : {"x", "y"}) need(state["arrows"][i], k, "arrows[" + std::to_string(i) + "]");
    if (state.contains("ui") && state["ui"].is_object())
        for (auto it = state["ui"].begin(); it != state["ui"].end(); ++it) {
            if (!problem.empty()) return;
            if (!it->is_array() || it->size() != 4) {
                problem = "ui \"" + it.key() + "\" is not a rectangle";
                return;
            }
            for (const auto& n : *it)
                if (!n.is_number()) problem = "ui \"" + it.key() + "\" has " + n.dump();
        }
}

class Monkey {
public:
    Monkey(const Options& o, int level, std::uint32_t seed) : mOptions(o), mLevel(level), mRandom(seed) {}

    /// Plays the level; an empty text when every check held.
    std::string Run() {
        const std::filesystem::path save = Scratch();
        engine::EngineConfig c;
        c.saveDir = save;
        c.fixedClock = true;
        c.echoLog = false;
        if (!mOptions.assets.empty()) c.assetsDir = mOptions.assets;
        engine::BootOptions b;
        b.openAudio = false;
        std::unique_ptr<engine::Engine> game = BootGame(c, b);
        mEngine = game.get();
        LocalData::Instance().SetLevel(mLevel);
        if (!mEngine->Scenes().LoadSceneNow("Loading")) return "the game's scenes are missing or broken";
        std::string problem;
        for (int e = 0; e < mOptions.events && problem.empty(); ++e) {
            mEvent = e;
            problem = Event();
        }
        mFrames = mEngine->GetTime().frameCount();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
        return problem;
    }
    int event() const { return mEvent; }
    /// The windows that were on screen at some point, and the most pairs met.
    std::string Coverage() const {
        std::string out;
        for (const auto& w : mWindowsSeen) out += (out.empty() ? "" : " ") + w;
        return out + "; " + std::to_string(mButtonTaps) + " button taps; pairs " + std::to_string(mPairs);
    }
    long long frames() const { return mFrames; }

private:
    static std::filesystem::path Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cupid-monkey-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return {};
        return pattern;
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(mRandom); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }

    // Pointer pixels have the origin at the bottom-left; the state's rectangles the top-left.
    engine::Vec2 Pointer(float x, float yFromTop) const { return mEngine->GetInput().ScreenToPointer({x, yFromTop}); }

    std::string Step(int frames) {
        for (int i = 0; i < frames; ++i) mEngine->Frame();
        return Check(frames);
    }

    std::string Check(int framesRun) {
        const json state = json::parse(app::BuildStateLine(*mEngine), nullptr, false);
        if (state.is_discarded()) return "the state line is not JSON";
        std::string problem;
        CheckNumbers(state, problem);
        if (!problem.empty()) return problem;
        const long long frame = state["frame"].get<long long>();
        if (frame != mLastFrame + framesRun)
            return "the frame count went from " + std::to_string(mLastFrame) + " to " + std::to_string(frame) +
                   " over " + std::to_string(framesRun) + " frames";
        mLastFrame = frame;
        if (state.contains("windows") && state["windows"].is_array())
            for (const auto& w : state["windows"])
                if (w.is_string()) mWindowsSeen.insert(w.get<std::string>());
        if (state.contains("level") && state["level"].is_object() && state["level"].contains("pairs") &&
            state["level"]["pairs"].is_number())
            mPairs = std::max(mPairs, state["level"]["pairs"].get<int>());
        CollectButtons();
        return {};
    }

    // The centres (screen pixels, origin top-left) of the buttons on screen,
    // and of the other touchable objects of each window two levels down.
    void CollectButtons() {
        mButtons.clear();
        engine::GRoot& root = engine::GRoot::Of(*mEngine);
        std::function<void(engine::GObject&, int)> walk = [&](engine::GObject& o, int depth) {
            if (!o.visible() || !o.touchable()) return;
            if (o.asButton() || depth == 1) mButtons.push_back(root.ScreenCentre(o));
            if (engine::GComponent* c = o.asCom(); c && depth < 3)
                for (const auto& child : c->children()) walk(*child, depth + 1);
        };
        for (engine::Window* w : root.windows())
            if (engine::GComponent* pane = w ? w->contentPane() : nullptr)
                for (const auto& child : pane->children()) walk(*child, 1);
    }

    std::string Event() {
        const float w = static_cast<float>(mEngine->screenWidth()), h = static_cast<float>(mEngine->screenHeight());
        auto& in = mEngine->GetInput();
        const int kind = Between(0, 9);
        if (kind <= 2 && !mButtons.empty()) {
            // A button or anything else on screen: tap its centre.
            const engine::Vec2 c =
                mButtons[static_cast<std::size_t>(Between(0, static_cast<int>(mButtons.size()) - 1))];
            ++mButtonTaps;
            in.PointerDown(Pointer(c.x, c.y));
            if (auto p = Step(1); !p.empty()) return p;
            in.PointerUp();
            return Step(Between(1, 30));
        }
        if (kind <= 5) {
            // A drag anywhere, sometimes off the screen's edge.
            const float x1 = Uniform(-20, w + 20), y1 = Uniform(-20, h + 20);
            const float x2 = Uniform(-0.2f * w, 1.2f * w), y2 = Uniform(-0.2f * h, 1.2f * h);
            const int n = Between(1, 40);
            in.PointerDown(Pointer(x1, y1));
            if (auto p = Step(1); !p.empty()) return p;
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                in.PointerMove(Pointer(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
                if (auto p = Step(1); !p.empty()) return p;
            }
            in.PointerUp();
            return Step(Between(1, 90));
        }
        if (kind <= 8) {
            in.PointerDown(Pointer(Uniform(0, w), Uniform(0, h)));
            if (auto p = Step(1); !p.empty()) return p;
            in.PointerUp();
            return Step(Between(1, 20));
        }
        return Step(Between(30, 240));  // let things fall, walk and kiss
    }

    const Options& mOptions;
    int mLevel;
    std::mt19937 mRandom;
    engine::Engine* mEngine = nullptr;
    long long mLastFrame = 0;
    long long mFrames = 0;
    int mEvent = 0;
    std::vector<engine::Vec2> mButtons;
    int mButtonTaps = 0;
    std::set<std::string> mWindowsSeen;
    int mPairs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    tools::ArgWalker args(argc, argv);
    while (args.Next()) {
        const std::string& a = args.option();
        long long n = 0;
        if (a == "--seed") {
            if (!args.Number(0, 4294967295LL, n)) return Usage("--seed needs a whole number");
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--events") {
            if (!args.Number(1, 10000000, n)) return Usage("--events needs a whole number, 1 or more");
            o.events = static_cast<int>(n);
        } else if (a == "--levels") {
            if (!args.Number(1, 100000, n)) return Usage("--levels needs a whole number, 1 or more");
            o.levels = static_cast<int>(n);
        } else if (a == "--assets") {
            if (!args.Text(o.assets)) return Usage("--assets needs a folder");
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    tools::UseDummyDrivers();
    const int levels =
        o.levels > 0
            ? o.levels
            : static_cast<int>((o.assets.empty() ? Level_Config::GetAll() : Level_Config::GetAllIn(o.assets)).size());
    long long events = 0, frames = 0;
    for (int level = 1; level <= levels; ++level) {
        ::alarm(600);  // a frame that never returns ends the run (SIGALRM)
        Monkey m(o, level, o.seed * 7919u + static_cast<unsigned>(level));
        const std::string problem = m.Run();
        if (!problem.empty()) {
            std::cerr << "cupid_monkey: seed " << o.seed << ", level " << level << ", event " << m.event() + 1 << ": "
                      << problem << "\n";
            return 1;
        }
        events += o.events;
        frames += m.frames();
        if (!o.quiet)
            std::cout << "cupid_monkey: level " << level << ": " << o.events << " events, " << m.frames()
                      << " frames; windows " << m.Coverage() << std::endl;  // progress shows as it goes
    }
    ::alarm(0);
    std::cout << "cupid_monkey: seed " << o.seed << ": " << levels << " levels, " << events << " events, " << frames
              << " frames, no fault\n";
    return 0;
}
