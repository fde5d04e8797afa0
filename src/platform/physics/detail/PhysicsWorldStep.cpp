/*
 * Runs one physics step and turns Box2D's contact callbacks into component hooks. Callbacks during
 * the solver run are buffered in mStepEvents, and Sweep adds triggers that fast shapes passed
 * through between two positions. The events are then moved to mQueue by kind, and Deliver calls
 * the hooks for both sides. Hooks run after the solver has returned, because Box2D does not allow
 * bodies or fixtures to be changed while it is stepping.
 */
#include "platform/physics/detail/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/detail/ShapeBuilder.h"

#include "platform/physics/detail/PhysicsWorldShared.h"

namespace engine::detail {

// ---- the step ------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    // Must precede BeginSweep, which stores raw fixture pointers and start positions that syncing
    // could make stale.
    Sync();
    BeginSweep();
    mStepEvents.clear();
    ++mStepIndex;
    mInStep = true;
    // With no component in it (a menu, no level yet) there is nothing to
    // solve; Box2D's step would still read the clock a few times.
    if (!mBodies.empty() || !mColliders.empty() || !mJoints.empty())
        mWorld.Step(dt, kVelocityIterations, kPositionIterations);
    mInStep = false;
    // Pairs swept in the previous step had their chance to begin in Box2D now.
    mSwept.erase(std::remove_if(mSwept.begin(), mSwept.end(), [&](const SweptPair& s) { return s.step < mStepIndex; }),
                 mSwept.end());
    // With the previous step's pairs gone, IsSwept sees only pairs added by this sweep. A pair
    // swept in step 7 lasts through the solver run of step 8, where BeginContact can consume it.
    Sweep();
    Pull();
    // Puts this step's triggers first, then enters, then exits; within a kind the recorded order
    // stays. Events already in mQueue from outside the solver run come before them.
    for (ContactEvent::Kind kind : {ContactEvent::Kind::Trigger, ContactEvent::Kind::Enter, ContactEvent::Kind::Exit})
        for (const ContactEvent& e : mStepEvents)
            if (e.kind == kind) mQueue.push_back(e);
    mStepEvents.clear();
    Deliver();
}

// Remembers where each sensor, and each fixture of a bullet body, starts the step. Box2D's
// continuous collision ignores sensors, so a fast shape could otherwise cross a trigger without
// being noticed. Sleeping, disabled and non-dynamic bodies are left out.
void PhysicsWorld::BeginSweep() {
    mSweepStarts.clear();
    for (Rigidbody2D* rb : mBodies) {
        b2Body* b = rb->mBody;
        if (!b || !b->IsEnabled() || !b->IsAwake() || b->GetType() != b2_dynamicBody) continue;
        const bool bullet = b->IsBullet();
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (f->IsSensor() || bullet) mSweepStarts.push_back({f, WorldCentre(f)});
    }
}

void PhysicsWorld::Sweep() {
    struct Collect final : b2RayCastCallback {
        std::vector<std::pair<float, b2Fixture*>>* out = nullptr;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
            out->emplace_back(fraction, f);
            // Keeps the ray at full length, so every fixture on the path is collected and not just
            // the nearest.
            return 1.0f;
        }
    };
    for (const SweepStart& s : mSweepStarts) {
        b2Fixture* f = s.fixture;
        const b2Vec2 to = WorldCentre(f);
        // Box2D cannot cast a ray of zero length. The limit is a squared distance, so moves up to
        // 0.00001 are skipped, and the negated test skips NaN as well.
        if (!(b2DistanceSquared(s.centre, to) > 1e-10f)) continue;
        mRayScratch.clear();
        Collect cb;
        cb.out = &mRayScratch;
        mWorld.RayCast(&cb, s.centre, to);
        // Box2D reports hits in no fixed order; sorting makes triggers fire in the order they were
        // crossed.
        std::sort(mRayScratch.begin(), mRayScratch.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& hit : mRayScratch) {
            b2Fixture* g = hit.second;
            if (g->GetBody() == f->GetBody()) continue;
            if (!f->IsSensor() && !g->IsSensor()) continue;  // solid pairs: Box2D's own continuous collision
            // Skips pairs that Box2D already has in contact or that were swept from the other
            // side: when both fixtures are sensors on moving bodies, each ray may find the other.
            if (!ShouldTouch(f, g) || Touching(f, g) || IsSwept(f, g)) continue;
            ContactEvent e;
            if (!StartEvent(ContactEvent::Kind::Trigger, f, g, e)) continue;
            // Remembered so that BeginContact can drop the duplicate if Box2D finds the same
            // overlap in the next step.
            mSwept.push_back({f, g, mStepIndex});
            mStepEvents.push_back(std::move(e));
        }
    }
    mSweepStarts.clear();
}

bool PhysicsWorld::IsSwept(const b2Fixture* a, const b2Fixture* b) const {
    for (const SweptPair& s : mSwept)
        if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return true;
    return false;
}

// Removes the pair as it matches, so one swept trigger suppresses one Box2D begin and a later
// re-entry is reported normally.
bool PhysicsWorld::ConsumeSwept(const b2Fixture* a, const b2Fixture* b) {
    for (auto it = mSwept.begin(); it != mSwept.end(); ++it)
        if ((it->a == a && it->b == b) || (it->a == b && it->b == a)) {
            mSwept.erase(it);
            return true;
        }
    return false;
}

