#include "playfield/TouchWnd.h"

#include <cmath>

#include "data/LocalData.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "platform/core/Input.h"
#include "platform/ui/GRoot.h"

using namespace engine;

void TouchWnd::OnInit() {
    IsAnim = false;
    UIBase::OnInit();
    BindSome();
}

void TouchWnd::BindSome() {
    TouchBG = contentPane()->GetChild("n0");
    if (!TouchBG) return;
    TouchBG->onTouchBegin.Add([this](UIEvent&) { OnTouchBegin(); });
    TouchBG->onTouchEnd.Add([this](UIEvent&) { OnTouchEnd(); });
}

void TouchWnd::OnShown() {
    UIBase::OnShown();
    isCanClick = true;
}

void TouchWnd::OnHide() {
    UIBase::OnHide();
    isCanClick = true;
}

void TouchWnd::OnTouchBegin() {
    // A tap while the level's last kiss is celebrated jumps to the success card; it aims nothing.
    if (GameControl::Instance().SkipCelebration()) return;
    // From where the finger went down: a fast flick may already have moved
    // on in the frame that reports the press.
    touchV3 = Input::pressPosition();
    isClick = true;
    mPullBack = LocalData::Instance().ArrowState() == 1;
    // The first drag hides the tutorial finger (only a guide listens to this).
    EventManager& bus = EventManager::Instace();
    if (bus.HasEvent(EventKey::HideFinger)) bus.EmitEvent(EventKey::HideFinger, EventParam{});
}

Vec3 TouchWnd::DragVector(Vec3 pointer) const {
    const Vec3 d = mPullBack ? touchV3 - pointer : pointer - touchV3;
    // Drags are measured in pixels of the 1080 x 1920 design screen, so the
    // same gesture gives the same power on any screen size (on the reference
    // screen the scale is 1 and these are plain pixels).
    GRoot* root = GRoot::inst();
    const float scale = root ? root->contentScaleFactor() : 1.0f;
    return scale > 0.0f ? d / scale : d;
}

float TouchWnd::ReturnAngle(Vec3 from_, Vec3 to_) {
    const float dx = from_.x - to_.x;
    const float dy = from_.y - to_.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float a = 180.0f / (3.1415927f / std::acos(dx / len));
    if (dy < 0) return -a;
    if (dy == 0 && dx < 0) return 180.0f;
    return a;
}

void TouchWnd::Advance(float dt) {
    UIBase::Advance(dt);
    if (!isClick) return;
    if (GameControl::Instance().levelPassed()) {
        // The level was passed under the finger: the press is over, and its
        // release over the success window must not shoot.
        isClick = false;
        GameControl::Instance().RecycleAllPoint();
        return;
    }
    const Vec3 pointer = Input::mousePosition();
    const Vec3 d = DragVector(pointer);
    const Vec3 dir = d.Normalized();
    const float length = d.Magnitude();
    // The angle of the drag vector: from the origin to d.
    const float angle = ReturnAngle(d, Vec3{});
    EventManager& bus = EventManager::Instace();
    bus.EmitEvent(EventKey::UpdateArcherAngle, EventParam{angle});
    bus.EmitEvent(EventKey::DrawPos, EventParam{length, dir});
}

void TouchWnd::OnTouchEnd() {
    const bool pressed = isClick;
    isClick = false;
    if (!pressed || GameControl::Instance().levelPassed()) {
        GameControl::Instance().RecycleAllPoint();
        return;
    }
    const Vec3 d = DragVector(Input::mousePosition());
    EventManager::Instace().EmitEvent(EventKey::ShootArrow, EventParam{d.Normalized(), d.Magnitude()});
    GameControl::Instance().RecycleAllPoint();
}
