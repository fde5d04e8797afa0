#include "flow/GameControl.h"

#include <algorithm>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/Person_Config.h"
#include "flow/Celebration.h"
#include "flow/EventManager.h"
#include "flow/LevelManager.h"
#include "flow/PlayHud.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/tween/GTween.h"
#include "playfield/DeadEndWatch.h"
#include "playfield/Fx.h"
#include "playfield/WorldEdges.h"
#include "ui/FailWnd.h"
#include "ui/FguiManager.h"
#include "ui/SettingWnd.h"

using namespace engine;

namespace {
// The kiss and the baby's reveal.
constexpr const char* kKissFx = "Prefab/fx_kiss";
constexpr const char* kBabyFx = "Prefab/fx_baby";
constexpr float kKissHeight = 0.7f;     // world units above the pair's feet
constexpr float kBabyShowScale = 1.6f;  // the revealed baby, times its template's size
constexpr float kBabyMiddle = 1.2f;     // world units from a baby's feet to its middle, at its template's size

// A trajectory dot's size at the start of the arc (world units): big enough to
// read on a phone; the far end keeps most of it (and of its opacity), so the
// whole arc reads on a bright sky and a dark pit alike.
constexpr Vec2 kDotSize{0.36f, 0.36f};
constexpr float kDotFarSize = 0.7f;   // the last dot's size, times the first's
constexpr float kDotFarAlpha = 0.6f;  // the last dot's opacity
// The dot where the arc meets what it would hit: larger, fully opaque.
constexpr float kHitDotSize = 1.35f;
// Dots closer than this to the bow (world units) fade out toward it.
constexpr float kDotClearOfBow = 0.8f;

GameObject* FindObject(const char* name) {
    Engine* e = Engine::Current();
    return e ? e->GetWorld().Find(name) : nullptr;
}

// Destroys every child of `parent`, last first.
void DestroyChildren(GameObject* parent) {
    if (!parent) return;
    for (int i = parent->transform().childCount() - 1; i >= 0; --i)
        DestroyImmediate(&parent->transform().GetChild(i)->gameObject());
}
}  // namespace

Transform* GameControl::StayMatchTrans() const {
    GameObject* o = mStayMatchTrans.Get();
    return o ? &o->transform() : nullptr;
}

void GameControl::SetStayMatchTrans(Transform* t) { mStayMatchTrans = t ? &t->gameObject() : nullptr; }

void GameControl::FindParents() {
    if (!mPointsParent) mPointsParent = FindObject(SceneNames::Points);
    if (!mLevelParent) mLevelParent = FindObject(SceneNames::GameLevel);
}

// ---- level start ---------------------------------------------------------------------

void GameControl::ResetData() {
    FindParents();
    if (!mMergeCfg) {
        Merge_Config::Load();
        mMergeCfg = &Merge_Config::GetAll();
    }
    mDelayCall.clear();
    // The abandoned level's timers must not reach into the next level.
    GTween::Kill(mLevelTimers.get());
    mLevelTimers = std::make_unique<Trackable>();
    // So must the HUD's hearts still flying toward the old level's slots.
    FguiManager& ui = FguiManager::Instance();
    if (ui.WndIsShowing(FGUIWndName::GameUI))
        if (PlayHud* hud = ui.GetWndByResName(FGUIWndName::GameUI)->asPlayHud()) hud->StopFlights();
    ClearAll();
    // Every attempt plays in a physics world of its own, with its steps falling at the same
    // moments after its start: a retry, or the level after a pass, plays out exactly as the
    // same level does in a fresh game.
    if (PhysicsScene2D* physics = Physics2D::Scene(); physics && !physics->RenewWorld())
        Debug::Log("GameControl: physics bodies outlived the level; its world is kept");
    if (Engine* e = Engine::Current()) e->GetTime().RestartFixedSteps();
    mStayMatchTrans = nullptr;
    mMatchNum = 0;
    mCreateBabyTimes = 0;
    mPassed = false;
    mArrowsUsed = 0;
    mDeadEnds = 0;
    mLevelBabies.clear();
    mLevelBabiesNew.clear();
}

void GameControl::ClearAll() { DestroyChildren(mLevelParent.Get()); }

void GameControl::LevelStart() {
    SettingWnd::CloseIfOpen();
    ResetData();
    CreateBg();
    LevelManager::Instance().EnterLevel();
    CreateWorldEdges();
    PlayHud::Open();
    MusicManager::Instance().PlayBGM(Audio::BgmPlay);
}

