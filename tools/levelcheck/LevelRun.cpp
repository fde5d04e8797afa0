/*
 * Plays one list of shots on one level in an engine booted just for that run, and gathers what
 * came of it. Run empties the save folder and hands over to a Runner, whose Play boots to the
 * level, fires the shots in order and then waits for the scene to come to rest. From the first
 * shot on, frames go through Runner::Frame, which steps the engine and then looks at the animals
 * and the pair count. That makes it the one place where hits are noted, the meeting of the pairs
 * is seen and the recording of prop touches ends.
 */
#include "LevelRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/Autoplay.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameBoot.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/Finger.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/ui/GRoot.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/Cupid.h"
#include "playfield/PropTouch.h"

namespace levelcheck {

namespace {

constexpr float kPi = 3.14159265358979f;
/// Below this height (world units) an arrow has left every level for good.
constexpr float kGoneBelow = -30.0f;

// Puts half the vector on either side of the screen centre, (540, 960). With dx = 0 and dy = 400
// the finger goes from (540, 1160) to (540, 760), which is upward because y shrinks toward the
// top. Each end is rounded by itself, so the angle and length read back can differ slightly from
// those asked for.
Drag Centred(float dx, float dy, int frames, int wait) {
    // dx, dy: the drag with y upward; the solution format's y runs downward.
    Drag d;
    d.x1 = static_cast<int>(std::lround(540.0f - dx / 2.0f));
    d.y1 = static_cast<int>(std::lround(960.0f + dy / 2.0f));
    d.x2 = static_cast<int>(std::lround(540.0f + dx / 2.0f));
    d.y2 = static_cast<int>(std::lround(960.0f - dy / 2.0f));
    d.frames = frames;
    d.wait = wait;
    return d;
}

/// Collects what the props report during one run.
class Recorder final : public PropTouchListener {
public:
    void OnPropTouched(std::string_view kind, engine::GameObject& prop, std::string_view by) override {
        if (mClosed) return;
        // A walking animal turning at a mirror is the level's doing, not the
        // player's: it is told apart ("Turn") and never counts as a needed prop.
        if (by == "Animal") kind = "Turn";
        // The set drops repeats and keeps the entries sorted, so a prop touched five times is
        // listed once.
        mTouched.insert(std::string(kind) + ":" + prop.name());
    }
    void Close() { mClosed = true; }
    std::vector<std::string> List() const { return {mTouched.begin(), mTouched.end()}; }

private:
    std::set<std::string> mTouched;
    bool mClosed = false;
};

/// Keeps the listener installed for the scope only.
struct ListenerScope {
    // PropTouch holds one listener for the whole process, while the recorder lives inside a
    // Runner, so the pointer must be withdrawn before the Runner goes. The end of the scope sets
    // null rather than an earlier listener, so these scopes must not be nested.
    explicit ListenerScope(PropTouchListener* l) { PropTouch::SetListener(l); }
    ~ListenerScope() { PropTouch::SetListener(nullptr); }
};

class Runner {
public:
    // mEngine refers to what mBooted owns, so it must stay declared after it: members are
    // initialised in declaration order.
    Runner(const RunSpec& spec, const std::filesystem::path& saveDir, const std::filesystem::path& assetsDir)
        : mSpec(spec), mBooted(BootGame(Config(spec, saveDir, assetsDir), Silent())), mEngine(*mBooted) {}

