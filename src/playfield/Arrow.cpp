/*
 * Launches arrows, flies them and settles what happens when they meet a prop. Launch sets up the
 * body and trims the level's arrows; after that physics moves the arrow and Update turns it along
 * its path. OnTriggerEnter2D picks the reaction from the prop kind of the other object's layer and
 * records it in mState, which later decides whether Update rests, retires or steers the arrow.
 * mStop marks an arrow that reacts to nothing more, and mLeaving one that is being removed.
 */
#include "playfield/Arrow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Fx.h"
#include "playfield/PropKinds.h"
#include "playfield/PropTouch.h"
#include "playfield/Rope.h"

using namespace engine;

// Without a parent there is no level to count in, so the arrow gets no launch number and no older
// one is removed.
Arrow* Arrow::Launch(Transform* parent, Vec3 from, Vec3 direction, Vec2 velocity) {
    GameObject* arrow = Instantiate(LoadResUrl::Arrow, parent);
    if (!arrow) return nullptr;
    arrow->transform().SetPosition(from);
    arrow->transform().SetRight(direction);
    if (auto* body = arrow->GetComponent<Rigidbody2D>()) {
        body->SetMass(1.0f);
        body->SetVelocity(velocity);
        body->SetGravityScale(kGravityScale);
    }
    Arrow* a = arrow->AddComponent<Arrow>();
    if (parent) KeepWithinBound(parent->gameObject(), *a);
    return a;
}

Vec2 Arrow::Gravity() { return Physics2D::gravity() * kGravityScale; }

// Start plus velocity times t plus half the gravity times t squared. From (0, 0) at velocity (4,
// 10) under a gravity of (0, -10), one second leads to (4, 5).
Vec2 Arrow::FlightPoint(Vec2 from, Vec2 velocity, float t) {
    const Vec2 g = Gravity();
    return {from.x + velocity.x * t + t * t * (g.x * 0.5f), from.y + velocity.y * t + t * t * (g.y * 0.5f)};
}

// Counts the arrows anywhere under the level, inactive ones too, numbers the newest and removes as
// many as exceed the limit.
void Arrow::KeepWithinBound(GameObject& level, Arrow& newest) {
    std::vector<Arrow*> all;
    level.GetComponentsInChildren<Arrow>(all, true);
    std::vector<Arrow*> kept;
    long long last = 0;
    for (Arrow* a : all) {
        if (a == &newest) continue;
        // Arrows already leaving still count towards the highest number, so the newest gets one
        // above every arrow present.
        last = std::max(last, a->mSerial);
        if (!a->mLeaving) kept.push_back(a);
    }
    newest.mSerial = last + 1;
    if (static_cast<int>(kept.size()) + 1 <= kKeptArrows) return;
    // Out of sight first (retired), then the oldest.
    std::sort(kept.begin(), kept.end(), [](const Arrow* a, const Arrow* b) {
        const bool ra = a->mState == State::Retired, rb = b->mState == State::Retired;
        if (ra != rb) return ra;
        return a->mSerial < b->mSerial;
    });
    // The newest is not in the list, hence the added one. With a limit of 200 and 200 others kept,
    // one has to go, and it cannot be the arrow just shot.
    const std::size_t over = kept.size() + 1 - static_cast<std::size_t>(kKeptArrows);
    for (std::size_t i = 0; i < over; ++i) kept[i]->Leave();
}

void Arrow::Leave() {
    mLeaving = true;
    // Retiring switched off the arrow's components, so it has nothing visible to fade and is
    // destroyed directly.
    if (mState == State::Retired) {
        Destroy(&gameObject());
        return;
    }
    // It meets nothing more while it fades.
    mStop = true;
    if (col) DestroyImmediate(col.Get());
    if (rig) DestroyImmediate(rig.Get());
    // The stored handles are empty until Start has run, so the parts are looked up again for an
    // arrow removed before then.
    if (Collider2D* c = GetComponent<Collider2D>()) DestroyImmediate(c);
    if (Rigidbody2D* r = GetComponent<Rigidbody2D>()) DestroyImmediate(r);
    // A resting arrow had switched itself off; without this its Update would not run and the fade
    // would never finish.
    SetEnabled(true);
}