// Has to run before the fixture is destroyed. Box2D reuses memory, so a leftover pointer could
// later match an unrelated new fixture.
void PhysicsWorld::PurgeSwept(const b2Fixture* f) {
    mSwept.erase(std::remove_if(mSwept.begin(), mSwept.end(), [f](const SweptPair& s) { return s.a == f || s.b == f; }),
                 mSwept.end());
    for (SweepStart& s : mSweepStarts)
        if (s.fixture == f) s.fixture = nullptr;
    mSweepStarts.erase(std::remove_if(mSweepStarts.begin(), mSweepStarts.end(),
                                      [](const SweepStart& s) { return s.fixture == nullptr; }),
                       mSweepStarts.end());
}

// ---- contacts ------------------------------------------------------------------------

bool PhysicsWorld::StartEvent(ContactEvent::Kind kind, const b2Fixture* fa, const b2Fixture* fb, ContactEvent& e) {
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return false;
    e.kind = kind;
    // Handles are stored because a collider may be destroyed before its event is delivered. The
    // velocities are copied now, since the solver or an earlier hook may change them by then.
    e.a = Handle<Collider2D>(ca);
    e.b = Handle<Collider2D>(cb);
    e.velocityA = V2(fa->GetBody()->GetLinearVelocity());
    e.velocityB = V2(fb->GetBody()->GetLinearVelocity());
    return true;
}

// Outside the solver run, for instance when DropFixtures destroys a touching fixture, events skip
// the ordering by kind and go straight to the queue.
void PhysicsWorld::Record(ContactEvent&& e) { (mInStep ? mStepEvents : mQueue).push_back(std::move(e)); }

void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    ContactEvent e;
    if (!StartEvent(trigger ? ContactEvent::Kind::Trigger : ContactEvent::Kind::Enter, fa, fb, e)) return;
    if (trigger) {
        if (ConsumeSwept(fa, fb)) return;  // the sweep reported this overlap a step early
    } else {
        // Noted because a fixture may be turned into a sensor while touching; EndContact goes by
        // how the contact began, not by the current flag.
        mSolidTouching.insert(contact);
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        // Box2D's normal points from fixture A to fixture B; DeliverSide flips it for A.
        e.normal = V2(wm.normal);
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[i] = V2(wm.points[i]);
            e.separations[i] = wm.separations[i];
        }
    }
    Record(std::move(e));
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    if (mSolidTouching.erase(contact) == 0) return;  // a trigger, or a contact that began as one
    ContactEvent e;
    if (StartEvent(ContactEvent::Kind::Exit, contact->GetFixtureA(), contact->GetFixtureB(), e)) Record(std::move(e));
}

void PhysicsWorld::Deliver() {
    // Handlers may end more contacts (destroying, disabling, changing types):
    // those are appended and delivered in the same pass.
    for (std::size_t i = 0; i < mQueue.size(); ++i) {
        // Copied because a hook may append to mQueue, and the reallocation would leave a reference
        // dangling.
        const ContactEvent e = mQueue[i];
        DeliverSide(e, true);
        DeliverSide(e, false);
    }
    mQueue.clear();
}

void PhysicsWorld::DeliverSide(const ContactEvent& e, bool toA) {
    const Handle<Collider2D>& selfH = toA ? e.a : e.b;
    const Handle<Collider2D>& otherH = toA ? e.b : e.a;
    Collider2D* self = selfH.Get();
    if (!self || !otherH) return;

    Handle<GameObject> recipients[2];
    recipients[0] = &self->gameObject();
    // The rigid body's object is told as well when the collider sits on a different object;
    // otherwise the second slot stays empty and is skipped.
    if (self->mAttached && &self->mAttached->gameObject() != &self->gameObject())
        recipients[1] = &self->mAttached->gameObject();

    std::vector<Handle<Component>> components;
    for (Handle<GameObject>& target : recipients) {
        GameObject* o = target.Get();
        if (!o) continue;
        components.clear();
        // Takes a snapshot as handles, since a hook may add or remove components and upset a loop
        // over the live list.
        for (const auto& c : o->components()) components.emplace_back(c.get());
        for (Handle<Component>& hc : components) {
            // Anything may have been destroyed by the previous hook.
            if (!target || !selfH || !otherH) break;
            // Ends the calls for this recipient only; the next one is checked on its own.
            if (target->destroyPending() || !target->activeInHierarchy()) break;
            Component* c = hc.Get();
            if (!c) continue;
            Collider2D* other = otherH.Get();
            if (e.kind == ContactEvent::Kind::Trigger) {
                c->OnTriggerEnter2D(*other);
                continue;
            }
            Collision2D col;
            col.collider = other;
            col.rigidbody = other->mAttached;
            col.gameObject = col.rigidbody ? &col.rigidbody->gameObject() : &other->gameObject();
            col.transform = &col.gameObject->transform();
            col.otherCollider = selfH.Get();
            col.otherRigidbody = col.otherCollider->mAttached;
            // The other side's velocity minus this side's: with A at 3 and B at -1 along x, A is
            // told -4 and B is told 4.
            col.relativeVelocity = toA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            // Each side receives a normal pointing from the other collider towards itself, and the
            // contact points below carry the same one.
            col.normal = toA ? -e.normal : e.normal;
            col.contactCount = e.pointCount;
            for (int i = 0; i < e.pointCount; ++i) col.contacts[i] = {e.points[i], col.normal, e.separations[i]};
            if (e.kind == ContactEvent::Kind::Enter)
                c->OnCollisionEnter2D(col);
            else
                c->OnCollisionExit2D(col);
        }
    }
}

}  // namespace engine::detail
