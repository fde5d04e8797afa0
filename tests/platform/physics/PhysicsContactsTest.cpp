// Contact delivery: who hears about which contact, in which order, with
// which "other", and handlers that change the world while being told.

#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physicstest;

namespace {

class PhysicsContacts : public PhysicsTest {};

struct PairCase {
    const char* name;
    RigidbodyType2D moverType;
    bool moverTrigger;
    bool targetHasBody;  // else a collider with no Rigidbody2D (static)
    RigidbodyType2D targetType;
    bool targetTrigger;
    int triggers;  // OnTriggerEnter2D calls each side receives
    int enters;    // OnCollisionEnter2D calls each side receives
};

class ContactPairs : public PhysicsContacts, public ::testing::WithParamInterface<PairCase> {};

TEST_P(ContactPairs, TriggersSenseCollidersCollideAndOneSideMustBeDynamic) {
    const PairCase& c = GetParam();
    // The mover slides right into the target at 2 units/s, without gravity.
    GameObject* mover = BoxBody("mover", {-2, 0}, {1, 1}, c.moverType, c.moverTrigger, 0.0f);
    mover->GetComponent<Rigidbody2D>()->SetVelocity({2, 0});
    GameObject* target = c.targetHasBody ? BoxBody("target", {0, 0}, {1, 1}, c.targetType, c.targetTrigger, 0.0f)
                                         : StaticBox("target", {0, 0}, {1, 1}, c.targetTrigger);
    ContactProbe* pm = Probe(mover);
    ContactProbe* pt = Probe(target);
    Steps(50);
    EXPECT_EQ(pm->triggers, c.triggers);
    EXPECT_EQ(pt->triggers, c.triggers);
    EXPECT_EQ(pm->enters, c.enters);
    EXPECT_EQ(pt->enters, c.enters);
    if (c.triggers > 0) {
        // The other collider passed is the entering one, on both sides.
        EXPECT_EQ(pm->lastTriggerOther, target->GetComponent<Collider2D>());
        EXPECT_EQ(pt->lastTriggerOther, mover->GetComponent<Collider2D>());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ContactPairs,
    ::testing::Values(
        PairCase{"triggerIntoTrigger", RigidbodyType2D::Dynamic, true, false, RigidbodyType2D::Static, true, 1, 0},
        PairCase{"triggerIntoSolid", RigidbodyType2D::Dynamic, true, false, RigidbodyType2D::Static, false, 1, 0},
        PairCase{"solidIntoTrigger", RigidbodyType2D::Dynamic, false, true, RigidbodyType2D::Kinematic, true, 1, 0},
        PairCase{"solidIntoSolid", RigidbodyType2D::Dynamic, false, false, RigidbodyType2D::Static, false, 0, 1},
        PairCase{"kinematicTriggerIntoStaticTrigger", RigidbodyType2D::Kinematic, true, false, RigidbodyType2D::Static,
                 true, 0, 0},
        PairCase{"kinematicIntoKinematic", RigidbodyType2D::Kinematic, false, true, RigidbodyType2D::Kinematic, false,
                 0, 0}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

class DeliveryOrder : public PhysicsContacts, public ::testing::WithParamInterface<bool> {};

TEST_P(DeliveryOrder, OneStepDeliversTriggersThenEntersThenExits) {
    const bool triggerPairFirst = GetParam();
    std::vector<std::string> log;
    // A pair already touching: the resting box on a static slab.
    GameObject* slab = StaticBox("slab", {0, -1}, {4, 1});
    GameObject* resting = BoxBody("resting", {0, -0.01f}, {1, 1}, RigidbodyType2D::Dynamic);
    Probe(slab, &log);
    Probe(resting, &log);
    Steps(5);
    std::sort(log.begin(), log.end());
    ASSERT_EQ(log, (std::vector<std::string>{"resting enter slab", "slab enter resting"}));
    log.clear();

    // In one step: the resting box is taken far away (its contact ends), and
    // a solid pair and a trigger pair are made overlapping (both begin). Box2D
    // reports them in an order of its own; delivery sorts them by kind.
    resting->transform().SetPosition({50, 50, 0});
    auto solidPair = [&] {
        Probe(StaticBox("solidA", {10, 0}, {1, 1}), &log);
        Probe(BoxBody("solidB", {10.5f, 0}, {1, 1}, RigidbodyType2D::Dynamic, false, 0.0f), &log);
    };
    auto triggerPair = [&] {
        Probe(BoxBody("sensor", {20, 0}, {1, 1}, RigidbodyType2D::Dynamic, true, 0.0f), &log);
        Probe(StaticBox("zone", {20.2f, 0}, {1, 1}, true), &log);
    };
    if (triggerPairFirst) {
        triggerPair();
        solidPair();
    } else {
        solidPair();
        triggerPair();
    }
    Steps(1);
    ASSERT_EQ(log.size(), 6u);
    auto kind = [](const std::string& line) {
        return line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    };
    for (int i = 0; i < 2; ++i) EXPECT_EQ(kind(log[i]), "trigger") << ::testing::PrintToString(log);
    for (int i = 2; i < 4; ++i) EXPECT_EQ(kind(log[i]), "enter") << ::testing::PrintToString(log);
    for (int i = 4; i < 6; ++i) EXPECT_EQ(kind(log[i]), "exit") << ::testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "sensor trigger zone"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "zone trigger sensor"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "solidB enter solidA"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "resting exit slab"), log.end());
}

INSTANTIATE_TEST_SUITE_P(Physics, DeliveryOrder, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "triggerPairMadeFirst" : "solidPairMadeFirst");
});

