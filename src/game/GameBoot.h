#pragma once
// The game's start-up: registers the game's component types and boots the
// engine with every module (engine::Boot). The program, the benchmarks and
// the tests' engine fixture all start here. The game's services come with
// the engine, each on its first use.

#include <memory>

#include "platform/Boot.h"

std::unique_ptr<engine::Engine> BootGame(engine::EngineConfig config, const engine::BootOptions& options = {});
