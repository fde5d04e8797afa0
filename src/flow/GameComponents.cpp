#include "flow/GameComponents.h"

#include "camera/CameraMove.h"
#include "flow/DontDestroy.h"
#include "platform/core/ComponentRegistry.h"
#include "services/GASDK.h"
#include "services/TenjinSDK.h"
#include "services/UmengSDK.h"

void RegisterGameComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    registry.Register<DontDestroy>("DontDestroy");
    registry.Register<UmengSDK>("UmengSDK");
    registry.Register<GASDK>("GASDK");
    registry.Register<TenjinSDK>("TenjinSDK");
    RegisterCameraComponents();
    // The play field's behaviours register here as they are written.
}
