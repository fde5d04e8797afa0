#pragma once
// Registers the camera behaviours.

namespace engine {
class ComponentRegistry;
}

void RegisterCameraComponents(engine::ComponentRegistry& registry);
