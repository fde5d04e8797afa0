// The pair's kiss pose: each partner turns to the other, leans in for the
// kiss and straightens up again, then keeps a gentle, smaller sway for as
// long as it stands there (the walking rock is too wild for a couple in love).

#include "platform/core/GameObject.h"
#include "platform/ui/tween/GTween.h"
#include "playfield/Animal.h"

using namespace engine;

namespace {
constexpr float kLean = 14.0f;    // degrees toward the partner
constexpr float kLeanIn = 0.22f;  // seconds
constexpr float kHold = 0.55f;    // seconds
constexpr float kStraighten = 0.35f;
constexpr float kSway = 4.0f;  // degrees, the sway that follows

float SignedZ(const Transform& t) {
    float z = t.eulerAngles().z;
    if (z > 180.0f) z -= 360.0f;
    return z;
}
}  // namespace

void Animal::KissPose() {
    if (mMatchTrans) {
        mMoveDir = mMatchTrans->transform().position().x >= transform().position().x ? 1 : 0;
        SetDir();
    }
    // The walking rock stops; the lean takes over.
    GTween::Kill(&gameObject());
    Handle<GameObject> self(&gameObject());
    auto tilt = [self](GTweener& t) {
        if (!self) return;
        Vec3 e = self->transform().eulerAngles();
        self->transform().SetEulerAngles({e.x, e.y, t.floatValue()});
    };
    // Facing right, leaning forward is a turn clockwise.
    const float lean = mMoveDir == 1 ? -kLean : kLean;
    GTween::To(SignedZ(transform()), lean, kLeanIn)
        .SetEase(EaseType::QuadOut)
        .SetTarget(&gameObject())
        .OnUpdate(tilt)
        .OnComplete([this, self, tilt, lean] {
            if (!self) return;
            GTween::To(lean, 0.0f, kStraighten)
                .SetDelay(kHold)
                .SetEase(EaseType::QuadInOut)
                .SetTarget(&gameObject())
                .OnUpdate(tilt)
                .OnComplete([this, self] {
                    if (!self) return;
                    mRotateEur = kSway;
                    RotateEurAngle();
                });
        });
}
