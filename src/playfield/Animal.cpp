/*
 * Takes an animal from its first arrow hit to the kiss with its partner. A hit goes through
 * CheckMatch, which uses the waiting slot in GameControl either to park this animal or to pair it
 * with the one parked there. Once paired, FixedUpdate drives walking, hopping and the kiss test,
 * while the collision callbacks record contacts and turn or throw the walker. They share mMoveDir
 * (1 right, 0 left) and mObstacleTrans, which Matching sets and a hop or a collision uses up.
 * Start has to come first, because turning relies on the scale it stores.
 */
#include "playfield/Animal.h"

#include "playfield/Fx.h"

#include <cmath>
#include <vector>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/RaycastHit2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/tween/GTween.h"
#include "playfield/PropKinds.h"
#include "playfield/PropTouch.h"
#include "playfield/WorldEdges.h"

using namespace engine;

namespace {
void SetActive(const Handle<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
// The node a ray hit stands for: its collider's body's node, or the collider's own.
GameObject* HitObject(const RaycastHit2D& hit) { return hit.transform ? &hit.transform->gameObject() : nullptr; }

// Scratch list for the two scans: reused, so walking allocates nothing per step.
std::vector<RaycastHit2D>& ScanHits() {
    // One list serves every scan, so a new cast overwrites the hits of the last one. Finish
    // reading the results before casting again, and never call GroundGap from inside a loop over
    // them.
    static std::vector<RaycastHit2D> hits;
    return hits;
}
}  // namespace

const char* Animal::stateName() const {
    switch (state) {
        case AnimalState::Normal:
            return "Normal";
        case AnimalState::Shoot:
            return "Shoot";
        case AnimalState::Match:
            return "Match";
        case AnimalState::MatchEnd:
            return "MatchEnd";
        case AnimalState::Eye:
            return "Eye";
    }
    return "Normal";
}

// Null until Match has run, and null again if the partner's node is gone.
Transform* Animal::matchTrans() const { return mMatchTrans ? &mMatchTrans->transform() : nullptr; }

void Animal::Start() {
    mAni = GetComponent<Animator>();
    mCol = GetComponent<Collider2D>();
    mRig = GetComponent<Rigidbody2D>();
    mJoint = GetComponent<HingeJoint2D>();
    state = AnimalState::Normal;
    // SetDir rebuilds the x scale from this stored value, so repeated turns cannot accumulate sign
    // changes.
    mInitScale = transform().localScale();
    AddEvent();
}

void Animal::AddEvent() {
    EventManager::Instace().AddEvent(EventKey::WhiteEye, CallBack::Bind<&Animal::ShowEye>(this));
    mRegistered = true;
}

// The flag makes a second call harmless and skips the removal when Start never subscribed.
void Animal::RemoveEvent() {
    if (mRegistered) EventManager::Instace().RemoveEvent(EventKey::WhiteEye, CallBack::Bind<&Animal::ShowEye>(this));
    mRegistered = false;
}

void Animal::OnDisable() {
    RemoveEvent();
    // The rocking tween restarts itself for ever, so it has to be killed here; its callbacks also
    // use this component.
    if (GTween::IsTweening(&gameObject())) GTween::Kill(&gameObject());
}

void Animal::PlayState(const char* name) {
    if (Animator* a = mAni.Get()) a->Play(name);
}

void Animal::SetVisuals(bool hearts) {
    SetActive(Heart, hearts);
    SetActive(HeartPoof, hearts);
    SetActive(HeartStream, hearts);
}

// ---- being hit ---------------------------------------------------------------------------

void Animal::OnTriggerEnter2D(Collider2D& other) {
    if (other.gameObject().layer() != LayerMask::NameToLayer("Arrow")) return;
    // An arrow that dropped off a stone has a solid collider, so the trigger test keeps it from
    // making an animal fall in love.
    if (state != AnimalState::Normal || !other.isTrigger()) return;
    CheckMatch();
}

// The first animal hit takes the waiting slot. The next one pairs with it, and Match runs on both
// sides so that each holds the other.
void Animal::CheckMatch() {
    GameControl& control = GameControl::Instance();
    Transform* waiting = control.StayMatchTrans();
    // An animal cannot be its own partner. The state test stops a second hit during Shoot, but a
    // waiting animal that has rolled its eyes is back in Normal and could get this far.
    if (waiting == &transform()) return;
    Fx::Buzz(HapticPattern::Hit);
    if (!waiting) {
        control.SetStayMatchTrans(&transform());
        ShowHeart();
        return;
    }
    Match(*waiting);
    if (auto* partner = waiting->gameObject().GetComponent<Animal>()) partner->Match(transform());
    // Emptied after pairing, so the next animal hit starts a new pair instead of joining this one.
    control.SetStayMatchTrans(nullptr);
}

void Animal::ShowHeart() {
    state = AnimalState::Shoot;
    SetVisuals(true);
    PlayState(AnimalAnimName::shoot);
    if (!ShootVoice.empty()) MusicManager::Instance().PlaySound(ShootVoice);
    StartCoroutine(PlayHeartVoice());
    // Tells Match that the voice and heart sound have been started for this animal, so pairing
    // does not play them twice.
    mIsPlayVoice = true;
}

Routine Animal::PlayHeartVoice() {
    co_await WaitForSeconds{0.3f};
    MusicManager::Instance().PlaySound(Audio::Heart);
}

// Runs for both the animal that waited and the one just hit. It makes the body solid and dynamic,
// faces the partner and starts the rocking; from the next physics step Matching does the walking.
void Animal::Match(Transform& partner) {
    if (mCol) mCol->SetIsTrigger(false);
    state = AnimalState::Match;
    SetVisuals(true);
    mMatchTrans = &partner.gameObject();
    // Contacts made before the pairing count as touching the partner, so FixedUpdate can try the
    // kiss without a new collision.
    for (const auto& h : mTouchingAnimals) mTouchingPartner = mTouchingPartner || h.Get() == &partner.gameObject();
    PlayState(AnimalAnimName::togher);
    // With this animal at x = -1 and the partner at x = 3 the direction is 1. Equal positions also
    // give 1.
    mMoveDir = partner.position().x >= transform().position().x ? 1 : 0;
    SetDir();
    if (Rigidbody2D* body = mRig.Get()) {
        body->SetBodyType(RigidbodyType2D::Dynamic);
        body->SetMass(5.0f);
        body->SetGravityScale(1.0f);
    }
    // An animal held by its hinge does not walk, so it raises no smoke yet; Matching turns the
    // smoke on once the hinge is off.
    if (!mJoint || !mJoint->enabled()) SetActive(Smoke, true);
    RotateEurAngle();
    if (mIsPlayVoice) return;
    if (!ShootVoice.empty()) MusicManager::Instance().PlaySound(ShootVoice);
    StartCoroutine(PlayHeartVoice());
}

// Mirrors the animal through the sign of its x scale. With an initial x of 0.5, direction 1 gives
// 0.5 and direction 0 gives -0.5.
void Animal::SetDir() {
    Vec3 s = transform().localScale();
    transform().SetLocalScale({mInitScale.x * (mMoveDir == 1 ? 1.0f : -1.0f), s.y, s.z});
}

// ---- walking -------------------------------------------------------------------------------

void Animal::FixedUpdate() {
    if (mLost) return;
    if (transform().position().y < WorldEdges::kLostBelow) {
        Lose();
        return;
    }
    Matching();
    CheckJump();
    if (mTouchingPartner) TryKiss();
}

// Setting mLost first ends all later physics steps for this animal, so this runs once. A kinematic
// body at zero velocity no longer falls.
void Animal::Lose() {
    mLost = true;
    Debug::Log("Animal: " + gameObject().name() + " fell out of the level");
    if (Rigidbody2D* body = mRig.Get()) {
        body->SetVelocity({0, 0});
        body->SetBodyType(RigidbodyType2D::Kinematic);
    }
    SetActive(Smoke, false);
    mObstacleTrans = nullptr;
}

// Letting it walk again needs no smoke call here, because Matching switches the smoke back on.
void Animal::Halt(bool halt) {
    mHalted = halt;
    if (halt) SetActive(Smoke, false);
}

// Walks by setting the position directly, not through the body's velocity, so a hop or a fall
// keeps its vertical speed while the animal moves on.
void Animal::Matching() {
    if ((mJoint && mJoint->enabled()) || state != AnimalState::Match || mHalted) return;
    if (Smoke && !Smoke->activeSelf()) Smoke->SetActive(true);
    const Vec3 p = transform().position();
    const Vec3 axis = transform().right();
    // The ray follows the body's own right axis, so it tilts with the rocking, while the step
    // below stays horizontal.
    const Vec2 d = mMoveDir == 1 ? Vec2{axis.x, axis.y} : Vec2{-axis.x, -axis.y};
    const float tx = mMoveDir == 1 ? p.x + 0.1f : p.x - 0.1f;
    // At a physics step of 0.02 s the share is 0.3, so the animal moves 0.03 units per step, or
    // 1.5 per second. The clamp caps a step at 0.1 units however long it lasts.
    const float s = Clamp(Time::fixedDeltaTime() * 15.0f, 0.0f, 1.0f);
    const Vec3 np = p + Vec3{(tx - p.x) * s, 0, 0};
    transform().SetPosition(np);
    MusicManager::Instance().PlaySampleSound(Audio::Walk);

    auto& hits = ScanHits();
    Physics2D::RaycastAll({np.x, np.y}, d, 100.0f, hits);
    // The first hit that is neither this animal nor its partner becomes the obstacle. The partner
    // is skipped so that the walker meets it instead of hopping over it. When nothing is found,
    // the earlier obstacle stays.
    for (const auto& h : hits) {
        GameObject* o = HitObject(h);
        if (!o || o == &gameObject() || o == mMatchTrans.Get()) continue;
        mObstacleTrans = o;
        break;
    }
    // A partner found by the ray cast backwards has been passed, for instance during a hop, so the
    // walker turns round.
    Physics2D::RaycastAll({np.x, np.y}, -d, 100.0f, hits);
    for (const auto& h : hits) {
        if (HitObject(h) && HitObject(h) == mMatchTrans.Get()) {
            mMoveDir = mMoveDir == 1 ? 0 : 1;
            SetDir();
        }
    }
}

void Animal::CheckJump() {
    if (!mObstacleTrans || mIsJumping) return;
    // Measured between the two nodes' positions, not their surfaces, so a wide obstacle counts as
    // near later than its edge would suggest.
    if (Vec3::Distance(mObstacleTrans->transform().position(), transform().position()) > 2.0f) return;
    mIsJumping = true;
    mObstacleTrans = nullptr;
    if (mCol) mCol->SetIsTrigger(false);
    if (Rigidbody2D* body = mRig.Get()) {
        body->SetBodyType(RigidbodyType2D::Dynamic);
        // No sideways speed is needed, since Matching keeps moving the animal forward during the
        // hop.
        body->SetVelocity({0, JumpHight});
    }
    StartCoroutine(JumpRate());
}

// The wait runs on time, not on landing: for mJumpRate seconds no new hop starts, and bumping into
// the obstacle turns the walker instead.
Routine Animal::JumpRate() {
    co_await WaitForSeconds{mJumpRate};
    mIsJumping = false;
}

// ---- meeting ----------------------------------------------------------------------------------

void Animal::OnCollisionEnter2D(Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // Recorded for any animal, because one touched now may become the partner later. Each begin
    // adds an entry and each end removes one.
    if (other->GetComponent<Animal>()) mTouchingAnimals.emplace_back(other);
    if (other == mMatchTrans.Get() && state != AnimalState::MatchEnd) {
        mTouchingPartner = true;
        TryKiss();
        // The kiss has settled this animal, so props no longer turn or throw it.
        if (state == AnimalState::MatchEnd) return;
    }
    const PropKindData* kind = PropKinds::OnLayer(other->layer());
    const bool edge = WorldEdges::IsEdgeLayer(other->layer());
    if (kind && kind->animal == AnimalAction::Spring && !edge) Spring(*kind, *other);
    // An edge layer may have no prop kind, so kind can be null in this block and is read only when
    // edge is false.
    if ((kind && kind->animal == AnimalAction::Turn) || edge) {
        // The world's edge turns a walker back as a mirror does.
        if (!edge) PropTouch::Report(kind->Kind, *other, "Animal");
        mMoveDir = mMoveDir == 1 ? 0 : 1;
        SetDir();
        // Without this, an object that is also the current obstacle would pass the next test and
        // flip the direction straight back.
        mObstacleTrans = nullptr;
    }
    if (mObstacleTrans && other == mObstacleTrans.Get()) {
        mMoveDir = mMoveDir == 1 ? 0 : 1;
        SetDir();
        mObstacleTrans = nullptr;
    }
}

// Keeps the sideways speed and replaces the vertical one with the prop's. A kinematic or lost
// animal is left alone, and then no touch is reported.
void Animal::Spring(const PropKindData& kind, GameObject& pad) {
    Rigidbody2D* body = mRig.Get();
    if (!body || body->bodyType() != RigidbodyType2D::Dynamic || mLost) return;
    PropTouch::Report(kind.Kind, pad, "Animal");
    if (!kind.Sound.empty()) MusicManager::Instance().PlaySound(kind.Sound);
    // Thrown up and on: it keeps walking the way it went and lands beyond.
    body->SetVelocity({body->velocity().x, kind.Jump});
}

void Animal::OnCollisionExit2D(Collision2D& collision) {
    if (!collision.gameObject) return;
    if (collision.gameObject == mMatchTrans.Get()) mTouchingPartner = false;
    for (auto it = mTouchingAnimals.begin(); it != mTouchingAnimals.end(); ++it)
        if (it->Get() == collision.gameObject) {
            mTouchingAnimals.erase(it);
            break;
        }
}

bool Animal::Grounded() const { return GroundGap() >= 0.0f; }

// Zero or more is the gap under the feet, and -1 means not standing. The early returns settle the
// cases that need no ray: no body, a body that is not falling, clear vertical movement, or a
// hinge.
float Animal::GroundGap() const {
    const Rigidbody2D* body = mRig.Get();
    if (!body) return 0.0f;  // its body is gone: it met its partner standing
    if (body->bodyType() != RigidbodyType2D::Dynamic) return 0.0f;
    if (std::fabs(body->velocity().y) > 1.0f) return -1.0f;  // in a hop, or falling
    if (mJoint && mJoint->enabled()) return 0.0f;            // hanging from its hinge
    // Stands in for the size when the collider is not a box.
    Vec2 half{0.5f, 0.5f}, offset;
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(mCol.Get())) {
        const Vec3 s = transform().lossyScale();
        half = {box->size().x * std::fabs(s.x) * 0.5f, box->size().y * std::fabs(s.y) * 0.5f};
        offset = box->offset();
    }
    // Down from the middle and from near both sides of the feet: standing on a
    // crate's corner counts, and so does standing on another animal's head.
    const Vec3 p = transform().position();
    auto& hits = ScanHits();
    float gap = -1.0f;
    for (float side : {0.0f, -0.9f, 0.9f}) {
        // The ray starts at the middle of the body and ends 0.15 below the feet. With a half
        // height of 0.5, a hit at 0.58 is a gap of 0.08, one at 0.45 counts as 0, and one at 0.2
        // is skipped as beside the body.
        Physics2D::RaycastAll({p.x + offset.x + side * half.x, p.y + offset.y}, {0, -1}, half.y + 0.15f, hits);
        for (const auto& h : hits) {
            GameObject* o = HitObject(h);
            if (!o || o == &gameObject() || (h.collider && h.collider->isTrigger())) continue;
            // Something beside the body, not under the feet (a ledge's side the
            // animal slides down along, the ray starting inside it).
            if (h.distance < half.y - 0.12f) continue;
            const float g = std::max(0.0f, h.distance - half.y);
            // The smallest gap of the three rays wins, so settling by it does not push the animal
            // into the highest support.
            if (gap < 0.0f || g < gap) gap = g;
            break;
        }
    }
    return gap;
}