void GameControl::RetryStart() {
    SettingWnd::CloseIfOpen();
    ResetData();
    CreateBg();
    LevelManager::Instance().RetryLevel();
    CreateWorldEdges();
    PlayHud::Open();
    MusicManager::Instance().PlayBGM(Audio::BgmPlay);
}

void GameControl::CreateBg() {
    FindParents();
    const Level_ConfigData* row = Level_Config::Get(LevelManager::Instance().GetCurLevelId());
    if (!row || !mLevelParent) return;
    Instantiate(std::string(LoadResUrl::Prefab) + row->PrefabBG, &mLevelParent->transform());
}

void GameControl::CreateWorldEdges() {
    FindParents();
    if (!mLevelParent) return;
    GameObject* edges = mLevelParent->world().CreateGameObject("WorldEdges", &mLevelParent->transform());
    edges->AddComponent<WorldEdges>();
    edges->AddComponent<DeadEndWatch>();
}

void GameControl::LevelDeadEnd(const char* why) {
    if (mPassed) return;
    ++mDeadEnds;
    Debug::Log(std::string("GameControl: level ") + std::to_string(LevelManager::Instance().GetCurLevel()) +
               " cannot be finished (" + why + ")");
    MusicManager::Instance().StopSampleSound(Audio::Walk);
    FguiManager& ui = FguiManager::Instance();
    if (!ui.WndIsShowing("FailUI")) ui.OpenWnd<FailWnd>(FGUIPkgName::EndPkg, "FailUI", WndLayer::Midle);
}

void GameControl::CreateCupid() {
    FindParents();
    if (!mLevelParent) return;
    GameObject* cupid = Instantiate(LoadResUrl::ShowCupid, &mLevelParent->transform());
    if (cupid) cupid->transform().SetLocalScale(cupid->transform().localScale() * 1.3f);
}

// ---- trajectory dots -------------------------------------------------------------------

// The dots stay under the points parent, shown or hidden: a frame of aiming
// moves the ones it keeps, shows more from the hidden ones (or new ones) and
// hides the rest. So dot i is the same object in every frame of a press, and
// nothing is re-parented or switched on and off while the arc only moves.

void GameControl::RecycleAllPoint() {
    FindParents();
    GameObject* points = mPointsParent.Get();
    if (!points) return;
    for (int i = points->transform().childCount() - 1; i >= 0; --i)
        points->transform().GetChild(i)->gameObject().SetActive(false);
}

void GameControl::CreatePoints(const std::vector<Vec2>& pointList, bool endsOnHit) {
    FindParents();
    GameObject* points = mPointsParent.Get();
    if (!points) return;
    Transform& parent = points->transform();
    int index = 0;
    for (const Vec2& p : pointList) {
        GameObject* dot = nullptr;
        if (index < parent.childCount()) dot = &parent.GetChild(index)->gameObject();
        if (!dot) dot = Instantiate(LoadResUrl::Point, &parent);
        if (!dot) break;  // the dot template is missing (logged once per try)
        dot->transform().SetPosition({p.x, p.y, 0});
        dot->SetActive(true);
        // Along the arc the dots shrink and fade, so the near part reads
        // strongest and the far end trails off; the first ones come out of
        // the bow rather than sitting on the archer's hand.
        if (auto* r = dot->GetComponent<SpriteRenderer>()) {
            const float t =
                pointList.size() > 1 ? static_cast<float>(index) / static_cast<float>(pointList.size() - 1) : 0.0f;
            const float near = std::clamp((p - pointList.front()).Magnitude() / kDotClearOfBow, 0.0f, 1.0f);
            r->color.a = (1.0f - (1.0f - kDotFarAlpha) * t) * near;
            r->size = kDotSize * (1.0f - (1.0f - kDotFarSize) * t);
            if (endsOnHit && index + 1 == static_cast<int>(pointList.size()) && index > 0) {
                r->color.a = 1.0f;
                r->size = kDotSize * kHitDotSize;
            }
        }
        ++index;
    }
    for (int i = index; i < parent.childCount(); ++i) parent.GetChild(i)->gameObject().SetActive(false);
}

int GameControl::hiddenPoints() const {
    const GameObject* points = mPointsParent.Get();
    if (!points) return 0;
    int n = 0;
    for (int i = 0; i < points->transform().childCount(); ++i)
        n += points->transform().GetChild(i)->gameObject().activeSelf() ? 0 : 1;
    return n;
}

// ---- pairs, hearts and babies ------------------------------------------------------------

