#include "LevelRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "app/Autoplay.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "game/GameBoot.h"
#include "platform/Finger.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/ui/GRoot.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/Cupid.h"
#include "playfield/PropKinds.h"
#include "playfield/PropTouch.h"

namespace levelcheck {

namespace {

constexpr float kPi = 3.14159265358979f;
/// Below this height (world units) an arrow has left every level for good.
constexpr float kGoneBelow = -30.0f;
/// This far below the lowest collider of a level is below its world.
constexpr float kBelowLowest = 4.0f;
/// Frames a pair in love may go without getting closer before it counts as
/// stuck, and frames the game then has to open its fail window.
constexpr int kStuckFrames = 300;
constexpr int kAnnounceFrames = 300;

Drag Centred(float dx, float dy, int frames, int wait) {
    // dx, dy: the drag with y upward; the solution format's y runs downward.
    Drag d;
    d.x1 = std::round(540.0f - dx / 2.0f);
    d.y1 = std::round(960.0f + dy / 2.0f);
    d.x2 = std::round(540.0f + dx / 2.0f);
    d.y2 = std::round(960.0f - dy / 2.0f);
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
        // An animal thrown up by a springy prop is the prop at work, and counts as it.
        if (by == "Animal") {
            const PropKindData* k = ::PropKinds::Get(kind);
            if (!k || k->animal != AnimalAction::Spring) kind = "Turn";
        }
        mTouched.insert(std::string(kind) + ":" + prop.name());
    }
    void Close() { mClosed = true; }
    void Reset() {
        mTouched.clear();
        mClosed = false;
    }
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
        if (mSpec.start == Start::Retry) {
            // The same shots once, as a player would before trying again.
            PlayShots();
            // A dead end the shots ran into may be being said: its window fades in over the HUD
            // (and takes the round arrow's tap) before it can be seen.
            for (int i = 0; i < 30; ++i) mEngine.Frame();
            const char* again = "GameUI/n38";
            if (OnScreen("WinUI/AnimCom/n7")) {
                for (int i = 0; i < 90; ++i) mEngine.Frame();  // the success window settles
                again = "WinUI/AnimCom/n7";
            } else if (OnScreen("FailUI")) {
                // The fail window's restart, once the window has faded in far enough to take it.
                Until("FailUI/AnimCom/n7", 120);
                again = "FailUI/AnimCom/n7";
            }
            mResult.announced = false;
            if (!StartBy(again)) return mResult;
            // The fail window came up as the round arrow was tapped and took the tap: restart there.
            if (GameControl::Instance().arrowsUsed() != 0 && OnScreen("FailUI")) {
                Until("FailUI/AnimCom/n7", 120);
                if (!StartBy("FailUI/AnimCom/n7")) return mResult;
            }
            if (!EnterLevel()) return mResult;
        }
        PlayShots();
        mResult.passed = Done() && !OnScreen("FailUI");
        if (mResult.passed && OnScreen("WinUI/AnimCom/n2")) mResult.stars = LevelManager::Instance().lastStars();
        if (!mSpec.screenshotDir.empty()) Screenshot();
        mResult.pairs = GameControl::Instance().matchNum() / 2;
        for (const auto& stage : LocalData::Instance().ReadBabyList().stageBabyFiles)
            mResult.babies.insert(mResult.babies.end(), stage.babyId.begin(), stage.babyId.end());
        mResult.touched = mRecorder.List();
        Survey();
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

    /// The interstitial that may follow a result window's button, closed as a player would.
    void CloseAd() {
        if (!Until("AdUI/closeBtn", 240)) return;
        TapUi("AdUI/closeBtn");
        for (int i = 0; i < 120 && OnScreen("AdUI"); ++i) mEngine.Frame();
    }

    bool Boot() {
        int saved = mSpec.level;
        if (mSpec.start == Start::AfterPass) saved = mSpec.level > 1 ? mSpec.level - 1 : 25;
        LocalData::Instance().SetLevel(saved);
        if (!mEngine.Scenes().LoadSceneNow("Loading")) return Fail("the game's scenes are missing or broken");
        if (!Until("MainUI/bg", 600)) return Fail("the main menu did not appear");
        // The menu takes taps once the transition over it has played.
        for (int i = 0; i < 120 && OnScreen("TransitionUI"); ++i) mEngine.Frame();
        if (mSpec.start == Start::AfterPass) {
            if (!StartBy("MainUI/bg")) return Fail("the level before did not start");
            for (const Drag& d : mSpec.previousShots) {
                FireRaw(d);
                for (int f = 0; f < d.wait; ++f) mEngine.Frame();
            }
            if (!Until("WinUI/AnimCom/n2", 60 * 40)) return Fail("the level before was not passed by its solution");
            for (int i = 0; i < 90; ++i) mEngine.Frame();  // the success window settles
            return StartBy("WinUI/AnimCom/n2") && EnterLevel();
        }
        return StartBy("MainUI/bg") && EnterLevel();
    }

