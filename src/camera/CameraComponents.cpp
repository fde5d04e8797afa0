/*
 * Registers the camera behaviours by name and ties field names to their members, so that both can
 * be looked up by text.
 */
#include "camera/CameraComponents.h"

#include "camera/CMCamCtr.h"
#include "camera/CameraAdaptation.h"
#include "camera/CameraMove.h"
#include "platform/core/ComponentRegistry.h"

using namespace engine;

void RegisterCameraComponents(ComponentRegistry& reg) {
    // The strings are the lookup keys; renaming a member leaves its key unchanged.
    reg.Register<CameraMove>("CameraMove")
        .Field("LT", &CameraMove::LT)
        .Field("RB", &CameraMove::RB)
        .Field("XSensitivity", &CameraMove::XSensitivity)
        .Field("YSensitivity", &CameraMove::YSensitivity)
        .Field("smooth", &CameraMove::smooth)
        .Field("smoothTime", &CameraMove::smoothTime)
        .Field("mUDSpeed", &CameraMove::mUDSpeed)
        .Field("mLRSpeed", &CameraMove::mLRSpeed);
    // The private fact values are left out; the four fields listed are the public inputs.
    reg.Register<CameraAdaptation>("CameraAdaptation")
        .Field("isOrthographic", &CameraAdaptation::isOrthographic)
        .Field("initOrthoSize", &CameraAdaptation::initOrthoSize)
        .Field("initWidth", &CameraAdaptation::initWidth)
        .Field("initHeight", &CameraAdaptation::initHeight);
    // A marker without fields, so the name is enough.
    reg.Register<CMCamCtr>("CMCamCtr");
}
