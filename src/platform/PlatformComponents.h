#pragma once
// Registers every component type the platform offers (cameras, renderers,
// physics, audio, ...) with the component registry. Safe to call again.

namespace engine {
void RegisterPlatformComponents();
}
