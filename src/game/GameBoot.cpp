#include "game/GameBoot.h"

#include "game/GameComponents.h"

std::unique_ptr<engine::Engine> BootGame(engine::EngineConfig config, const engine::BootOptions& options) {
    RegisterGameComponents();
    return engine::Boot(std::move(config), options);
}
