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

    /// The level table ID for the level number to play (wrapping past the last row):
    /// the saved level number, or the one chosen on the level map.
    std::string GetCurLevelId() const;
    /// The level map's choice: the next EnterLevel plays level number `level`
    /// (1 .. the saved level) instead of the saved one; 0 (or a number out of
    /// that range) goes back to the saved level. The saved level is never changed.
    void ChooseLevel(int level);
    /// The level number chosen on the map; 0 when play follows the saved level.
    int chosenLevel() const { return mChosenLevel; }
    /// The level number EnterLevel plays: the chosen one, else the saved one.
    int LevelToPlay() const;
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
    /// The level's par, the fewest arrows that pass it, from its template's
    /// "par" member; 0 when the template gives none (or a bad one).
    int GetPar() const { return mPar; }
    /// The stars of the last pass (1..3), and whether they beat the best of
    /// an earlier pass of the same level (a first pass is no "new best").
    int lastStars() const { return mLastStars; }
    bool lastStarsNewBest() const { return mLastNewBest; }
    /// Coins a pass earns for each star.
    static constexpr int kCoinsPerStar = 10;
    /// The coins the last pass earned (saved to Money as it passed).
    int lastCoins() const { return mLastCoins; }

    /// Asks the render module to warm the templates of the level EnterLevel would play
    /// next and of its background where the level stands, so on screen the level's first
    /// frame finds its pictures made and its template parsed. The success window and the
    /// main menu call it while the player looks at them. Changes nothing the game reads.
    void PrefetchLevel();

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
    int mPar = 0;
    int mLastStars = 0;
    bool mLastNewBest = false;
    int mLastCoins = 0;
    int mChosenLevel = 0;
};