    RunResult Play() {
        ListenerScope listen(&mRecorder);
        if (!Boot()) return mResult;
        mResult.booted = true;
        for (std::size_t i = 0; i < mSpec.shots.size() && !Done(); ++i) {
            const Drag& d = mSpec.shots[i];
            // A pass seen while this drag is being played leaves the shot out of the count: if it
            // comes during the third drag, shotsUsed stays 2.
            if (Fire(d)) break;
            ++mResult.shotsUsed;
            if (Done()) break;
            for (int f = 0; f < d.wait && !Done(); ++f) Frame();
        }
        // Thirty still frames in a row end the run early; a single frame with movement starts the
        // count again.
        int calm = 0;
        for (int f = 0; f < mSpec.settleLimit && !Done(); ++f) {
            Frame();
            calm = Moving() ? 0 : calm + 1;
            if (calm >= 30) break;
        }
        // In window mode this can be false although the pairs have met, when settleLimit runs out
        // before the window shows.
        mResult.passed = Done();
        if (!mSpec.screenshotDir.empty()) Screenshot();
        mResult.pairs = GameControl::Instance().matchNum() / 2;
        for (const auto& stage : LocalData::Instance().ReadBabyList().stageBabyFiles)
            mResult.babies.insert(mResult.babies.end(), stage.babyId.begin(), stage.babyId.end());
        mResult.touched = mRecorder.List();
        return mResult;
    }

private:
    static engine::BootOptions Silent() {
        engine::BootOptions o;
        o.openAudio = false;
        return o;
    }
    static engine::EngineConfig Config(const RunSpec& spec, const std::filesystem::path& saveDir,
                                       const std::filesystem::path& assetsDir) {
        engine::EngineConfig c;
        c.saveDir = saveDir;
        if (!assetsDir.empty()) c.assetsDir = assetsDir;
        c.fixedClock = true;
        c.echoLog = false;
        c.screenWidth = spec.width;
        c.screenHeight = spec.height;
        return c;
    }

    bool OnScreen(const char* path) { return engine::GRoot::Of(mEngine).FindOnScreen(path) != nullptr; }

    // Looks before each frame and once more after the last, so something already on screen costs
    // no frame.
    bool Until(const char* path, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (OnScreen(path)) return true;
            mEngine.Frame();
        }
        return OnScreen(path);
    }

    void TapUi(const char* path) {
        engine::Finger(mEngine, [this] {
            mEngine.Frame();
            return true;
        }).TapUi(path);
    }

    // The level number has to be saved before the scene loads, since the menu starts the saved
    // level. Boot steps the engine directly, not through Frame, so the frames spent here are not
    // counted in the result.
    bool Boot() {
        LocalData::Instance().SetLevel(mSpec.level);
        if (!mEngine.Scenes().LoadSceneNow("Loading")) return Fail("the game's scenes are missing or broken");
        if (!Until("MainUI/bg", 600)) return Fail("the main menu did not appear");
        // The menu takes taps once the transition over it has played.
        for (int i = 0; i < 120 && OnScreen("TransitionUI"); ++i) mEngine.Frame();
        TapUi("MainUI/bg");
        if (!Until("GameUI", 300)) return Fail("the level did not start");
        for (int i = 0; i < 40; ++i) mEngine.Frame();  // the transition and the level settle
        mLevel = mEngine.GetWorld().Find(SceneNames::GameLevel);
        if (!mLevel) return Fail("the scene has no \"GameLevel\"");
        mResult.target = LevelManager::Instance().GetLevelTargetCount();
        if (Cupid* cupid = mLevel->GetComponentInChildren<Cupid>()) {
            mResult.minDis = cupid->minDis;
            mResult.maxDis = cupid->maxDis;
        } else {
            return Fail("the level has no cupid");
        }
        std::vector<Animal*> animals;
        mLevel->GetComponentsInChildren<Animal>(animals);
        for (Animal* a : animals) mAnimals.emplace_back(a);
        // Runs parallel to mAnimals: the same index means the same animal, and neither list
        // changes size afterwards.
        mWasHit.assign(mAnimals.size(), false);
        return true;
    }

    bool Fail(const char* why) {
        mResult.error = why;
        return false;
    }

    /// Fires one shot; true when the level was passed during it.
    bool Fire(const Drag& d) {
        const app::ScreenDrag s = app::ReferenceDragToScreen(
            static_cast<float>(d.x1), static_cast<float>(d.y1), static_cast<float>(d.x2), static_cast<float>(d.y2),
            mEngine.screenWidth(), mEngine.screenHeight(), engine::GRoot::Of(mEngine).contentScaleFactor());
        // The finger steps time through Frame, so arrows from earlier shots are still watched
        // while this drag is under way.
        engine::Finger(mEngine, [this] {
            Frame();
            return true;
        }).Drag({s.fromX, s.fromY}, {s.toX, s.toY}, d.frames);
        return Done();
    }

