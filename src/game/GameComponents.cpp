/*
 * Fills one engine's registry with the names that scenes and templates use for the game's
 * components. Types from the camera, play field and effects folders come in through those folders'
 * own functions.
 */
#include "game/GameComponents.h"

#include "camera/CameraComponents.h"
#include "effects/EffectComponents.h"
#include "flow/DontDestroy.h"
#include "flow/GameSceneEntry.h"
#include "platform/core/ComponentRegistry.h"
#include "playfield/PlayfieldComponents.h"
#include "services/GASDK.h"
#include "services/TenjinSDK.h"
#include "services/UmengSDK.h"
#include "ui/Guide.h"

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    registry.Register<DontDestroy>("DontDestroy");
    registry.Register<LoadEntry>("LoadEntry");
    registry.Register<GameSceneEntry>("GameSceneEntry");
    registry.Register<GameLevel>("GameLevel");
    registry.Register<UmengSDK>("UmengSDK");
    registry.Register<GASDK>("GASDK");
    registry.Register<TenjinSDK>("TenjinSDK");
    // The quoted name is separate from the C++ member, so renaming the member leaves the
    // registered field name as it was.
    registry.Register<Guide>("Guide").Field("finger", &Guide::finger);
    RegisterCameraComponents(registry);
    RegisterPlayfieldComponents(registry);
    RegisterEffectComponents(registry);
}
