#include "game/GameServices.h"

#include "audio/MusicManager.h"
#include "data/LocalData.h"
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

GameServices::GameServices() = default;

GameServices::~GameServices() { Close(); }

void GameServices::Close() {
    // The written order: windows first (they leave the screen and stop
    // listening), then play control and level progression, the ad and
    // analytics services, audio and the switches, the saved data and helpers,
    // and the event bus last, since every other teardown may still remove a
    // listener from it.
    // While a service is destroyed its accessor still reaches it (not a new one).
    auto drop = [](auto& slot) {
        delete slot.get();
        (void)slot.release();
    };
    drop(std::get<std::unique_ptr<FguiManager>>(mServices));
    drop(std::get<std::unique_ptr<GameControl>>(mServices));
    drop(std::get<std::unique_ptr<LevelManager>>(mServices));
    drop(std::get<std::unique_ptr<SDKManager>>(mServices));
    drop(std::get<std::unique_ptr<AppLovinAndroidSDK>>(mServices));
    drop(std::get<std::unique_ptr<AppLovinSDK>>(mServices));
    drop(std::get<std::unique_ptr<EventDotSDK>>(mServices));
    drop(std::get<std::unique_ptr<FirebaseSDK>>(mServices));
    drop(std::get<std::unique_ptr<MusicManager>>(mServices));
    drop(std::get<std::unique_ptr<GamesManager>>(mServices));
    drop(std::get<std::unique_ptr<ToolsManager>>(mServices));
    drop(std::get<std::unique_ptr<LocalData>>(mServices));
    drop(std::get<std::unique_ptr<EventManager>>(mServices));
    // A teardown above may have made a service again: the tuple's own
    // destruction lets go of it.
}

GameServices& GameServices::Current() {
    if (engine::Engine* e = engine::Engine::Current()) return e->Services<GameServices>();
    static GameServices detached;
    return detached;
}

// Each service's accessor, written here beside the owner so that no service's folder
// needs to know it: the services only befriend it.
EventManager& EventManager::Instace() { return GameServices::Current().Get<EventManager>(); }
GameControl& GameControl::Instance() { return GameServices::Current().Get<GameControl>(); }
LevelManager& LevelManager::Instance() { return GameServices::Current().Get<LevelManager>(); }
GamesManager& GamesManager::Instance() { return GameServices::Current().Get<GamesManager>(); }
FguiManager& FguiManager::Instance() { return GameServices::Current().Get<FguiManager>(); }
EventDotSDK& EventDotSDK::Instance() { return GameServices::Current().Get<EventDotSDK>(); }
SDKManager& SDKManager::Instance() { return GameServices::Current().Get<SDKManager>(); }
AppLovinAndroidSDK& AppLovinAndroidSDK::Instance() { return GameServices::Current().Get<AppLovinAndroidSDK>(); }
FirebaseSDK& FirebaseSDK::Instance() { return GameServices::Current().Get<FirebaseSDK>(); }
AppLovinSDK& AppLovinSDK::Instance() { return GameServices::Current().Get<AppLovinSDK>(); }
MusicManager& MusicManager::Instance() { return GameServices::Current().Get<MusicManager>(); }
ToolsManager& ToolsManager::Instace() { return GameServices::Current().Get<ToolsManager>(); }
LocalData& LocalData::Instance() { return GameServices::Current().Get<LocalData>(); }
