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
