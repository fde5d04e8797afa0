#pragma once
// How the archer's bow looks while aiming: an arrow nocked on the string, the
// string drawn back with the power of the drag, and on release the string
// snapping forward, the bow kicking back a little and a fresh arrow nocked
// after a moment. A cancelled shot lets the string down gently with its
// arrow still on it.
//
// It sits on the bow's node beside the Cupid and listens to the same aiming
// events; it only moves its own child sprites (the two halves of the string
// and the nocked arrow) and, for the recoil, the bow's local position, which
// it always puts back exactly.

#include "flow/EventParam.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class SpriteRenderer;
}

class BowPose : public engine::Behaviour {
public:
    /// How far back (world units, along the bow's -x) the string comes at full power.
    float maxPull = 0.24f;
    /// How far the bow kicks back on release (world units) and for how long (seconds).
    float recoil = 0.1f;
    float recoilTime = 0.22f;
    /// Seconds after a shot before the next arrow sits on the string.
    float reloadTime = 0.35f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void OnAim(const EventParam& param);
    void OnDraw(const EventParam& param);
    void OnShoot(const EventParam& param);

    /// The string's pull now (world units) and whether an arrow is on it.
    float pull() const { return mPull; }
    bool nocked() const { return mNocked; }

private:
    void Listen(bool on);
    void Place();
    engine::SpriteRenderer* MakePart(const char* name, const char* sprite, engine::Vec2 size, engine::Vec2 pivot,
                                     int order);

    engine::Handle<engine::SpriteRenderer> mTop, mBottom, mArrow;
    engine::Vec3 mRest;  // the bow's local position at rest
    bool mListening = false;
    bool mDrawing = false;
    bool mNocked = true;
    float mPull = 0.0f;        // world units
    float mTarget = 0.0f;      // where the string is heading while drawn
    float mVelocity = 0.0f;    // of the released string (world units per second)
    float mRecoilLeft = 0.0f;  // seconds
    float mReloadLeft = 0.0f;  // seconds
    float mArrowAlpha = 1.0f;
};
