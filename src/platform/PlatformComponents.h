#pragma once
// Registers every component type the platform offers (cameras, renderers,
// physics, audio, ...) with an engine's registry: the platform's one list,
// run by engine::Boot.

namespace engine {
class ComponentRegistry;
void RegisterPlatformComponents(ComponentRegistry& registry);
}  // namespace engine
