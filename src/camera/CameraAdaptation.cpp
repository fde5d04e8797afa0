/*
 * Sizes the camera on the same object by the ratio of the reference aspect to the screen's aspect,
 * written to either the orthographic size or the field of view.
 */
#include "camera/CameraAdaptation.h"

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/tween/GTween.h"

using namespace engine;

void CameraAdaptation::Start() {
    factWidth = static_cast<float>(Camera::ScreenWidth());
    factHeight = static_cast<float>(Camera::ScreenHeight());
    // On a 1080 by 2400 screen the defaults give 8.75 * 0.5625 / 0.45 = 10.9375.
    factOrthoSize = initOrthoSize * (initWidth / initHeight) / (factWidth / factHeight);
    if (Camera* cam = GetComponent<Camera>()) {
        if (isOrthographic)
            cam->orthographicSize = factOrthoSize;
        else
            cam->fieldOfView = factOrthoSize;
    }
}

float CameraAdaptation::GetSizeRate() {
    factWidth = static_cast<float>(Camera::ScreenWidth());
    factHeight = static_cast<float>(Camera::ScreenHeight());
    return (initWidth / initHeight) / (factWidth / factHeight);
}