// Called when a contact begins and again from each physics step while it lasts. Either partner may
// get here first, and it then kisses for both.
void Animal::TryKiss() {
    if (state == AnimalState::MatchEnd || !mTouchingPartner || mLost) return;
    GameObject* partnerObject = mMatchTrans.Get();
    Animal* partner = partnerObject ? partnerObject->GetComponent<Animal>() : nullptr;
    // Out of the level is out of play: no kiss at the bottom of a chasm.
    if (!partner || partner->lost() || !Grounded() || !partner->Grounded()) return;
    Kiss();
    if (partner->state != AnimalState::MatchEnd) partner->Kiss();
}

void Animal::Kiss() {
    if (state == AnimalState::MatchEnd) return;
    // Set before anything else, so a further call for this animal returns at the guard above.
    state = AnimalState::MatchEnd;
    mTouchingPartner = false;
    // Settle onto the ground first: a kiss in the middle of a bounce would
    // leave the pair hanging that little bit above it.
    if (const float gap = GroundGap(); gap > 0.0f) transform().Translate({0, -gap, 0});
    if (Rigidbody2D* body = mRig.Get()) {
        body->SetBodyType(RigidbodyType2D::Kinematic);
        body->SetVelocity({0, 0});
    }
    StartCoroutine(DestoryRig());
    SetActive(Smoke, false);
    SetActive(SmokeBack, true);
    GameControl& control = GameControl::Instance();
    control.AddMatchNum();
    const Animal* partner = mMatchTrans ? mMatchTrans->GetComponent<Animal>() : nullptr;
    KissPose();
    // Each partner makes this call and AddMatchNum once, so GameControl hears twice per pair, with
    // the two IDs swapped.
    control.CreateBaby(ID, partner ? partner->ID : std::string(), transform().position());
}

