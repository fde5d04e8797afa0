#pragma once
// Aiming input: one finger's drag anywhere on the screen becomes the aiming
// events. While the finger is down it reports the aim angle and the drag every
// frame; when it lifts it reports the shot and clears the trajectory dots.
// With the saved ArrowState 1 the gesture is pull-back (a slingshot: the
// arrow flies opposite to the drag); 0 is the push gesture.

#include "platform/core/Math.h"
#include "ui/UIBase.h"

class TouchWnd : public UIBase {
public:
    engine::GObject* TouchBG = nullptr;
    bool isClick = false;
    engine::Vec3 touchV3;

    void OnTouchBegin();
    void OnTouchEnd();
    /// Direction of from_ - to_ in degrees, -180..180 (not a number when they coincide).
    static float ReturnAngle(engine::Vec3 from_, engine::Vec3 to_);
    void Advance(float dt) override;

protected:
    void OnInit() override;
    void OnShown() override;
    void OnHide() override;

private:
    void BindSome();
    /// Drag vector from the press point to the finger (reversed when pulling back).
    engine::Vec3 DragVector(engine::Vec3 pointer) const;
    bool mPullBack = false;
};