void Arrow::Start() {
    col = GetComponent<Collider2D>();
    rig = GetComponent<Rigidbody2D>();
    // The first turn is measured from here, not from a zero position.
    mLastPos = transform().position();
}

const char* Arrow::stateName() const {
    switch (mState) {
        case State::Flying:
            return "flying";
        case State::Bounced:
            return "bounced";
        case State::Dropped:
            return "dropped";
        case State::StuckFloor:
            return "stuck-floor";
        case State::StuckBox:
            return "stuck-box";
        case State::Retired:
            return "retired";
    }
    return "flying";
}

void Arrow::Update() {
    // Comes first, so that a leaving arrow fades whatever its state. Halfway through kFadeSeconds
    // alpha is 0.5; taking the minimum keeps a sprite that is already fainter from brightening.
    if (mLeaving) {
        mFade += Time::deltaTime();
        const float alpha = std::max(0.0f, 1.0f - mFade / kFadeSeconds);
        std::vector<SpriteRenderer*> sprites;
        gameObject().GetComponentsInChildren<SpriteRenderer>(sprites, true);
        for (SpriteRenderer* r : sprites) r->color.a = std::min(r->color.a, alpha);
        if (alpha <= 0.0f) Destroy(&gameObject());
        return;
    }
    if (mState == State::StuckFloor) {
        // Once its trail has faded, an arrow in the floor only needs drawing.
        mSettled += Time::deltaTime();
        if (mSettled >= kTrailSeconds) Rest();
        return;
    }
    if (transform().position().y < kFarBelow) {
        Retire();
        return;
    }
    UpdateDir();
}

// The sprites are left on, so the arrow stays visible; switching off this component ends its
// Update.
void Arrow::Rest() {
    if (auto* trail = GetComponent<MotionTrail>()) trail->SetEnabled(false);
    std::vector<ParticleSystem*> particles;
    gameObject().GetComponentsInChildren<ParticleSystem>(particles, true);
    for (ParticleSystem* p : particles) p->SetEnabled(false);
    SetEnabled(false);
}

// This component is among those switched off below, so it is no longer updated. KeepWithinBound
// then picks retired arrows first.
void Arrow::Retire() {
    mStop = true;
    mState = State::Retired;
    if (col) DestroyImmediate(col.Get());
    if (rig) DestroyImmediate(rig.Get());
    // Everything it carries (its sprite, a trail, ...) rests too; the arrow
    // itself stays in the level, as every arrow does.
    std::vector<Component*> parts;
    gameObject().GetComponentsInChildren<Component>(parts, true);
    for (Component* c : parts) c->SetEnabled(false);
}

// Steers the arrow while its collider is a trigger. One that dropped off a stone is solid and
// turns as the physics makes it.
void Arrow::UpdateDir() {
    if (mStop || !col || !col->isTrigger()) return;
    const Vec3 p = transform().position();
    // Movement of less than 0.00001 units gives no reliable direction, so the old heading stays. A
    // move of (1, 1) gives 45 degrees.
    const Vec3 d = p - mLastPos;
    // Turned through its body, which keeps flying from where it is.
    if (d.SqrMagnitude() >= 1e-10f) {
        if (rig)
            rig->SetRotation(std::atan2(d.y, d.x) * kRad2Deg);
        else
            transform().SetRight(d);
    }
    mLastPos = p;
}

