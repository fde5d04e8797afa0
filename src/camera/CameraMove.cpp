/*
 * Pans a camera along x from pointer drags and carries the motion on after release. TouchStart
 * opens a drag, LateUpdate calls LookPosition while the button is held, and TouchEnd picks a
 * rebound, a fling or nothing. Both of those step toward the shared cameraPos and use `instance`
 * as tween target, so starting one ends the other. SetCamePos ends them too, while SetCameraView
 * and LookRotation leave the position alone.
 */
#include "camera/CameraMove.h"

#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/tween/GTween.h"

using namespace engine;

CameraMove* CameraMove::instance = nullptr;

void CameraMove::Awake() { instance = this; }

void CameraMove::OnDestroy() {
    // The test keeps a later-woken CameraMove in place when an earlier one is destroyed.
    if (instance == this) instance = nullptr;
}

void CameraMove::Start() {
    Transform* pivot = transform().parent();
    // The targets start from the current pose, so the first LookRotation turns on from there.
    targetRot = pivot ? pivot->localRotation() : Quat::Identity();
    cameraRot = transform().localRotation();
    cameraPos = transform().position();
    mCamera = GetComponent<Camera>();
}

void CameraMove::LateUpdate() {
    if (Input::GetMouseButton(0) && isTouch) LookPosition();
}

// With smoothTime 0.05 and a 0.02 s frame the step is 0.001 of the remaining distance; the clamp
// keeps a long frame from overshooting the target.
float CameraMove::StepFraction() const { return Clamp01(smoothTime * Time::deltaTime()); }

void CameraMove::TouchStart() {
    isTouch = true;
    recordLastPos = Input::mousePosition();
    mV3List.clear();
}

void CameraMove::LookPosition() {
    const Vec3 pointer = Input::mousePosition();
    cameraPos = transform().position() + Vec3{(pointer.x - recordLastPos.x) * mLRSpeed, 0, 0};
    recordLastPos = pointer;
    mV3List.push_back(pointer);
    bool limited = false;
    if (cameraPos.x > mMaxX) {
        cameraPos.x = mMaxX;
        limited = true;
    }
    if (cameraPos.x < mMinX) {
        cameraPos.x = mMinX;
        limited = true;
    }
    // At a hard limit the drag history is dropped, so TouchEnd needs three new samples before it
    // flings.
    if (limited) mV3List.clear();
    if (smooth)
        transform().SetPosition(Vec3::Lerp(transform().position(), cameraPos, StepFraction()));
    else
        transform().SetPosition(cameraPos);
}

void CameraMove::TouchEnd() {
    isTouch = false;
    if (CheckBound()) return;
    if (mV3List.size() > 2 && !isFcous) {
        const Vec3 pointer = Input::mousePosition();
        // The last sample can equal the release pointer and give no motion, so the one before it
        // is used: 300 against 290 at mLRSpeed 2 gives 10 * 2 * 3 = 60 units.
        const Vec3 secondToLast = mV3List[mV3List.size() - 2];
        cameraPos = transform().position() + Vec3{(pointer.x - secondToLast.x) * mLRSpeed * 3.0f, 0, 0};
        GTween::Kill(instance);
        Handle<GameObject> self(&gameObject());
        CameraMove* me = this;
        // The tween only drives one second of steps; its own value is not used.
        GTween::To(transform().position(), cameraPos, 1.0f)
            .SetEase(EaseType::CircOut)
            .SetTarget(static_cast<const Trackable*>(instance))
            .OnUpdate([self, me](GTweener&) {
                if (!self) return;
                me->transform().SetPosition(Vec3::Lerp(me->transform().position(), me->cameraPos, me->StepFraction()));
                // When the fling reaches a soft limit, this call kills the fling's tween and
                // starts the rebound.
                me->CheckBound();
            });
    }
}

bool CameraMove::CheckBound() {
    const Vec3 p = transform().position();
    float target;
    // A drag may go as far as 8 or -277 but settles at 1 or -270; released at 5, the camera heads
    // back to 1.
    if (p.x >= mMaxReboundX)
        target = mMaxReboundX;
    else if (p.x <= mMinReboundX)
        target = mMinReboundX;
    else
        return false;
    cameraPos = {target, p.y, p.z};
    GTween::Kill(instance);
    // `me` is a raw pointer, so the callback tests this handle before using it.
    Handle<GameObject> self(&gameObject());
    CameraMove* me = this;
    GTween::To(p, cameraPos, 2.0f).SetTarget(static_cast<const Trackable*>(instance)).OnUpdate([self, me](GTweener&) {
        if (!self) return;
        me->transform().SetPosition(Vec3::Lerp(me->transform().position(), me->cameraPos, me->StepFraction()));
    });
    return true;
}

void CameraMove::SetCamePos(float posX) {
    // Keeps TouchEnd from starting a fling until the slide completes.
    isFcous = true;
    GTween::Kill(instance);
    GameObject* camObject = mCamera ? &mCamera->gameObject() : &gameObject();
    GTween::Kill(camObject);
    Handle<GameObject> self(&gameObject());
    CameraMove* me = this;
    GTween::To(transform().position().x, posX, 0.4f)
        .SetTarget(camObject)
        .OnUpdate([self, me](GTweener& t) {
            if (!self) return;
            Vec3 p = me->transform().position();
            me->transform().SetPosition({t.floatValue(), p.y, p.z});
        })
        .OnComplete([self, me] {
            if (self) me->isFcous = false;
        });
}

void CameraMove::SetCameraView(bool isNearly) {
    if (!mCamera) return;
    const float target = isNearly ? minCameraFeilOfView : maxCameraFeilOfView;
    // The Camera is its own tween target, so a zoom and a slide can run side by side.
    GTween::Kill(mCamera);
    Handle<GameObject> self(&gameObject());
    Camera* cam = mCamera;
    Handle<Camera> camHandle(cam);
    GTween::To(cam->fieldOfView, target, 0.5f).SetTarget(cam).OnUpdate([self, camHandle](GTweener& t) {
        if (!self || !camHandle) return;
        camHandle->fieldOfView = t.floatValue();
    });
}

void CameraMove::LookRotation() {
    const float yaw = Input::GetAxis("Mouse X") * XSensitivity;
    const float pitch = Input::GetAxis("Mouse Y") * YSensitivity;
    // Yaw goes to the parent and pitch to the camera itself; without a parent, yaw only gathers in
    // targetRot.
    targetRot = targetRot * Quat::AngleAxis(yaw, {0, 1, 0});
    cameraRot = cameraRot * Quat::AngleAxis(-pitch, {1, 0, 0});
    Transform* pivot = transform().parent();
    if (smooth) {
        const float f = StepFraction();
        if (pivot) pivot->SetLocalRotation(Quat::Slerp(pivot->localRotation(), targetRot, f));
        transform().SetLocalRotation(Quat::Slerp(transform().localRotation(), cameraRot, f));
    } else {
        if (pivot) pivot->SetLocalRotation(targetRot);
        transform().SetLocalRotation(cameraRot);
    }
}