TEST_F(PhysicsContacts, CollisionNamesTheOtherBodysObjectAndTheBodysObjectHearsItsChildColliders) {
    std::vector<std::string> log;
    // A cart: the body on "cart", its only collider on the child "wheel".
    GameObject* cart = Make("cart", {0, 2});
    auto* cartBody = cart->AddComponent<Rigidbody2D>();
    GameObject* wheel = Make("wheel", {0, 1.6f}, &cart->transform());
    auto* wheelCol = wheel->AddComponent<CircleCollider2D>();
    GameObject* ground = StaticBox("ground", {0, 0}, {10, 1});
    ContactProbe* pc = Probe(cart, &log);
    ContactProbe* pw = Probe(wheel, &log);
    ContactProbe* pg = Probe(ground, &log);
    Steps(40);

    ASSERT_EQ(pg->enters, 1);
    // The ground is told of the cart: the object holding the wheel's body.
    EXPECT_EQ(pg->lastEnter.gameObject, cart);
    EXPECT_EQ(pg->lastEnter.transform, &cart->transform());
    EXPECT_EQ(pg->lastEnter.collider, wheelCol);
    EXPECT_EQ(pg->lastEnter.rigidbody, cartBody);
    EXPECT_EQ(pg->lastEnter.otherCollider, ground->GetComponent<Collider2D>());
    EXPECT_EQ(pg->lastEnter.otherRigidbody, nullptr);
    // The wheel falls onto the ground: the ground's normal pushes it up, the ground down.
    ASSERT_GE(pg->lastEnter.contactCount, 1);
    ExpectNear(pg->lastEnter.normal, {0, -1});
    ExpectNear(pw->lastEnter.normal, {0, 1});
    EXPECT_NEAR(pw->lastEnter.contacts[0].point.y, 0.5f, 0.05f);
    // Falling at v: the ground sees the wheel coming down, the wheel sees the ground coming up.
    EXPECT_LT(pg->lastEnter.relativeVelocity.y, -1.0f);
    EXPECT_NEAR(pw->lastEnter.relativeVelocity.y, -pg->lastEnter.relativeVelocity.y, 1e-4f);
    // Both the wheel's object and the cart's (the body's) hear it; the ground's other is the cart.
    EXPECT_EQ(pw->enters, 1);
    EXPECT_EQ(pc->enters, 1);
    EXPECT_EQ(pw->lastEnter.gameObject, ground);
    EXPECT_EQ(pw->lastEnter.otherRigidbody, cartBody);
}

struct HandlerOutcome {
    PhysicsTest& test;
    GameObject* floor;
    ContactProbe* boxProbe;  // null once the box is gone
    bool boxHeardAfterAction;
    PhysicsScene2D& scene;
};

struct HandlerCase {
    const char* name;
    // Runs in the first hook of the box-on-floor contact, with the box's object.
    std::function<void(PhysicsTest&, GameObject* box, GameObject* floor)> action;
    std::function<void(const HandlerOutcome&)> check;
};

