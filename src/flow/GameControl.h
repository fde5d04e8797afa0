#pragma once
// Play control: builds a level (background, level template, HUD), keeps the
// trajectory dots, the animal waiting for its partner and the count
// of met animals, turns each met pair into a heart, a kiss and, one step
// later, a baby, and checks when the level is passed. The steps after a pair
// meets run through a queue of delayed calls driven by the HUD's hearts and
// the babies' animations.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/LocalData.h"
#include "data/Merge_Config.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class GameControl {
public:
    static GameControl& Instance();

    /// The animal that was hit first and waits for a partner (null when none).
    engine::Transform* StayMatchTrans() const;
    void SetStayMatchTrans(engine::Transform* t);

    void ResetData();
    void LevelStart();
    void RetryStart();
    void CreateBg();
    void CreateCupid();
    /// The world's edges around the level just placed, and the watch for a dead end.
    void CreateWorldEdges();
    /// The level can no longer be finished (`why`: "lost", "stuck"): says so with the fail
    /// window, which offers the retry. Once per dead end; nothing after a pass.
    void LevelDeadEnd(const char* why);
    /// Dead ends announced in this level (tests and the state line).
    int deadEnds() const { return mDeadEnds; }

    /// Hides every trajectory dot (they stay, hidden, for the next press).
    void RecycleAllPoint();
    /// Shows a dot at each point (world units), in order: the dots already
    /// there first, new ones only past them; dots past the list are hidden.
    /// With `endsOnHit` the last point is where the arrow would hit something,
    /// and its dot is drawn as a mark there.
    void CreatePoints(const std::vector<engine::Vec2>& pointList, bool endsOnHit = false);

    void AddMatchNum() { ++mMatchNum; }
    void CreateBaby(const std::string& manId, const std::string& womenId, engine::Vec3 startPos);
    void DelayCall();
    void CheckLevelPass();
    /// A tap while the level's last pairs celebrate (the target is met, the
    /// card not open yet): runs the steps still queued and opens the card
    /// now. False, doing nothing, at any other time.
    bool SkipCelebration();
    void ShowBaby(engine::GameObject* baby, engine::Vec3 startPos);

    int GetStage() const;
    AssetbundleResource GetBabyList() const;
    bool CheckHasBabyId(const std::string& id);
    void AddBabyId(const std::string& id);

    // Read by the HUD, the automation state line and tests.
    int matchNum() const { return mMatchNum; }
    std::size_t pendingDelayCalls() const { return mDelayCall.size(); }
    /// Trajectory dots kept hidden for reuse.
    int hiddenPoints() const;
    /// Owner of this level's timers: killed (and replaced) by every ResetData.
    const engine::Trackable* levelTimers() const { return mLevelTimers.get(); }
    bool levelPassed() const { return mPassed; }

    /// One arrow was shot in this level (the cupid calls it for every arrow it fires).
    void CountArrow() { ++mArrowsUsed; }
    /// Arrows shot since the level (re)started.
    int arrowsUsed() const { return mArrowsUsed; }
    /// One entry per pair that met in this level, in order: the baby's ID,
    /// or empty for a pair that made no baby (the success window shows them).
    const std::vector<std::string>& levelBabies() const { return mLevelBabies; }
    /// Which of levelBabies() joined the collection for the first time.
    const std::vector<bool>& levelBabiesNew() const { return mLevelBabiesNew; }

private:
    friend class GameServices;  // makes and destroys the one instance
    GameControl() = default;
    void FindParents();
    void ClearAll();
    void ShowWhiteEye();
    void BabyStep(const std::string& babyId, engine::Vec3 startPos);
    void NoBaby();
    /// Where the HUD's heart bar is, in the world (`fallback` without a HUD on screen).
    engine::Vec3 HeartBarWorld(engine::Vec3 fallback) const;
    void EnsureStages(AssetbundleResource& record);
    /// A one-shot timer of this level.
    void After(float seconds, std::function<void()> fn);

    engine::Handle<engine::GameObject> mStayMatchTrans;
    engine::Handle<engine::GameObject> mPointsParent;
    engine::Handle<engine::GameObject> mLevelParent;
    std::deque<std::function<void()>> mDelayCall;
    const Merge_Config::Map* mMergeCfg = nullptr;
    int mMatchNum = 0;
    int mCreateBabyTimes = 0;
    engine::Vec3 mFirstMeetPos;  // where the first partner of the pair being counted met
    bool mPassed = false;
    int mArrowsUsed = 0;
    int mDeadEnds = 0;
    std::vector<std::string> mLevelBabies;
    std::vector<bool> mLevelBabiesNew;
    std::unique_ptr<engine::Trackable> mLevelTimers = std::make_unique<engine::Trackable>();
};
