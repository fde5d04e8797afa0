#pragma once
// An animal of a level: hit by an arrow it falls in love; the first one hit
// waits with hearts, the next one hit becomes its partner and both walk to
// each other (turning at reflectors, jumping obstacles) until they touch and
// report the meeting to play control. Every animal is a body from the start: it
// stands on what is under it and falls when that goes, in love or not. Partners
// who touch in the air (during a hop) kiss only once each stands on something
// (the ground, a prop, the partner's head, or its own hinge), so nobody is left
// frozen in mid-air. An animal that falls out of the level below the world's
// floor is lost: it stops where it is. When the level's target is reached,
// every animal still alone rolls its eyes for two seconds.

#include <string>
#include <vector>

#include "flow/EventParam.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace engine {
class ComponentRegistry;
class Animator;
class Collider2D;
class Rigidbody2D;
class HingeJoint2D;
struct Collision2D;
}  // namespace engine

enum class AnimalState { Normal = 0, Shoot = 1, Match = 2, MatchEnd = 3, Eye = 4 };

struct PropKindData;

class Animal : public engine::Behaviour {
public:
    int Sex = 0;
    std::string ID;
    std::string ShootVoice;
    engine::Handle<engine::GameObject> Eye;
    engine::Handle<engine::GameObject> Heart;
    engine::Handle<engine::GameObject> HeartPoof;
    engine::Handle<engine::GameObject> HeartStream;
    engine::Handle<engine::GameObject> Smoke;
    engine::Handle<engine::GameObject> SmokeBack;
    float JumpHight = 1.0f;
    float mRotateEur = 10.0f;

    AnimalState state = AnimalState::Normal;

    void Start() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
    void OnCollisionExit2D(engine::Collision2D& collision) override;

    void ShowEye(const EventParam& param);
    void ShowHeart();
    void Match(engine::Transform& partner);

    // Read by tests and the automation state line.
    const char* stateName() const;
    engine::Transform* matchTrans() const;
    int moveDir() const { return mMoveDir; }
    bool jumping() const { return mIsJumping; }
    /// Standing on something (the ground, a prop, another animal) or held by its own
    /// hinge, and neither rising nor falling.
    bool Grounded() const;
    /// Fell out of the level (below the world's floor): it rests there for good.
    bool lost() const { return mLost; }
    /// Stops walking toward the partner (a dead end was announced), or lets it walk again.
    void Halt(bool halt);
    /// Thrown up off a springy prop at its `Jump` speed (a body that falls only).
    void Spring(const PropKindData& kind, engine::GameObject& pad);

private:
    void AddEvent();
    void RemoveEvent();
    void CheckMatch();
    void Matching();
    void CheckJump();
    /// Partners touching and both on the ground: the meeting, for both at once.
    void TryKiss();
    void Kiss();
    /// Distance (world units) from the feet down to the ground they stand on;
    /// negative when not standing on the ground.
    float GroundGap() const;
    void SetDir();
    /// The kiss: turn to face the partner, lean in, straighten up, then a
    /// gentle sway (AnimalKiss.cpp).
    void KissPose();
    void RotateEurAngle();
    void RockLeg(bool towardA);
    void SetVisuals(bool hearts);
    void PlayState(const char* name);
    engine::Routine JumpRate();
    engine::Routine DestoryRig();
    engine::Routine HideEye();
    engine::Routine PlayHeartVoice();

    engine::Handle<engine::Animator> mAni;
    engine::Handle<engine::GameObject> mMatchTrans;
    engine::Handle<engine::GameObject> mObstacleTrans;
    int mMoveDir = 0;
    float mJumpRate = 3.0f;
    bool mIsJumping = false;
    bool mIsPlayVoice = false;
    engine::Vec3 mInitScale{1, 1, 1};
    engine::Handle<engine::Collider2D> mCol;
    engine::Handle<engine::Rigidbody2D> mRig;
    engine::Handle<engine::HingeJoint2D> mJoint;
    bool mRegistered = false;
    bool mTouchingPartner = false;
    /// The other animals this one touches now: a partner already touching when the pair
    /// is made (one standing on the other, say) has no collision begin to tell it.
    std::vector<engine::Handle<engine::GameObject>> mTouchingAnimals;
    bool mLost = false;
    bool mHalted = false;
    void Lose();
};

void RegisterAnimalComponents(engine::ComponentRegistry& registry);
