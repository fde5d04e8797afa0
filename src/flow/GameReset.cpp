/*
 * Calls the static reset of each service in turn, from the windows down to the saved data and SDK
 * wrappers, then resets the config tables.
 */
#include "flow/GameReset.h"

#include "audio/MusicManager.h"
#include "data/Level_Config.h"
#include "data/LocalData.h"
#include "data/Merge_Config.h"
#include "data/Person_Config.h"
#include "data/ToolsManager.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "flow/GamesManager.h"
#include "flow/LevelManager.h"
#include "services/AppLovinAndroidSDK.h"
#include "services/AppLovinSDK.h"
#include "services/EventDotSDK.h"
#include "services/FirebaseSDK.h"
#include "services/SDKManager.h"
#include "ui/FguiManager.h"

void ResetGameSingletons() {
    FguiManager::ResetForTests();
    GameControl::ResetForTests();
    LevelManager::ResetForTests();
    GamesManager::ResetForTests();
    MusicManager::ResetForTests();
    EventManager::ResetForTests();
    LocalData::ResetForTests();
    ToolsManager::ResetForTests();
    AppLovinSDK::ResetForTests();
    AppLovinAndroidSDK::ResetForTests();
    FirebaseSDK::ResetForTests();
    EventDotSDK::ResetForTests();
    SDKManager::ResetForTests();
    // The tables come after their users: GameControl and LevelManager hold pointers to the merge
    // and level tables, so they are reset before what they point at.
    Level_Config::ResetForTests();
    Merge_Config::ResetForTests();
    Person_Config::ResetForTests();
}