    void Frame() {
        mEngine.Frame();
        ++mResult.frames;
        if (!mSpec.screenshotDir.empty() && mResult.frames % std::max(1, mSpec.screenshotEvery) == 0) Screenshot();
        // An animal counts as hit the first time it is found in a state other than Normal or Eye,
        // and is listed once however often its state changes later. A handle that yields null is
        // passed over.
        for (std::size_t i = 0; i < mAnimals.size(); ++i) {
            Animal* a = mAnimals[i].Get();
            if (!a || mWasHit[i] || a->state == AnimalState::Normal || a->state == AnimalState::Eye) continue;
            mWasHit[i] = true;
            mResult.hit.push_back(a->gameObject().name());
        }
        // This comes after the engine step, so touches made in the very frame that completes the
        // pairs are still recorded.
        if (!mPassedSeen && PairsMet()) {
            mPassedSeen = true;
            mRecorder.Close();  // what happens after the pass did not make it
        }
    }

    void Screenshot() {
        char name[32];
        std::snprintf(name, sizeof name, "shot-%04d.png", ++mShots);
        std::string error;
        engine::RenderModule::Of(mEngine).SaveScreenshot(mSpec.screenshotDir / name, error);
    }

    // Integer division leaves a half-finished pair out: a matchNum of 3 is one pair. A level with
    // a target of 0 never counts as met.
    bool PairsMet() const { return mResult.target > 0 && GameControl::Instance().matchNum() / 2 >= mResult.target; }

    // The run has two finishing lines: normally the frame in which the pairs have met, in window
    // mode the success window itself.
    bool Done() {
        if (!mSpec.untilPassWindow) return mPassedSeen;
        return OnScreen("WinUI/AnimCom/n2");
    }

    /// Whether an arrow still flies or a pair still walks toward each other.
    bool Moving() {
        // The list is filled anew on each call because arrows come and go during a run.
        mArrows.clear();
        if (mLevel) mLevel->GetComponentsInChildren<Arrow>(mArrows);
        for (Arrow* a : mArrows) {
            if (a->transform().position().y < kGoneBelow) continue;
            if (a->state() == Arrow::State::Flying || a->state() == Arrow::State::Bounced) return true;
            // A dropped arrow counts only while its body still moves, so one lying on the ground
            // does not hold up the end of the run.
            if (a->state() == Arrow::State::Dropped && a->rig && a->rig->velocity().Magnitude() > 0.05f) return true;
        }
        for (auto& h : mAnimals)
            if (Animal* a = h.Get(); a && a->state == AnimalState::Match) return true;
        // The pass check runs a little after the last step of the pairs' chain.
        return mPassedSeen && mSpec.untilPassWindow;
    }

    RunSpec mSpec;
    std::unique_ptr<engine::Engine> mBooted;
    engine::Engine& mEngine;
    Recorder mRecorder;
    RunResult mResult;
    engine::GameObject* mLevel = nullptr;
    std::vector<engine::Handle<Animal>> mAnimals;
    std::vector<bool> mWasHit;
    std::vector<Arrow*> mArrows;
    bool mPassedSeen = false;
    int mShots = 0;
};

}  // namespace

Drag DragFor(float angleDeg, float power, int frames, int wait) {
    const float a = angleDeg * kPi / 180.0f;
    return Centred(power * std::cos(a), power * std::sin(a), frames, wait);
}

// The minus sign turns the downward y of the format back to upward: from (540, 1160) to (540, 760)
// gives atan2(400, 0), which is 90 degrees. A level drag to the left reads as -180, not 180,
// because the negated zero keeps its sign.
float AngleOf(const Drag& d) {
    return std::atan2(-static_cast<float>(d.y2 - d.y1), static_cast<float>(d.x2 - d.x1)) * 180.0f / kPi;
}

float PowerOf(const Drag& d) { return std::hypot(static_cast<float>(d.x2 - d.x1), static_cast<float>(d.y2 - d.y1)); }

RunResult Run(const RunSpec& spec, const std::filesystem::path& saveDir, const std::filesystem::path& assetsDir) {
    // A new player each time: nothing saved by an earlier run carries over.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(saveDir, ec)) std::filesystem::remove_all(e.path(), ec);
    // Each run boots its own engine: a fresh game.
    Runner runner(spec, saveDir, assetsDir);
    return runner.Play();
}

}  // namespace levelcheck
