#pragma once
// The game's one list of component types: every type the game's scenes and
// templates name (scene entry, the SDK shims, the guide, the camera
// behaviours, the play field, the screen effects). BootGame registers them
// with the new engine's registry, after the platform's own.

namespace engine {
class ComponentRegistry;
}

void RegisterGameComponents(engine::ComponentRegistry& registry);
