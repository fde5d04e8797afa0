#include "flow/GameComponents.h"

#include "camera/CameraMove.h"
#include "platform/core/ComponentRegistry.h"

void RegisterGameComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    RegisterCameraComponents();
    // The play field's behaviours register here as they are written.
}
