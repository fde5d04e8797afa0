#pragma once
// The game's start-up: boots the engine with every module and the platform's
// component types (engine::Boot), then registers the game's component types
// (GameComponents, the game's one list) with that engine. The program, the
// benchmarks, the level checker and the tests' engine fixture all start here. The game's services come with
// the engine, each on its first use.

#include <memory>

#include "platform/Boot.h"

std::unique_ptr<engine::Engine> BootGame(engine::EngineConfig config, const engine::BootOptions& options = {});