void GameControl::CreateBaby(const std::string& manId, const std::string& womenId, Vec3 startPos) {
    ++mCreateBabyTimes;
    if (mCreateBabyTimes != 2) {
        mFirstMeetPos = startPos;
        return;
    }
    mCreateBabyTimes = 0;
    if (!mMergeCfg) {
        Merge_Config::Load();
        mMergeCfg = &Merge_Config::GetAll();
    }
    std::string babyId;
    for (const auto& [id, row] : *mMergeCfg) {
        if ((row.ManID == manId && row.WomenID == womenId) || (row.WomenID == manId && row.ManID == womenId)) {
            babyId = row.BabyID;
            break;
        }
    }
    EventManager::Instace().EmitEvent(EventKey::CreateHeart, EventParam{startPos});
    MusicManager::Instance().PlaySound(Audio::Kiss);
    // Between the two faces: a burst of hearts, sparkles, and hearts rising.
    const Vec3 between = (mFirstMeetPos + startPos) * 0.5f;
    Fx::Spawn(kKissFx, {between.x, between.y + kKissHeight, between.z});
    Fx::Buzz(HapticPattern::Kiss);
    mDelayCall.push_back([this, babyId, startPos] { BabyStep(babyId, startPos); });
}

void GameControl::DelayCall() {
    if (!mDelayCall.empty()) {
        // Take the entry out first: it may queue or run further calls.
        std::function<void()> step = std::move(mDelayCall.front());
        mDelayCall.pop_front();
        step();
        return;
    }
    After(Celebration::kPassCheckDelay, [this] { CheckLevelPass(); });
}

void GameControl::After(float seconds, std::function<void()> fn) {
    GTween::DelayedCall(seconds).SetTarget(mLevelTimers.get()).OnComplete(std::move(fn));
}

void GameControl::ShowWhiteEye() {
    if (LevelManager::Instance().GetLevelTargetCount() == mMatchNum / 2)
        EventManager::Instace().EmitEvent(EventKey::WhiteEye, EventParam{});
}

void GameControl::NoBaby() {
    EventManager::Instace().EmitEvent(EventKey::ShowNewBabyTip, EventParam{1});
    After(0.1f, [this] { DelayCall(); });
}

void GameControl::BabyStep(const std::string& babyId, Vec3 startPos) {
    ShowWhiteEye();
    if (babyId.empty()) {
        mLevelBabies.emplace_back();
        mLevelBabiesNew.push_back(false);
        Debug::Log("没有baby 生成");
        NoBaby();
        return;
    }
    const Person_ConfigData* person = Person_Config::Get(babyId);
    GameObject* baby = nullptr;
    if (person && mLevelParent)
        baby = Instantiate(std::string(LoadResUrl::Prefab) + person->PreabName, &mLevelParent->transform());
    if (!baby) {
        // The baby's template is missing: the chain goes on as for a pair without a baby.
        mLevelBabies.emplace_back();
        mLevelBabiesNew.push_back(false);
        NoBaby();
        return;
    }
    ShowBaby(baby, startPos);
    const bool isNew = !CheckHasBabyId(babyId);
    mLevelBabies.push_back(babyId);
    mLevelBabiesNew.push_back(isNew);
    if (isNew) {
        EventManager::Instace().EmitEvent(EventKey::ShowNewBabyTip, EventParam{0});
        AddBabyId(babyId);
    }
}

void GameControl::ShowBaby(GameObject* baby, Vec3 startPos) {
    if (!baby) return;
    MusicManager::Instance().PlaySound(Audio::Baby);
    GameObject* showPos = FindObject(SceneNames::BabyShowPos);
    const Vec3 end = showPos ? showPos->transform().position() : startPos;
    Handle<GameObject> h(baby);
    baby->transform().SetPosition(startPos);
    // The reveal: the baby pops out of a burst of sparkles, bigger than life
    // for a moment, and settles at a size that reads on a phone.
    MusicManager::Instance().PlaySound(Audio::Pop);
    Fx::Spawn(kBabyFx, startPos + Vec3{0, kBabyMiddle, 0});
    const Vec3 size = baby->transform().localScale() * kBabyShowScale;
    baby->transform().SetLocalScale({0, 0, 0});
    GTween::To(0.0f, 1.0f, 0.45f).SetEase(EaseType::BackOut).SetTarget(baby).OnUpdate([h, size](GTweener& t) {
        if (h) h->transform().SetLocalScale(size * t.floatValue());
    });
    // Both tweens belong to the baby: they stop with it when the level is cleared.
    GTween::To(startPos, end, Celebration::kBabyMove)
        .SetTarget(baby)
        .OnUpdate([h](GTweener& t) {
            if (h) h->transform().SetPosition(t.value());
        })
        .OnComplete([this, h, size] {
            if (!h) return;
            // The pair that completes the level: the card comes soon after
            // the baby is seen (it shows the baby again), not after its flight.
            if (mMatchNum / 2 >= LevelManager::Instance().GetLevelTargetCount())
                After(Celebration::kLastBabyHold, [this] { CheckLevelPass(); });
            // The pop may still be settling: it ends at the size it meant to reach.
            GTween::Kill(h.Get());
            h->transform().SetLocalScale(size);
            // Arrived where everyone can see it: a second sparkle.
            Fx::Spawn(kBabyFx, h->transform().position() + Vec3{0, kBabyMiddle * kBabyShowScale, 0});
            GTween::To(h->transform().localScale(), Vec3{0, 0, 0}, Celebration::kBabyShrink)
                .SetDelay(Celebration::kBabyHold)
                .SetTarget(h.Get())
                .OnUpdate([h](GTweener& t) {
                    if (h) h->transform().SetLocalScale(t.value());
                })
                .OnComplete([this] { DelayCall(); });
            // While it shrinks it flies up into the heart bar, where the
            // pair's heart went.
            const Vec3 from = h->transform().position();
            const Vec3 to = HeartBarWorld(from);
            GTween::To(from, to, Celebration::kBabyShrink)
                .SetDelay(Celebration::kBabyHold)
                .SetEase(EaseType::QuadOut)
                .SetTarget(h.Get())
                .OnUpdate([h](GTweener& t) {
                    if (h) h->transform().SetPosition(t.value());
                });
        });
}

