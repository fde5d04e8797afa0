/*
 * Registers the game's components first, then passes the configuration to the engine's boot.
 */
#include "flow/GameBoot.h"

#include "flow/GameComponents.h"

std::unique_ptr<engine::Engine> BootGame(engine::EngineConfig config, const engine::BootOptions& options) {
    RegisterGameComponents();
    return engine::Boot(std::move(config), options);
}
