#include "flow/LevelManager.h"

#include <limits>

#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "services/FirebaseSDK.h"
#include "ui/FguiManager.h"
#include "ui/SucWnd.h"

LevelManager& LevelManager::Instance() { return GameServices::Current().Get<LevelManager>(); }

void LevelManager::Init() {
    if (levelCfg) return;
    Level_Config::Load();
    levelCfg = &Level_Config::GetAll();
}

std::string LevelManager::GetCurLevelId() const {
    const int n = static_cast<int>(levelCfg->size());
    const int level = LocalData::Instance().Level();
    if (level <= n) return std::to_string(level);
    const int r = level % n;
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
        mCurLevelId = "1";
        row = Level_Config::Get(mCurLevelId);
    }
    auto tmpl = engine::Resources::Load(std::string(LoadResUrl::Level) + row->Level);
    mLevelTarget = row->Target;
    if (tmpl && levelParent) engine::Instantiate(tmpl, &levelParent->transform());
}

void LevelManager::EnterLevel() {
    mCurLevelId = GetCurLevelId();
    mCurLevel = LocalData::Instance().Level();
    PlaceLevel();
    FirebaseSDK::Instance().LogEvent("Enter", "LevelId", std::to_string(LocalData::Instance().Level()));
}

void LevelManager::RetryLevel() {
    PlaceLevel();
    FirebaseSDK::Instance().LogEvent("Enter", "LevelId", std::to_string(mCurLevel));
}

void LevelManager::LevelComp() {
    FirebaseSDK::Instance().LogEvent("Completed", "LevelId", std::to_string(LocalData::Instance().Level()));
}

void LevelManager::LevelPass() {
    LevelComp();
    LocalData& data = LocalData::Instance();
    if (data.Level() == mCurLevel && data.Level() < LocalData::kMaxLevel) data.SetLevel(data.Level() + 1);
    FguiManager::Instance().OpenWnd<SucWnd>(FGUIPkgName::EndPkg, FGUIWndName::WinUI, WndLayer::Midle);
}

void LevelManager::LevelFail() { LevelComp(); }
