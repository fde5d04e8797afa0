#pragma once
// The one owner of the game's services for a run: the engine holds it, so a
// fresh engine is a fresh game, and in a shipping run (one engine for the
// whole process) the services live as long as the process.
//
// Game code does not name this class: each service keeps its own class-wide
// accessor (GameControl::Instance(), EventManager::Instace(), ...), defined in
// GameServices.cpp, which reaches here; a service's own folder only befriends
// this class and never includes it. A service is made on its first use and destroyed with the
// engine, after every scene object is gone (so a component's teardown may
// still reach the services), in the order written in GameServices.cpp.
// Outside any engine (a tool, or a test of one table) the services live in
// one process-wide set instead.

#include <memory>
#include <tuple>

#include "platform/core/Engine.h"

class AppLovinAndroidSDK;
class AppLovinSDK;
class EventDotSDK;
class EventManager;
class FguiManager;
class FirebaseSDK;
class GameControl;
class GamesManager;
class LevelManager;
class LocalData;
class MusicManager;
class SDKManager;
class ToolsManager;

class GameServices final : public engine::EngineServices {
public:
    GameServices();
    ~GameServices() override;
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    /// Destroys the services in the written order (the engine runs it at its end).
    void Close() override;

    /// The services of the current engine (made on first use).
    static GameServices& Current();

    /// The service of type `T`, made on first use. Instantiated in
    /// GameServices.cpp, where every service is complete.
    template <class T>
    T& Get() {
        std::unique_ptr<T>& slot = std::get<std::unique_ptr<T>>(mServices);
        if (!slot) slot.reset(new T());
        return *slot;
    }

private:
    std::tuple<std::unique_ptr<EventManager>, std::unique_ptr<LocalData>, std::unique_ptr<ToolsManager>,
               std::unique_ptr<GamesManager>, std::unique_ptr<MusicManager>, std::unique_ptr<FirebaseSDK>,
               std::unique_ptr<EventDotSDK>, std::unique_ptr<AppLovinSDK>, std::unique_ptr<AppLovinAndroidSDK>,
               std::unique_ptr<SDKManager>, std::unique_ptr<LevelManager>, std::unique_ptr<GameControl>,
               std::unique_ptr<FguiManager>>
        mServices;
};
