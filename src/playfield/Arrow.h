#pragma once
// An arrow in flight: keeps pointing along its path and reacts to what it
// meets by the other object's layer: sticks in floors and boxes, drops off
// stones, bounces off reflectors, cuts ropes. It never removes itself, but
// once it has fallen far below every level it leaves the physics and stops
// updating, so a missed arrow costs nothing per frame.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

class Arrow : public engine::Behaviour {
public:
    enum class State { Flying, Bounced, Dropped, StuckFloor, StuckBox };

    engine::Vec3 mLastPos;
    bool mStop = false;
    engine::Handle<engine::Collider2D> col;
    engine::Handle<engine::Rigidbody2D> rig;

    /// Shoots an arrow as every launcher does: the arrow template under
    /// `parent` at `from` (world units), pointing along `direction`, with mass
    /// 1 and `velocity` (world units per second). Null when the template is missing.
    static Arrow* Launch(engine::Transform* parent, engine::Vec3 from, engine::Vec3 direction, engine::Vec2 velocity);

    void Start() override;
    /// Height (world units) below which an arrow has left every level for good.
    static constexpr float kFarBelow = -30.0f;

    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCollisionExit2D(engine::Collision2D& collision) override;

    void UpdateDir();
    void OnCol();
    engine::Vec3 GetReflect();
    void ChangeSpeed(float scale);

    State state() const { return mState; }
    /// "flying", "bounced", "dropped", "stuck-floor", "stuck-box".
    const char* stateName() const;

private:
    State mState = State::Flying;
    /// Out of the physics and the frame loop, far below the level.
    void Retire();
};