Vec3 GameControl::HeartBarWorld(Vec3 fallback) const {
    Camera* cam = Camera::main();
    FguiManager& ui = FguiManager::Instance();
    if (!cam || !ui.WndIsShowing(FGUIWndName::GameUI)) return fallback;
    UIBase* wnd = ui.GetWndByResName(FGUIWndName::GameUI);
    PlayHud* hud = wnd ? wnd->asPlayHud() : nullptr;
    float x = 0, y = 0;  // pixels, origin top-left
    if (!hud || !hud->HeartBarOnScreen(x, y)) return fallback;
    Vec3 w = cam->ScreenToWorldPoint(Camera::TopLeftToScreen({x, y}));
    w.z = fallback.z;
    return w;
}

bool GameControl::SkipCelebration() {
    const int target = LevelManager::Instance().GetLevelTargetCount();
    if (mPassed || target <= 0 || mMatchNum / 2 < target) return false;
    // The steps still waiting for their hearts run now, in order, so every
    // pair's baby is recorded (and shown on the card); then the card opens.
    while (!mDelayCall.empty()) {
        std::function<void()> step = std::move(mDelayCall.front());
        mDelayCall.pop_front();
        step();
    }
    CheckLevelPass();
    return mPassed;
}

void GameControl::CheckLevelPass() {
    // A level is passed once per entry: a second check after the target was reached does nothing.
    if (mPassed) return;
    // Another pair's heart is still flying to the HUD: passing now would close
    // the HUD, stop that heart and lose its baby. Its own step checks again.
    if (!mDelayCall.empty()) return;
    if (mMatchNum / 2 >= LevelManager::Instance().GetLevelTargetCount()) {
        mPassed = true;
        FguiManager::Instance().CloseWnd(FGUIWndName::GameUI);
        LevelManager::Instance().LevelPass();
    }
}

// ---- stage and collection --------------------------------------------------------------------

int GameControl::GetStage() const { return LocalData::Instance().Level() / 10 + 1; }

AssetbundleResource GameControl::GetBabyList() const { return LocalData::Instance().ReadBabyList(); }

// The stage whose entry the collection uses: a saved level below 1 (only a
// hand-edited or damaged save has one) counts as the first stage.
static std::size_t StageEntry(int stage) { return static_cast<std::size_t>(stage < 1 ? 1 : stage); }

void GameControl::EnsureStages(AssetbundleResource& record) {
    const std::size_t s = StageEntry(GetStage());
    bool added = false;
    while (record.stageBabyFiles.size() < s) {
        record.stageBabyFiles.emplace_back();
        added = true;
    }
    if (added) LocalData::Instance().WriteBabyList(record);
}

bool GameControl::CheckHasBabyId(const std::string& id) {
    AssetbundleResource record = GetBabyList();
    EnsureStages(record);
    const auto& ids = record.stageBabyFiles[StageEntry(GetStage()) - 1].babyId;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void GameControl::AddBabyId(const std::string& id) {
    AssetbundleResource record = GetBabyList();
    EnsureStages(record);
    record.stageBabyFiles[StageEntry(GetStage()) - 1].babyId.push_back(id);
    LocalData::Instance().WriteBabyList(record);
}
