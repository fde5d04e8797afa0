#pragma once
// Which level is played: the saved level number wraps onto the 25 rows of the
// level table; entering a level places its template under "GameLevel";
// passing it advances the saved level and opens the success window.

#include <string>

#include "data/Level_Config.h"
#include "platform/core/Handle.h"

namespace engine {
class GameObject;
}

class LevelManager {
public:
    static LevelManager& Instance();

    /// The level table ID for the saved level number (wrapping past the last row).
    std::string GetCurLevelId() const;
    int GetCurLevel() const { return mCurLevel; }
    int GetLevelTargetCount() const { return mLevelTarget; }
    const std::string& curLevelId() const { return mCurLevelId; }

    /// Starts the level of the saved level number.
    void EnterLevel();
    /// Starts the last entered level again.
    void RetryLevel();
    /// Completes the level, advances the saved level, opens the success window.
    void LevelPass();
    void LevelFail();
    /// Changes nothing the game reads (the fail window calls it before EnterLevel).
    void ResetLevelData() {}

private:
    friend class GameServices;  // makes and destroys the one instance
    LevelManager() { Init(); }
    void Init();
    void PlaceLevel();
    void LevelComp();

    const Level_Config::Map* levelCfg = nullptr;
    engine::Handle<engine::GameObject> levelParent;
    int mLevelTarget = 0;
    std::string mCurLevelId = "1";
    int mCurLevel = 1;
};