    /// Taps the button that starts a level and lets the level settle. The
    /// first start waits as autoplay does (the HUD, then 40 frames); every
    /// later one waits exactly as many frames after its tap, so that the
    /// shots of a replay meet the level at the same moments after its start.
    bool StartBy(const char* button) {
        const long long tapped = mEngine.GetTime().frameCount();
        TapUi(button);
        CloseAd();
        if (!Until("GameUI", 300)) return Fail("the level did not start");
        if (mStartFrames == 0) {
            for (int i = 0; i < 40; ++i) mEngine.Frame();  // the transition and the level settle
            mStartFrames = mEngine.GetTime().frameCount() - tapped;
            return true;
        }
        while (mEngine.GetTime().frameCount() - tapped < mStartFrames) mEngine.Frame();
        if (mEngine.GetTime().frameCount() - tapped > mStartFrames)
            return Fail("the level took longer to start than from the menu");
        return true;
    }

    /// Waits for the level to be in play and takes hold of it; what an
    /// earlier attempt recorded is forgotten.
    bool EnterLevel() {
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
        mAnimals.clear();
        for (Animal* a : animals) mAnimals.emplace_back(a);
        mWasHit.assign(mAnimals.size(), false);
        mOldPos.clear();
        mNewPos.clear();
        // Below the lowest solid thing of the level is below the world.
        std::vector<engine::Collider2D*> colliders;
        mLevel->GetComponentsInChildren<engine::Collider2D>(colliders);
        mFloor = 0;
        for (engine::Collider2D* c : colliders) mFloor = std::min(mFloor, c->transform().position().y);
        mFloor -= kBelowLowest;
        mRecorder.Reset();
        mResult.shotsUsed = 0;
        mResult.frames = 0;
        mResult.hit.clear();
        mPassedSeen = false;
        mBestGap = 1e9f;
        mLastCloser = 0;
        return true;
    }

    bool Fail(const char* why) {
        mResult.error = why;
        return false;
    }

    /// Fires the shots, then plays on until the level is done or nothing
    /// that could still finish it moves.
    void PlayShots() {
        for (std::size_t i = 0; i < mSpec.shots.size(); ++i) {
            if (mSpec.continueAfterFail && mResult.announced && !mPassedSeen && !GoOn()) break;
            if (Done()) break;
            const Drag& d = mSpec.shots[i];
            if (Fire(d)) break;
            ++mResult.shotsUsed;
            if (Done()) break;
            for (int f = 0; f < d.wait && !Done(); ++f) Frame();
        }
        int calm = 0;
        for (int f = 0; f < mSpec.settleLimit && !Done(); ++f) {
            Frame();
            calm = Moving() ? 0 : calm + 1;
            if (calm >= 30) break;
        }
    }

    /// Back to the level past the fail window, by its "continue"; false when it cannot be taken.
    bool GoOn() {
        const char* goOn = "FailUI/AnimCom/n4";
        if (!Until(goOn, 120)) return false;
        // The window takes taps once it has faded in far enough: tap until it goes.
        for (int tries = 0; tries < 8 && OnScreen("FailUI"); ++tries) {
            if (OnScreen(goOn)) TapUi(goOn);
            for (int i = 0; i < 30 && OnScreen("FailUI"); ++i) mEngine.Frame();
        }
        if (OnScreen("FailUI")) return false;
        mResult.announced = false;
        ++mResult.continued;
        return true;
    }

    void FireRaw(const Drag& d) {
        const app::ScreenDrag s =
            app::ReferenceDragToScreen(d.x1, d.y1, d.x2, d.y2, mEngine.screenWidth(), mEngine.screenHeight(),
                                       engine::GRoot::Of(mEngine).contentScaleFactor());
        engine::Finger(mEngine, [this] {
            mEngine.Frame();
            return true;
        }).Drag({s.fromX, s.fromY}, {s.toX, s.toY}, d.frames);
    }

