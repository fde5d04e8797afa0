/*
 * Turns the saved or chosen level number into a table row, places that row's template and settles
 * the result of a pass. EnterLevel fixes the row ID and the level number; RetryLevel, the
 * analytics events and LevelPass then work from those, whatever is chosen meanwhile. PlaceLevel
 * supplies the target and par, and the par is what LevelPass weighs the arrows against.
 */
#include "flow/LevelManager.h"

#include <limits>

#include "data/Constants.h"
#include "data/LocalData.h"
#include "data/Stars.h"
#include "flow/GameControl.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/RenderModule.h"
#include "services/FirebaseSDK.h"
#include "ui/FguiManager.h"
#include "ui/SucWnd.h"

void LevelManager::Init() {
    if (levelCfg) return;
    Level_Config::Load();
    levelCfg = &Level_Config::GetAll();
}

void LevelManager::ChooseLevel(int level) {
    mChosenLevel = level >= 1 && level <= LocalData::Instance().Level() ? level : 0;
}

int LevelManager::LevelToPlay() const {
    // The choice is checked again here because the saved level may have changed since ChooseLevel
    // accepted it.
    return mChosenLevel >= 1 && mChosenLevel <= LocalData::Instance().Level() ? mChosenLevel
                                                                              : LocalData::Instance().Level();
}

std::string LevelManager::GetCurLevelId() const {
    const int n = static_cast<int>(levelCfg->size());
    if (n == 0) return "1";  // no level table (logged when it was read): nothing to cycle through
    const int level = LevelToPlay();
    if (level <= n) return std::to_string(level);
    const int r = level % n;
    // IDs start at 1, so a remainder of 0 means the last row: with 25 rows, level 26 plays row 1
    // and level 50 plays row 25.
    return std::to_string(r == 0 ? n : r);
}

void LevelManager::PlaceLevel() {
    if (!levelParent) {
        if (engine::Engine* e = engine::Engine::Current()) levelParent = e->GetWorld().Find(SceneNames::GameLevel);
    }
    const Level_ConfigData* row = Level_Config::Get(mCurLevelId);
    if (!row) {
        // Only a saved level below 1 has no row; play the first one rather than nothing.
        engine::Debug::Log("LevelManager: no level row \"" + mCurLevelId + "\"; playing level 1");
        mCurLevelId = std::to_string(1);
        row = Level_Config::Get(mCurLevelId);
        if (!row) return;  // no level table at all (its log line said why)
    }
    auto tmpl = engine::Resources::Load(std::string(LoadResUrl::Level) + row->Level);
    mLevelTarget = row->Target;
    // Cleared first, so a template without a par does not inherit the previous level's.
    mPar = 0;
    if (tmpl) {
        const auto par = tmpl->extras().find("par");
        // The range is tested as long long before narrowing to int, so a huge number is rejected
        // instead of wrapping into 1..99.
        if (par != tmpl->extras().end() && par->is_number_integer() && par->get<long long>() >= 1 &&
            par->get<long long>() <= 99)
            mPar = par->get<int>();
        else if (par != tmpl->extras().end())
            engine::Debug::Log("LevelManager: level " + row->Level +
                               " has a \"par\" that is not a whole number 1..99; every pass gives three stars");
    }
    if (tmpl && levelParent) engine::Instantiate(tmpl, &levelParent->transform());
}

void LevelManager::PrefetchLevel() {
    engine::Engine* e = engine::Engine::Current();
    engine::RenderModule* render = e ? e->GetModule<engine::RenderModule>() : nullptr;
    // Without an engine, render and row are both null, so the return below also guards the later
    // use of e.
    const Level_ConfigData* row = render ? Level_Config::Get(GetCurLevelId()) : nullptr;
    if (!row) return;
    const engine::GameObject* parent = levelParent ? levelParent.Get() : e->GetWorld().Find(SceneNames::GameLevel);
    // The background first, then the level, where the level will stand.
    render->WarmTemplates({std::string(LoadResUrl::Prefab) + row->PrefabBG, std::string(LoadResUrl::Level) + row->Level},
                          parent ? &parent->transform() : nullptr);
}

void LevelManager::EnterLevel() {
    mCurLevelId = GetCurLevelId();
    // Keeps the unwrapped number: on level 26 of 25 rows the ID is "1", but stars and events are
    // filed under 26.
    mCurLevel = LevelToPlay();
    PlaceLevel();
    FirebaseSDK::Instance().LogEvent("Enter", "LevelId", std::to_string(mCurLevel));
}

void LevelManager::RetryLevel() {
    PlaceLevel();
    FirebaseSDK::Instance().LogEvent("Enter", "LevelId", std::to_string(mCurLevel));
}

void LevelManager::LevelComp() { FirebaseSDK::Instance().LogEvent("Completed", "LevelId", std::to_string(mCurLevel)); }

void LevelManager::LevelPass() {
    LevelComp();
    LocalData& saved = LocalData::Instance();
    mLastStars = StarsFor(GameControl::Instance().arrowsUsed(), mPar);
    // Must be read before RecordStars, or the new result could be compared with itself. A stored 0
    // counts as no earlier pass, so 0 to 3 is no new best while 2 to 3 is.
    const int before = saved.BestStars(mCurLevel);
    mLastNewBest = before > 0 && mLastStars > before;
    saved.RecordStars(mCurLevel, mLastStars);
    // Every pass pays its stars in coins, which buy hints.
    mLastCoins = kCoinsPerStar * mLastStars;
    // Compares against the maximum less the reward, so the sum is only formed when it stays below
    // the cap; otherwise the balance stops at kMaxMoney.
    saved.SetMoney(saved.Money() < LocalData::kMaxMoney - mLastCoins ? saved.Money() + mLastCoins
                                                                     : LocalData::kMaxMoney);
    LocalData& data = LocalData::Instance();
    // Only a pass of the furthest level moves progress on: replaying level 3 with level 7 saved
    // leaves 7. It comes before PrefetchLevel, which reads the saved level to find what to warm.
    if (data.Level() == mCurLevel && data.Level() < LocalData::kMaxLevel) data.SetLevel(data.Level() + 1);
    FguiManager::Instance().OpenWnd<SucWnd>(FGUIPkgName::EndPkg, FGUIWndName::WinUI, WndLayer::Midle);
    // While the player reads the stars, the next level's pictures are made.
    PrefetchLevel();
}

void LevelManager::LevelFail() { LevelComp(); }
