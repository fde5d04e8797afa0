#pragma once
// Fits a camera to the screen.

#include "platform/core/Component.h"

/// Fits a camera to the screen once, at start, keeping the reference screen's visible width.
class CameraAdaptation : public engine::Behaviour {
public:
    bool isOrthographic = true;
    float initOrthoSize = 8.75f;
    float initWidth = 1080.0f;
    float initHeight = 1920.0f;

    void Start() override;
    /// (initWidth / initHeight) / (screen width / screen height), reading the screen size.
    float GetSizeRate();
    float factOrthoSizeValue() const { return factOrthoSize; }

private:
    float factOrthoSize = 0.0f;
    float factWidth = 0.0f;
    float factHeight = 0.0f;
};
