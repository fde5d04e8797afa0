#pragma once
// Sideways pan of a camera by dragging, with fling, rebound at soft limits,
// a timed slide to an x position, a timed field-of-view change, and a free
// look. The component sits on the camera; its parent node is the pivot.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Quat.h"

namespace engine {
class Camera;
}

class CameraMove : public engine::Behaviour {
public:
    /// The last CameraMove to wake.
    static CameraMove* instance;

    engine::Handle<engine::GameObject> LT;  ///< top-left marker (authored; not read)
    engine::Handle<engine::GameObject> RB;  ///< bottom-right marker (authored; not read)
    float XSensitivity = 2.0f;              ///< degrees of pivot yaw per unit of horizontal pointer motion
    float YSensitivity = 2.0f;              ///< degrees of camera pitch per unit of vertical pointer motion
    bool smooth = false;
    float smoothTime = 0.05f;  ///< fraction per second of the remaining distance covered each frame
    engine::Quat targetRot;
    engine::Quat cameraRot;
    float mUDSpeed = 2.0f;  ///< not read
    float mLRSpeed = 2.0f;  ///< world units of camera x per pixel of pointer x
    bool isTouch = false;
    engine::Vec3 recordLastPos;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void LateUpdate() override;

    void TouchStart();
    void TouchEnd();
    void LookPosition();
    void LookRotation();
    /// Slides the camera's x to `posX` in 0.4 s.
    void SetCamePos(float posX);
    /// Changes the field of view to the near (60) or far (70) value in 0.5 s.
    void SetCameraView(bool isNearly);

    // Read by tests.
    engine::Vec3 cameraPosTarget() const { return cameraPos; }
    bool focusing() const { return isFcous; }
    const std::vector<engine::Vec3>& samples() const { return mV3List; }
    static constexpr float mMinX = -277.0f;
    static constexpr float mMaxX = 8.0f;
    static constexpr float mMinReboundX = -270.0f;
    static constexpr float mMaxReboundX = 1.0f;
    static constexpr float maxCameraFeilOfView = 70.0f;
    static constexpr float minCameraFeilOfView = 60.0f;

private:
    bool CheckBound();
    float StepFraction() const;

    engine::Vec3 cameraPos;
    engine::Camera* mCamera = nullptr;
    std::vector<engine::Vec3> mV3List;
    bool isFcous = false;
};