    /// Fires one shot; true when the level was passed during it.
    bool Fire(const Drag& d) {
        const app::ScreenDrag s =
            app::ReferenceDragToScreen(d.x1, d.y1, d.x2, d.y2, mEngine.screenWidth(), mEngine.screenHeight(),
                                       engine::GRoot::Of(mEngine).contentScaleFactor());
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
        for (std::size_t i = 0; i < mAnimals.size(); ++i) {
            Animal* a = mAnimals[i].Get();
            if (!a || mWasHit[i] || a->state == AnimalState::Normal || a->state == AnimalState::Eye) continue;
            mWasHit[i] = true;
            mResult.hit.push_back(a->gameObject().name());
        }
        if (!mPassedSeen && PairsMet()) {
            mPassedSeen = true;
            mRecorder.Close();  // what happens after the pass did not make it
        }
        if (OnScreen("FailUI")) mResult.announced = true;
        // Where each animal stood half a second and a second ago.
        if (mResult.frames % 30 == 0) {
            mOldPos = mNewPos;
            mNewPos.clear();
            for (auto& h : mAnimals) mNewPos.push_back(h.Get() ? h.Get()->transform().position() : engine::Vec3{});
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

    bool Done() {
        if (mResult.announced) return true;  // the game said the level cannot be finished
        if (!mSpec.untilPassWindow) return mPassedSeen;
        return OnScreen("WinUI/AnimCom/n2");
    }

    /// Summed distance between walking partners; 0 when none walks.
    float WalkingGap() {
        float gap = 0;
        for (auto& h : mAnimals) {
            Animal* a = h.Get();
            if (!a || a->state != AnimalState::Match) continue;
            if (engine::Transform* p = a->matchTrans()) gap += (p->position() - a->transform().position()).Magnitude();
        }
        return gap;
    }

    /// Whether an arrow still flies, a loose body still moves, or a pair in
    /// love still gets closer (or did within the last few seconds).
    bool Moving() {
        mArrows.clear();
        if (mLevel) mLevel->GetComponentsInChildren<Arrow>(mArrows);
        for (Arrow* a : mArrows) {
            if (a->transform().position().y < mFloor) continue;
            if (a->state() == Arrow::State::Flying || a->state() == Arrow::State::Bounced) return true;
            if (a->state() == Arrow::State::Dropped && a->rig && a->rig->velocity().Magnitude() > 0.05f) return true;
        }
        // The pass check runs a little after the last step of the pairs' chain.
        if (mPassedSeen && mSpec.untilPassWindow) return true;
        bool walking = false;
        for (auto& h : mAnimals)
            if (Animal* a = h.Get(); a && a->state == AnimalState::Match) walking = true;
        if (!walking) return false;
        const float gap = WalkingGap();
        if (gap < mBestGap - 0.05f) {
            mBestGap = gap;
            mLastCloser = mResult.frames;
        }
        // Partners that stopped getting closer are stuck; the game gets a few
        // seconds more to say so before the run gives up on them.
        if (mResult.frames - mLastCloser < kStuckFrames + kAnnounceFrames) return true;
        if (!mPassedSeen) mResult.stuck = true;
        return false;
    }

    /// Nothing solid under the animal's feet within a little, and no joint holding it.
    bool Unsupported(Animal& a, std::size_t index) {
        engine::GameObject& o = a.gameObject();
        if (index >= mOldPos.size() || (mOldPos[index] - a.transform().position()).Magnitude() > 0.02f)
            return false;  // it moved within the last second: not hanging still
        if (auto* body = o.GetComponent<engine::Rigidbody2D>(); body && body->velocity().Magnitude() > 0.05f)
            return false;  // on its way somewhere
        if (auto* joint = o.GetComponent<engine::HingeJoint2D>(); joint && joint->enabled()) return false;
        const engine::Vec3 p = a.transform().position();
        float half = 0.5f, width = 0.5f;
        if (auto* box = o.GetComponent<engine::BoxCollider2D>()) {
            const engine::Vec3 s = a.transform().lossyScale();
            half = box->size().y * std::fabs(s.y) * 0.5f - box->offset().y * s.y;
            width = box->size().x * std::fabs(s.x) * 0.5f;
        }
        for (float side : {0.0f, -0.8f, 0.8f}) {
            mHits.clear();
            // Every layer: the world's own edges and pit floors hold animals up too.
            engine::Physics2D::RaycastAll({p.x + side * width, p.y}, {0, -1}, half + 0.3f, mHits, ~0);
            for (const auto& h : mHits) {
                if (!h.collider || h.collider->isTrigger() || &h.collider->gameObject() == &o) continue;
                if (h.rigidbody && &h.rigidbody->gameObject() == &o) continue;
                return false;
            }
        }
        return true;
    }

    /// Where everything came to rest: lost and floating animals, and the digest.
    void Survey() {
        std::string d;
        char buf[160];
        std::snprintf(buf, sizeof buf, "passed %d shots %d frames %d pairs %d fail %d;", mResult.passed,
                      mResult.shotsUsed, mResult.frames, mResult.pairs, mResult.announced);
        d += buf;
        for (const auto& h : mResult.hit) d += " hit " + h;
        for (const auto& t : mResult.touched) d += " touched " + t;
        for (std::size_t i = 0; i < mAnimals.size(); ++i) {
            Animal* a = mAnimals[i].Get();
            if (!a) continue;
            const engine::Vec3 p = a->transform().position();
            std::snprintf(buf, sizeof buf, "; %s %s %.4f %.4f", a->gameObject().name().c_str(), a->stateName(), p.x,
                          p.y);
            d += buf;
            if (a->state != AnimalState::Normal && a->state != AnimalState::Eye) ++mResult.inLove;
            if (p.y < mFloor) {
                mResult.lost.push_back(a->gameObject().name());
            } else if (a->state != AnimalState::MatchEnd && !mPassedSeen && !mResult.announced && Unsupported(*a, i)) {
                mResult.floating.push_back(a->gameObject().name());
            }
        }
        mArrows.clear();
        if (mLevel) mLevel->GetComponentsInChildren<Arrow>(mArrows);
        for (Arrow* a : mArrows) {
            const engine::Vec3 p = a->transform().position();
            std::snprintf(buf, sizeof buf, "; arrow %.4f %.4f", p.x, p.y);
            d += buf;
        }
        mResult.gap = WalkingGap();
        mResult.digest = d;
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
    std::vector<engine::RaycastHit2D> mHits;
    std::vector<engine::Vec3> mOldPos, mNewPos;
    bool mPassedSeen = false;
    float mFloor = kGoneBelow;
    float mBestGap = 1e9f;
    int mLastCloser = 0;
    int mShots = 0;
    long long mStartFrames = 0;  ///< frames from the first start's tap to its first shot
};

}  // namespace

Drag DragFor(float angleDeg, float power, int frames, int wait) {
    const float a = angleDeg * kPi / 180.0f;
    return Centred(power * std::cos(a), power * std::sin(a), frames, wait);
}

float AngleOf(const Drag& d) { return std::atan2(-(d.y2 - d.y1), d.x2 - d.x1) * 180.0f / kPi; }

float PowerOf(const Drag& d) { return std::hypot(d.x2 - d.x1, d.y2 - d.y1); }

Drag Nudged(const Drag& d, float dAngle, float dPower) {
    const float a = (AngleOf(d) + dAngle) * kPi / 180.0f;
    const float p = std::max(0.0f, PowerOf(d) + dPower);
    Drag n = d;
    n.x2 = std::round((d.x1 + p * std::cos(a)) * 10.0f) / 10.0f;
    n.y2 = std::round((d.y1 - p * std::sin(a)) * 10.0f) / 10.0f;
    return n;
}

bool RunResult::SilentDeadEnd() const {
    if (passed || announced) return false;
    if (stuck) return true;
    // An animal in love that fell out of the world or hangs in the air can
    // never meet its partner.
    return (!lost.empty() || !floating.empty()) && inLove > 0;
}

RunResult Run(const RunSpec& spec, const std::filesystem::path& saveDir, const std::filesystem::path& assetsDir) {
    // A new player each time: nothing saved by an earlier run carries over.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(saveDir, ec)) std::filesystem::remove_all(e.path(), ec);
    // No interstitials: the level after a pass starts as promptly as from the menu.
    std::ofstream(saveDir / "sdk.json") << "{\"testAds\": false}\n";
    // Each run boots its own engine: a fresh game.
    Runner runner(spec, saveDir, assetsDir);
    return runner.Play();
}

}  // namespace levelcheck