// Takes the finished animal out of the physics shortly after the kiss. From then on GroundGap
// finds no body and reports it as standing.
Routine Animal::DestoryRig() {
    co_await WaitForSeconds{0.2f};
    Destroy(mRig.Get());
    if (mCol) mCol->SetEnabled(false);
}

// ---- the eye reaction ----------------------------------------------------------------------------

void Animal::ShowEye(const EventParam&) {
    if (state == AnimalState::MatchEnd) return;
    // Outside Normal the animal ignores arrows, and outside Match it does not walk, until HideEye
    // changes the state two seconds later.
    state = AnimalState::Eye;
    SetActive(Eye, true);
    SetVisuals(false);
    PlayState(AnimalAnimName::idle);
    StartCoroutine(HideEye());
}

Routine Animal::HideEye() {
    co_await WaitForSeconds{2.0f};
    state = AnimalState::Normal;
    SetActive(Eye, false);
    SetVisuals(false);
}

// ---- rocking -------------------------------------------------------------------------------------

void Animal::RotateEurAngle() { RockLeg(true); }

// Each swing starts the opposite one when it completes, so the rocking goes on until the tween is
// killed.
void Animal::RockLeg(bool towardA) {
    float z = transform().eulerAngles().z;
    // Angles are read as 0 to 360, so 350 becomes -10. The swing to 10 then passes through 0
    // instead of going the long way round.
    if (z > 180.0f) z -= 360.0f;
    const float target = towardA ? mRotateEur : -mRotateEur;
    // The callbacks can outlive the node, so they test this handle before touching the node or
    // this component.
    Handle<GameObject> self(&gameObject());
    GTween::To(z, target, 0.3f)
        .SetTarget(&gameObject())
        .OnUpdate([self](GTweener& t) {
            if (!self) return;
            Vec3 e = self->transform().eulerAngles();
            self->transform().SetEulerAngles({e.x, e.y, t.floatValue()});
        })
        .OnComplete([this, self, towardA] {
            if (self) RockLeg(!towardA);
        });
}

// mJumpRate is not among the fields, so it keeps its default from the class.
void RegisterAnimalComponents(ComponentRegistry& registry) {
    registry.Register<Animal>("Animal")
        .Field("Sex", &Animal::Sex)
        .Field("ID", &Animal::ID)
        .Field("ShootVoice", &Animal::ShootVoice)
        .Field("Eye", &Animal::Eye)
        .Field("Heart", &Animal::Heart)
        .Field("HeartPoof", &Animal::HeartPoof)
        .Field("HeartStream", &Animal::HeartStream)
        .Field("Smoke", &Animal::Smoke)
        .Field("SmokeBack", &Animal::SmokeBack)
        .Field("JumpHight", &Animal::JumpHight)
        .Field("mRotateEur", &Animal::mRotateEur);
}
