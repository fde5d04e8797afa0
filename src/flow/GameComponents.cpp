/*
 * Enters behaviours into the global component registry, each under a text name, and then lets the
 * camera code add its own.
 */
#include "flow/GameComponents.h"

#include "camera/CameraMove.h"
#include "flow/DontDestroy.h"
#include "platform/core/ComponentRegistry.h"
#include "services/GASDK.h"
#include "services/TenjinSDK.h"
#include "services/UmengSDK.h"
#include "ui/Guide.h"

void RegisterGameComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    registry.Register<DontDestroy>("DontDestroy");
    registry.Register<UmengSDK>("UmengSDK");
    registry.Register<GASDK>("GASDK");
    registry.Register<TenjinSDK>("TenjinSDK");
    // Besides its name, Guide registers its finger member as a field, tied to the text "finger".
    registry.Register<Guide>("Guide").Field("finger", &Guide::finger);
    RegisterCameraComponents();
    // The play field's behaviours register here as they are written.
}
