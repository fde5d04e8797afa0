#pragma once
// An arrow in flight: keeps pointing along its path and reacts to what it
// meets by the other object's layer: sticks in floors and boxes, drops off
// stones, bounces off reflectors, cuts ropes. Once it has fallen far below
// every level it leaves the physics and stops updating (retired), so a missed
// arrow costs nothing per frame; one stuck in a floor rests the same way (it
// is only drawn) once its trail has faded. A level keeps at most kKeptArrows of them:
// beyond that each shot takes out the oldest, a retired one first (at once,
// it is out of sight), else the oldest one, which leaves the physics and
// fades out. So memory and frame cost stay bounded however many are shot.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

class Arrow : public engine::Behaviour {
public:
    enum class State { Flying, Bounced, Dropped, StuckFloor, StuckBox, Retired };

    /// Arrows a level keeps; a shot beyond them takes out the oldest.
    static constexpr int kKeptArrows = 200;
    /// Seconds an arrow taken out takes to fade away.
    static constexpr float kFadeSeconds = 0.5f;
    /// Seconds after sticking in a floor until its trail has faded and it rests (only drawn).
    static constexpr float kTrailSeconds = 0.5f;

    engine::Vec3 mLastPos;
    bool mStop = false;
    engine::Handle<engine::Collider2D> col;
    engine::Handle<engine::Rigidbody2D> rig;

    /// Shoots an arrow as every launcher does: the arrow template under
    /// `parent` at `from` (world units), pointing along `direction`, with mass
    /// 1 and `velocity` (world units per second). Null when the template is missing.
    /// Past kKeptArrows under `parent` (stuck ones inside its props count), the oldest is taken out.
    static Arrow* Launch(engine::Transform* parent, engine::Vec3 from, engine::Vec3 direction, engine::Vec2 velocity);

    /// The share of the physics world's gravity a flying arrow falls under.
    static constexpr float kGravityScale = 1.0f;
    /// The one pull on a flying arrow (world units per second², the world's
    /// gravity times kGravityScale): its flight falls under it and the aiming
    /// preview draws with it.
    static engine::Vec2 Gravity();
    /// Where an arrow launched at `from` with `velocity` is `t` seconds later
    /// in free flight (before it meets anything).
    static engine::Vec2 FlightPoint(engine::Vec2 from, engine::Vec2 velocity, float t);

    void Start() override;
    /// Height (world units) below which an arrow has left every level for good.
    static constexpr float kFarBelow = -30.0f;

    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCollisionExit2D(engine::Collision2D& collision) override;

    void UpdateDir();
    /// Leaves mirrored about the surface ahead, at `speedScale` times its speed.
    void OnCol(float speedScale = 1.0f);
    engine::Vec3 GetReflect();
    void ChangeSpeed(float scale);

    State state() const { return mState; }
    /// "flying", "bounced", "dropped", "stuck-floor", "stuck-box", "retired".
    const char* stateName() const;
    /// Taken out to keep the level within kKeptArrows: fading, then gone.
    bool leaving() const { return mLeaving; }

private:
    State mState = State::Flying;
    long long mSerial = 0;  // launch order within its level (0: not launched by Launch)
    bool mLeaving = false;
    float mFade = 0;     // seconds faded so far
    float mSettled = 0;  // seconds in the floor so far
    /// Out of the physics and the frame loop, far below the level.
    void Retire();
    /// Stuck in a floor with its trail gone: out of the frame loop, still drawn.
    void Rest();
    /// Numbers the newest arrow under `level` and takes out the oldest beyond kKeptArrows.
    static void KeepWithinBound(engine::GameObject& level, Arrow& newest);
    /// Out of the physics at once; gone now when out of sight, else after fading.
    void Leave();
};