class HandlerActions : public PhysicsContacts, public ::testing::WithParamInterface<HandlerCase> {
public:
    // Exposes the fixture's builders to the cases.
    using PhysicsTest::BoxBody;
    using PhysicsTest::world;
};

TEST_P(HandlerActions, HandlersMayChangeTheWorldWhileContactsAreDelivered) {
    const HandlerCase& c = GetParam();
    GameObject* floor = StaticBox("floor", {0, 0}, {10, 1});
    GameObject* box = BoxBody("box", {0, 1.2f}, {1, 1}, RigidbodyType2D::Dynamic);
    ContactProbe* floorProbe = Probe(floor);
    ContactProbe* boxProbe = Probe(box);
    Handle<GameObject> boxH(box);
    Handle<Component> boxProbeH(boxProbe);
    bool ran = false;
    bool heardAfter = false;
    // Whichever side hears the contact first acts; the other side may hear it
    // afterwards only if it is still there to hear.
    auto act = [&](Collision2D&) {
        if (ran) return;
        ran = true;
        c.action(*this, boxH.Get(), floor);
    };
    floorProbe->onEnter = act;
    boxProbe->onEnter = [&](Collision2D& col) {
        if (ran) heardAfter = true;
        act(col);
    };
    Steps(60);
    ASSERT_TRUE(ran);
    c.check({*this, floor, boxProbeH ? boxProbe : nullptr, heardAfter, *scene});
    Steps(10);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, HandlerActions,
    ::testing::Values(
        HandlerCase{"destroyOtherAtOnce", [](PhysicsTest&, GameObject* box, GameObject*) { DestroyImmediate(box); },
                    [](const HandlerOutcome& o) {
                        EXPECT_EQ(o.boxProbe, nullptr);
                        EXPECT_FALSE(o.boxHeardAfterAction);
                        EXPECT_EQ(o.scene.bodyCount(), 1);  // the floor's own
                    }},
        HandlerCase{"destroyOtherAtFrameEnd", [](PhysicsTest&, GameObject* box, GameObject*) { Destroy(box); },
                    [](const HandlerOutcome& o) {
                        EXPECT_EQ(o.boxProbe, nullptr);
                        EXPECT_FALSE(o.boxHeardAfterAction);  // pending destruction: no more hooks
                        EXPECT_EQ(o.scene.bodyCount(), 1);
                    }},
        HandlerCase{
            "destroyOtherBody",
            [](PhysicsTest&, GameObject* box, GameObject*) { DestroyImmediate(box->GetComponent<Rigidbody2D>()); },
            [](const HandlerOutcome& o) {
                ASSERT_NE(o.boxProbe, nullptr);
                // Its collider stays where it was, static on its own.
                EXPECT_EQ(o.boxProbe->gameObject().GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
                RaycastHit2D hit = Physics2D::Raycast({0, 5}, {0, -1}, 10);
                ASSERT_TRUE(hit);
                EXPECT_EQ(hit.transform, &o.boxProbe->transform());
                EXPECT_EQ(o.scene.bodyCount(), 2);
            }},
        HandlerCase{
            "destroyFloorCollider",
            [](PhysicsTest&, GameObject*, GameObject* floor) { DestroyImmediate(floor->GetComponent<Collider2D>()); },
            [](const HandlerOutcome& o) {
                ASSERT_NE(o.boxProbe, nullptr);
                EXPECT_FALSE(o.boxHeardAfterAction);                    // the contact's other side is gone
                EXPECT_LT(o.boxProbe->transform().position().y, 0.0f);  // it falls through
            }},
        HandlerCase{"makeOtherStatic",
                    [](PhysicsTest&, GameObject* box, GameObject*) {
                        box->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
                    },
                    [](const HandlerOutcome& o) {
                        ASSERT_NE(o.boxProbe, nullptr);
                        auto* rb = o.boxProbe->gameObject().GetComponent<Rigidbody2D>();
                        EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Static);
                        ExpectNear(rb->velocity(), {0, 0});
                        // The type change ended the contact; static on static never begins again.
                        EXPECT_EQ(o.boxProbe->exits, 1);
                        EXPECT_EQ(o.floor->GetComponent<ContactProbe>()->exits, 1);
                        EXPECT_EQ(o.floor->GetComponent<ContactProbe>()->enters, 1);
                    }},
        HandlerCase{"makeOtherKinematicAndLight",
                    [](PhysicsTest&, GameObject* box, GameObject*) {
                        auto* rb = box->GetComponent<Rigidbody2D>();
                        rb->SetBodyType(RigidbodyType2D::Kinematic);
                        rb->SetMass(0.1f);
                        rb->SetVelocity({0, 1});
                    },
                    [](const HandlerOutcome& o) {
                        ASSERT_NE(o.boxProbe, nullptr);
                        EXPECT_FLOAT_EQ(o.boxProbe->gameObject().GetComponent<Rigidbody2D>()->mass(), 0.1f);
                        EXPECT_GT(o.boxProbe->transform().position().y, 1.5f);  // rising, untouched by gravity
                    }},
        HandlerCase{"instantiateOverlapping",
                    [](PhysicsTest& t, GameObject*, GameObject*) {
                        static_cast<HandlerActions&>(t).BoxBody("spawned", {3, 0.9f}, {1, 1}, RigidbodyType2D::Dynamic);
                    },
                    [](const HandlerOutcome& o) {
                        GameObject* spawned = static_cast<HandlerActions&>(o.test).world().Find("spawned");
                        ASSERT_NE(spawned, nullptr);
                        // It joined the world: it rests on the floor instead of falling through.
                        EXPECT_GT(spawned->transform().position().y, 0.9f);
                        EXPECT_EQ(o.floor->GetComponent<ContactProbe>()->enters, 2);
                    }}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsContacts, NoHookReachesAnObjectDestroyedEarlierInTheSameStep) {
    // One dynamic trigger overlaps two zones at once: both contacts begin in
    // the same step; the first zone's handler destroys the trigger.
    GameObject* zoneA = StaticBox("zoneA", {0, 0}, {1, 1}, true);
    GameObject* zoneB = StaticBox("zoneB", {0.5f, 0}, {1, 1}, true);
    GameObject* dart = BoxBody("dart", {0.25f, 0}, {0.5f, 0.5f}, RigidbodyType2D::Dynamic, true, 0.0f);
    std::vector<std::string> log;
    ContactProbe* pa = Probe(zoneA, &log);
    ContactProbe* pb = Probe(zoneB, &log);
    Probe(dart, &log);
    auto destroyDart = [&](Collider2D& other) {
        if (other.gameObject().name() == "dart") DestroyImmediate(&other.gameObject());
    };
    pa->onTrigger = destroyDart;
    pb->onTrigger = destroyDart;
    Steps(3);
    // Exactly one zone heard the dart (the other was never passed a dangling
    // collider), and the dart heard nothing after the zone's hook destroyed it.
    EXPECT_EQ(world().Find("dart"), nullptr);
    int zoneLines = 0;
    std::size_t zoneAt = 0;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind("zone", 0) == 0) {
            ++zoneLines;
            zoneAt = i;
        }
    ASSERT_EQ(zoneLines, 1) << ::testing::PrintToString(log);
    EXPECT_EQ(zoneAt, log.size() - 1) << ::testing::PrintToString(log);
    EXPECT_LE(log.size(), 2u);
}

TEST_F(PhysicsContacts, DisablingACollidersEndsItsContactsAndTheExitComesAfterTheNextStep) {
    GameObject* floor = StaticBox("floor", {0, 0}, {10, 1});
    GameObject* box = BoxBody("box", {0, 0.99f}, {1, 1}, RigidbodyType2D::Dynamic);
    ContactProbe* pf = Probe(floor);
    ContactProbe* pb = Probe(box);
    Steps(5);
    ASSERT_EQ(pb->enters, 1);
    box->GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 3));  // out of queries at once
    EXPECT_EQ(pb->exits, 0);                               // contacts are told only after a step
    Steps(1);
    EXPECT_EQ(pb->exits, 1);
    EXPECT_EQ(pf->exits, 1);
    Steps(40);
    EXPECT_LT(box->transform().position().y, 0.0f);  // it falls through
    EXPECT_EQ(pb->enters, 1);
}

}  // namespace