void Arrow::OnTriggerEnter2D(Collider2D& other) {
    // A stuck or leaving arrow ignores further contacts, so it cannot react twice.
    if (mStop) return;
    GameObject& otherObject = other.gameObject();
    const PropKindData* kind = PropKinds::OnLayer(otherObject.layer());
    if (!kind) return;
    // Cutting is handled apart: its touch is reported only when a rope is really found, and under
    // the rope's node instead of the piece hit.
    if (kind->arrow != ArrowAction::Cut) {
        if (kind->arrow == ArrowAction::None) return;
        if (!kind->Sound.empty()) MusicManager::Instance().PlaySound(kind->Sound);
        PropTouch::Report(kind->Kind, otherObject, "Arrow");
    }
    switch (kind->arrow) {
        case ArrowAction::Stick:
            mStop = true;
            mState = State::StuckFloor;
            if (rig) rig->SetVelocity({0, 0});
            // At once, so no further physics step moves the arrow before the frame ends.
            DestroyImmediate(col.Get());
            DestroyImmediate(rig.Get());
            break;
        case ArrowAction::Ride:
            // Only a prop that moves by itself takes the nudge: a kinematic one (held
            // by a rope) would keep that velocity for ever.
            if (auto* boxBody = otherObject.GetComponent<Rigidbody2D>();
                boxBody && rig && boxBody->bodyType() == RigidbodyType2D::Dynamic)
                boxBody->SetVelocity(rig->velocity() * 0.1f);
            // Keeps the world pose, so the arrow stays where it struck and then moves with the
            // prop.
            transform().SetParent(&otherObject.transform(), true);
            ChangeSpeed(0);
            mState = State::StuckBox;
            DestroyImmediate(col.Get());
            DestroyImmediate(rig.Get());
            break;
        case ArrowAction::Drop:
            if (rig) {
                rig->SetVelocity({0, 0});
                rig->SetMass(0.1f);
            }
            // Made solid, it now collides with things, and animals no longer count it as a hit.
            if (col) col->SetIsTrigger(false);
            mState = State::Dropped;
            break;
        case ArrowAction::Bounce:
            // Needs the body and the heading from before the bounce, so the new velocity is set
            // before the state changes.
            OnCol(kind->Speed);
            mState = State::Bounced;
            break;
        case ArrowAction::Cut:
            if (!kind->Sound.empty()) MusicManager::Instance().PlaySound(kind->Sound);
            if (Transform* parent = otherObject.transform().parent())
                if (auto* rope = parent->gameObject().GetComponent<Rope>()) {
                    rope->OncollisionRope(otherObject.transform());
                    PropTouch::Report(kind->Kind, parent->gameObject(), "Arrow");
                }
            // Nothing stops the arrow here, so it flies on and can cut another rope.
            break;
        case ArrowAction::None:
            break;
    }
}

// On leaving a bouncing prop the arrow becomes a trigger again and counts as flying, so Update
// steers it and the next prop is met as usual.
void Arrow::OnCollisionExit2D(Collision2D& collision) {
    if (!collision.gameObject) return;
    const PropKindData* kind = PropKinds::OnLayer(collision.gameObject->layer());
    if (kind && kind->arrow == ArrowAction::Bounce) {
        if (col) col->SetIsTrigger(true);
        mState = State::Flying;
    }
}

void Arrow::OnCol(float speedScale) {
    if (!rig) return;
    const float speed = rig->velocity().Magnitude() * speedScale;
    // The direction comes from the reflection and the length from the old speed: 10 units per
    // second at a scale of 0.8 leaves at 8.
    const Vec3 r = GetReflect().Normalized();
    rig->SetVelocity({speed * r.x, speed * r.y});
}

// Uses the arrow's heading as the incoming direction, so it relies on UpdateDir having kept that
// along the path. Heading (0.6, -0.8) on a floor with normal (0, 1) gives (0.6, 0.8).
Vec3 Arrow::GetReflect() {
    const Vec3 p = transform().position();
    const Vec3 x = transform().right();
    RaycastHit2D hit = Physics2D::Raycast({p.x, p.y}, {x.x, x.y}, 100.0f, -129);
    // When the ray finds nothing the normal is zero, and the heading comes back unchanged.
    const Vec3 n = hit ? Vec3{hit.normal.x, hit.normal.y, 0} : Vec3{};
    return x - n * (2.0f * Vec3::Dot(x, n));
}

void Arrow::ChangeSpeed(float scale) {
    if (rig) rig->SetVelocity(rig->velocity() * scale);
}
