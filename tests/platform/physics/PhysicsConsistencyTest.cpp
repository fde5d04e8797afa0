// Box2D stays in line with the scene graph whatever code does to nodes,
// bodies and colliders.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physicstest;

namespace {

// Changes nodes, bodies and colliders through the engine's calls and checks that the Box2D world
// behind them agrees. A test builds a small scene with the helpers, makes a change, then reads the
// result from three sides: the node's transform, the component's getters, and queries or counts on
// the shared scene. Many checks come straight after the change with no step between, so a change
// has to show up in the next query and not just in the next step. Where time matters, Steps(n)
// advances n steps of 0.02 s, and the expected places are worked out from that.
class PhysicsConsistency : public PhysicsTest {};

// Reads the turn from the direction of the node's right vector, so the result is in degrees from
// -180 to 180 whichever call set the rotation.
float ZAngle(const Transform& t) {
    Vec3 r = t.right();
    return std::atan2(r.y, r.x) * kRad2Deg;
}

TEST_F(PhysicsConsistency, TurningTheXAxisTurnsTheBodyAndTheStepKeepsTheTurn) {
    GameObject* arrow = BoxBody("arrow", {0, 0}, {0.6f, 0.1f}, RigidbodyType2D::Dynamic, true, 0.0f);
    auto* rb = arrow->GetComponent<Rigidbody2D>();
    auto* col = arrow->GetComponent<Collider2D>();
    // The velocity is in world space. Turning the node later must not turn it too: ten steps of
    // 0.02 s at speed 5 end at (1, 0), where a velocity turned with the node would end at (0, 1).
    rb->SetVelocity({5, 0});
    ASSERT_TRUE(rb->hasBody());
    // The box is 0.6 by 0.1, so upright it reaches 0.3 up but only 0.05 sideways. That puts (0,
    // 0.25) inside and (0.25, 0) outside, the reverse of how it lay before. No step runs in
    // between, so the query itself has to see the turn.
    arrow->transform().SetRight({0, 1, 0});
    EXPECT_TRUE(col->OverlapPoint({0, 0.25f}));  // now standing up
    EXPECT_FALSE(col->OverlapPoint({0.25f, 0}));
    EXPECT_NEAR(rb->rotation(), 90.0f, 1e-3f);
    Steps(10);
    EXPECT_NEAR(ZAngle(arrow->transform()), 90.0f, 1e-3f);
    ExpectNear(arrow->transform().position().xy(), {1.0f, 0.0f});

    // Turned along its flight every frame, as an arrow does, under gravity.
    rb->SetGravityScale(1);
    // Writing the rotation each frame while the body is flying must not reset its motion. Gravity
    // has to add up over the 60 frames, and the x speed has to stay at 5.
    for (int i = 0; i < 60; ++i) {
        Vec2 v = rb->velocity();
        arrow->transform().SetRight({v.x, v.y, 0});
        engine->Frame();
    }
    Vec2 v = rb->velocity();
    EXPECT_LT(v.y, -5.0f);
    EXPECT_NEAR(v.x, 5.0f, 1e-3f);  // turning the node never touches the velocity
    // The node was last turned to the velocity read before the final frame, and that frame's
    // gravity has since bent the path a little further. The tolerance of 2 degrees covers this
    // lag.
    EXPECT_NEAR(ZAngle(arrow->transform()), std::atan2(v.y, v.x) * kRad2Deg, 2.0f);
}

TEST_F(PhysicsConsistency, SettingAWorldPositionUnderATurnedScaledParentPlacesTheBodyThere) {
    GameObject* parent = Make("parent", {5, 5});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = world().CreateGameObject("child", &parent->transform());
    auto* rb = child->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    child->AddComponent<CircleCollider2D>();
    ASSERT_TRUE(rb->hasBody());
    // The local position has to undo the parent's move, turn and scale. (1, 2) less (5, 5) is (-4,
    // -3), turned back by 90 degrees (-3, 4), and halved (-1.5, 2). The body must get the world
    // point, not this local one.
    child->transform().SetPosition({1, 2, 0});
    ExpectNear(rb->position(), {1, 2}, 1e-4f);
    Steps(20);
    ExpectNear(child->transform().position().xy(), {1, 2}, 1e-4f);
    EXPECT_EQ(child->transform().parent(), &parent->transform());  // the pull kept the parent
    // A radius of 0.5 under the parent's scale of 2.
    EXPECT_TRUE(Physics2D::OverlapPoint({1.95f, 2}));
}

TEST_F(PhysicsConsistency, ReparentingKeepsBodiesWhereTheyAreAndMovesCollidersToTheirNewBody) {
    GameObject* carrier = BoxBody("carrier", {10, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    GameObject* other = BoxBody("other", {-10, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    GameObject* tag = Make("tag", {10, 2}, &carrier->transform());
    auto* tagCol = tag->AddComponent<BoxCollider2D>();
    ASSERT_EQ(tagCol->attachedRigidbody(), carrier->GetComponent<Rigidbody2D>());

    // A collider moved under another body, keeping its world place, joins it.
    tag->transform().SetParent(&other->transform());
    // Read with no step in between: the new parent alone decides the body. The tag keeps its world
    // place, so its shape now sits 20 to the right of the new body's centre.
    EXPECT_EQ(tagCol->attachedRigidbody(), other->GetComponent<Rigidbody2D>());
    EXPECT_TRUE(tagCol->OverlapPoint({10, 2}));
    // Fifty steps are one second, so at speed 1 the tag rises from y = 2 to y = 3.
    other->GetComponent<Rigidbody2D>()->SetVelocity({0, 1});
    Steps(50);
    // It rides on its new body.
    ExpectNear(tag->transform().position().xy(), {10, 3}, 1e-3f);
    EXPECT_TRUE(tagCol->OverlapPoint({10, 3}));
    // The carrier is left with its own box only; a collider must not stay listed on the body it
    // left.
    EXPECT_EQ(carrier->GetComponent<Rigidbody2D>()->attachedColliders().size(), 1u);

    // A body moved under a turned parent stays where it was in the world.
    GameObject* frame = Make("frame", {3, 3});
    frame->transform().SetLocalEulerAngles({0, 0, 30});
    carrier->transform().SetParent(&frame->transform());
    ExpectNear(carrier->GetComponent<Rigidbody2D>()->position(), {10, 0}, 1e-4f);
    // Out from under any body: static on its own, where it is.
    tag->transform().SetParent(nullptr);
    // Losing its body must not move the shape: it stays at (10, 3), where the ride ended.
    EXPECT_EQ(tagCol->attachedRigidbody(), nullptr);
    EXPECT_TRUE(tagCol->OverlapPoint({10, 3}));
}

TEST_F(PhysicsConsistency, ABodyBelowAMovingBodyKeepsItsOwnPlace) {
    GameObject* parent = BoxBody("parent", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    GameObject* child = Make("child", {3, 0}, &parent->transform());
    auto* rb = child->AddComponent<Rigidbody2D>();
    // A kinematic body with no velocity has no reason to move, so any drift of the child could
    // only come from the parent's fall.
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    child->AddComponent<BoxCollider2D>();
    // Half a second of free fall is about 1.2 units, enough to tell a dragged child from one that
    // kept its place.
    Steps(25);
    EXPECT_LT(parent->transform().position().y, -1.0f);
    // The parent's fall drags the child's node; the child's own body puts it back.
    ExpectNear(child->transform().position().xy(), {3, 0}, 1e-4f);
    ExpectNear(rb->position(), {3, 0}, 1e-4f);
    // The box reaches from 2.5 to 3.5 in x and 0.5 up and down, so this point would lie outside if
    // the shape had gone down with the parent.
    EXPECT_TRUE(child->GetComponent<Collider2D>()->OverlapPoint({3.4f, 0}));
}

struct TypeCase {
    const char* name;
    RigidbodyType2D to;
    Vec2 velocityAfter;  // one second after the change
    // Height of the node's centre after that same second; every case starts it at 0.
    float yAfter;
};

class BodyTypeChanges : public PhysicsConsistency, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(BodyTypeChanges, ATypeChangeTakesEffectAtOnce) {
    const TypeCase& c = GetParam();
    GameObject* o = BoxBody("o", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic, false, 0.0f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetVelocity({2, 0});
    Steps(5);  // at x = 0.2
    // Gravity goes on before the type changes, so the static and kinematic cases show that the new
    // type ignores it, and not merely that it was off.
    rb->SetGravityScale(1);
    rb->SetBodyType(c.to);
    EXPECT_EQ(rb->bodyType(), c.to);
    Steps(50);
    ExpectNear(rb->velocity(), c.velocityAfter, 0.05f);
    // Box2D advances the velocity before the position, so a stepped fall is slightly longer than
    // the exact 4.905 units. The tolerance leaves room for that.
    EXPECT_NEAR(o->transform().position().y, c.yAfter, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Physics, BodyTypeChanges,
                         ::testing::Values(
                             // Static: stops where it is.
                             TypeCase{"toStatic", RigidbodyType2D::Static, {0, 0}, 0.0f},
                             // Kinematic: keeps its velocity, ignores gravity.
                             TypeCase{"toKinematic", RigidbodyType2D::Kinematic, {2, 0}, 0.0f},
                             // Staying dynamic: falls (4.9 units in a second).
                             TypeCase{"stayDynamic", RigidbodyType2D::Dynamic, {2, -9.81f}, -4.95f}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

struct MassCase {
    const char* name;
    Vec2 size;
    float mass;
    // Chooses whether the mass is set before or after the check that the Box2D body exists; both
    // orders must give the same result.
    bool setAfterCreation;
};

class MassSetting : public PhysicsConsistency, public ::testing::WithParamInterface<MassCase> {};

TEST_P(MassSetting, TheMassIsWhatWasSetWhateverTheShapes) {
    const MassCase& c = GetParam();
    GameObject* o = BoxBody("o", {0, 0}, c.size, RigidbodyType2D::Dynamic, false, 0.0f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    if (!c.setAfterCreation) rb->SetMass(c.mass);
    ASSERT_TRUE(rb->hasBody());
    if (c.setAfterCreation) rb->SetMass(c.mass);
    // A second collider does not change it either.
    GameObject* arm = Make("arm", {3, 0}, &o->transform());
    // Added after the mass is set, because a new shape is when Box2D would normally work the mass
    // out again from area and density. This circle covers about 12.6 square units, so any share of
    // it would show clearly.
    arm->AddComponent<CircleCollider2D>()->SetRadius(2);
    rb->AddForce({4, 0}, ForceMode2D::Impulse);
    EXPECT_FLOAT_EQ(rb->mass(), c.mass);
    // The speed gained is the impulse divided by the mass, which tests the mass Box2D really uses
    // and not just the stored number: 4 / 5 = 0.8, 4 / 0.1 = 40, 4 / 2 = 2 and 4 / 1 = 4.
    ExpectNear(rb->velocity(), {4.0f / c.mass, 0}, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, MassSetting,
                         ::testing::Values(MassCase{"smallHeavy", {0.1f, 0.1f}, 5, false},
                                           MassCase{"bigLight", {10, 10}, 0.1f, false},
                                           MassCase{"setOnALiveBody", {2, 1}, 2, true},
                                           MassCase{"defaultMass", {3, 3}, 1, true}),
                         [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsConsistency, MassSurvivesTypeChangesAndKeepsTheFallRate) {
    GameObject* o = BoxBody("o", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic, false, 0.0f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetMass(0.1f);
    ASSERT_TRUE(rb->hasBody());
    // Box2D gives a kinematic body no mass of its own, so the 0.1 set earlier has to be applied
    // again when the body turns dynamic. An impulse of 1 then gives 1 / 0.1 = 10.
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    rb->AddForce({0, 1}, ForceMode2D::Impulse);
    ExpectNear(rb->velocity(), {0, 10}, 1e-3f);
}

TEST_F(PhysicsConsistency, DestroyingABodyHandsItsCollidersToTheNextBodyUpThenToStaticBodies) {
    GameObject* outer = BoxBody("outer", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    GameObject* inner = Make("inner", {5, 0}, &outer->transform());
    auto* innerBody = inner->AddComponent<Rigidbody2D>();
    auto* innerCol = inner->AddComponent<BoxCollider2D>();
    EXPECT_EQ(innerCol->attachedRigidbody(), innerBody);
    EXPECT_EQ(scene->bodyCount(), 2);

    // Takes effect at once, so the checks below run without a frame. The collider moves up to the
    // outer body and needs no static body of its own, which is why the count drops to 1.
    DestroyImmediate(innerBody);
    auto* outerBody = outer->GetComponent<Rigidbody2D>();
    EXPECT_EQ(innerCol->attachedRigidbody(), outerBody);
    EXPECT_EQ(scene->bodyCount(), 1);
    RaycastHit2D hit = Physics2D::Raycast({5, 5}, {0, -1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.rigidbody, outerBody);

    Destroy(outerBody);  // at the end of the frame
    // The deferred destruction is carried out in this frame. With no body left above them, both
    // colliders have to find a static one.
    engine->Frame();
    EXPECT_EQ(innerCol->attachedRigidbody(), nullptr);
    EXPECT_EQ(outer->GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(scene->bodyCount(), 2);  // one static body per collider
    EXPECT_EQ(scene->shapeCount(), 2);
    Steps(20);
    ExpectNear(inner->transform().position().xy(), {5, 0}, 1e-5f);  // nothing falls any more
}

TEST_F(PhysicsConsistency, DestroyingAColliderRemovesItsShapeButNotTheBody) {
    GameObject* o = BoxBody("o", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic, false, 0.0f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetMass(2);
    GameObject* arm = Make("arm", {2, 0}, &o->transform());
    auto* armCol = arm->AddComponent<BoxCollider2D>();
    EXPECT_EQ(scene->shapeCount(), 2);
    DestroyImmediate(armCol);
    EXPECT_EQ(scene->shapeCount(), 1);
    EXPECT_EQ(scene->bodyCount(), 1);
    // The ray passes where the arm was. The remaining box spans only -0.5 to 0.5 in x, so nothing
    // else can be hit here.
    EXPECT_FALSE(Physics2D::Raycast({2, 5}, {0, -1}, 10));
    EXPECT_EQ(rb->attachedColliders().size(), 1u);
    // Losing a shape must not change the mass either: 2 / 2 = 1.
    rb->AddForce({2, 0}, ForceMode2D::Impulse);
    ExpectNear(rb->velocity(), {1, 0}, 1e-4f);
}

TEST_F(PhysicsConsistency, DeactivationTakesBodiesOutAndReactivationBringsThemBackAsTheyWere) {
    GameObject* o = BoxBody("o", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic, false, 0.0f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetVelocity({1, 0});
    Steps(10);
    // Ten steps at speed 1 bring the object to x = 0.2. It has to stay there while inactive, and a
    // further ten steps after its return have to bring it to 0.4, which shows that the velocity
    // outlived the deactivation.
    const Vec2 where = o->transform().position().xy();
    o->SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({where.x, 5}, {0, -1}, 10));
    Steps(10);
    ExpectNear(o->transform().position().xy(), where, 1e-6f);
    o->SetActive(true);
    EXPECT_TRUE(Physics2D::Raycast({where.x, 5}, {0, -1}, 10));
    Steps(10);
    ExpectNear(o->transform().position().xy(), where + Vec2{0.2f, 0}, 1e-4f);

    // A child's collider goes with its object; the body flies on without it.
    GameObject* arm = Make("arm", {where.x + 0.2f, 3}, &o->transform());
    arm->AddComponent<CircleCollider2D>();
    EXPECT_EQ(rb->attachedColliders().size(), 2u);
    arm->SetActive(false);
    EXPECT_EQ(rb->attachedColliders().size(), 1u);
    // Only the body's own box is left, so the inactive arm is gone from Box2D itself and not just
    // from the body's list.
    EXPECT_EQ(scene->shapeCount(), 1);
}

// Builds a hanging chain in which each hinge connects to the segment before it, then destroys the
// whole tree with one call. The counts are the pin, four segments and the floor for 6 bodies, and
// one hinge per segment for 4 joints; afterwards only the floor remains.
TEST_F(PhysicsConsistency, DestroyingObjectsLeavesNoBox2DObjectsBehind) {
    GameObject* root = Make("root", {0, 0});
    GameObject* pin = Make("pin", {0, 5}, &root->transform());
    pin->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    Rigidbody2D* prev = pin->GetComponent<Rigidbody2D>();
    for (int i = 0; i < 4; ++i) {
        GameObject* seg =
            BoxBody("seg", {0, 4.7f - 0.3f * static_cast<float>(i)}, {0.1f, 0.3f}, RigidbodyType2D::Dynamic);
        // The segment is made at a world position and moved under the root before its hinge is
        // added, so that destroying the root takes it along.
        seg->transform().SetParent(&root->transform());
        auto* j = seg->AddComponent<HingeJoint2D>();
        j->SetAnchor({0, 0.15f});
        j->SetConnectedBody(prev);
        prev = seg->GetComponent<Rigidbody2D>();
    }
    StaticBox("floor", {0, -5}, {10, 1});
    Steps(5);
    EXPECT_EQ(scene->bodyCount(), 6);
    EXPECT_EQ(scene->jointCount(), 4);
    // Box2D removes a body's joints together with the body, so a hinge may lose its joint because
    // the other end went first. Teardown has to work in whichever order the bodies go.
    DestroyImmediate(root);
    EXPECT_EQ(scene->bodyCount(), 1);
    EXPECT_EQ(scene->jointCount(), 0);
    EXPECT_EQ(scene->shapeCount(), 1);
    // Stepping once more makes sure the simulation still runs with the chain gone.
    Steps(5);
}

TEST_F(PhysicsConsistency, FlippingOrResizingAColliderKeepsItsContacts) {
    GameObject* floor = StaticBox("floor", {0, 0}, {10, 1});
    GameObject* walker = BoxBody("walker", {0, 1}, {1, 1}, RigidbodyType2D::Dynamic);
    walker->GetComponent<Collider2D>()->SetOffset({0.1f, 0});
    ContactProbe* pw = Probe(walker);
    ContactProbe* pf = Probe(floor);
    Steps(10);
    ASSERT_EQ(pw->enters, 1);
    // Turning round by mirroring, as a walking animal does, and growing a little.
    walker->transform().SetLocalScale({-1, 1, 1});
    Steps(5);
    walker->GetComponent<BoxCollider2D>()->SetSize({1.2f, 1});
    Steps(5);
    // Replacing the shape would end the contact and begin a new one, seen as one exit and a second
    // enter on each probe. The counts stay put only if the live shape is changed in place or the
    // contact is carried over.
    EXPECT_EQ(pw->exits, 0);
    EXPECT_EQ(pf->exits, 0);
    EXPECT_EQ(pw->enters, 1);
    // Both changes are needed for this point to be inside. The left edge is at -0.1 - 0.6 = -0.7;
    // without the mirroring it would be at 0.1 - 0.6 = -0.5, and without the new width at -0.1 -
    // 0.5 = -0.6.
    EXPECT_TRUE(walker->GetComponent<Collider2D>()->OverlapPoint({-0.65f, 1}));  // mirrored offset, wider
}

TEST_F(PhysicsConsistency, MovingAStaticColliderWakesWhatRestsOnIt) {
    GameObject* shelf = StaticBox("shelf", {0, 0}, {2, 0.2f});
    GameObject* box = BoxBody("box", {0, 0.6f}, {1, 1}, RigidbodyType2D::Dynamic);
    auto* rb = box->GetComponent<Rigidbody2D>();
    Seconds(2);
    ASSERT_FALSE(rb->IsAwake());  // settled and asleep on the shelf
    // A sleeping body is not simulated, so unless the move wakes it the box would hang at 0.6. The
    // shelf's top drops from 0.1 to -0.4, which brings the centre of a box resting on it to 0.1.
    shelf->transform().SetPosition({0, -0.5f, 0});
    Seconds(1);
    EXPECT_NEAR(box->transform().position().y, 0.1f, 0.05f);  // it followed the shelf down
}

TEST_F(PhysicsConsistency, LayerChangesAndTheLayerMatrixRefilterContacts) {
    const int boxLayer = LayerMask::NameToLayer("Box");
    const int stoneLayer = LayerMask::NameToLayer("Stone");
    scene->IgnoreLayerCollision(stoneLayer, LayerMask::kDefault);
    StaticBox("floor", {0, 0}, {10, 1});
    GameObject* a = BoxBody("a", {-2, 1}, {1, 1}, RigidbodyType2D::Dynamic);
    a->SetLayer(boxLayer);
    GameObject* b = BoxBody("b", {2, 1}, {1, 1}, RigidbodyType2D::Dynamic);
    b->SetLayer(boxLayer);
    Steps(20);
    EXPECT_GT(a->transform().position().y, 0.9f);
    EXPECT_GT(b->transform().position().y, 0.9f);
    // Put on a layer that ignores the floor's: falls through.
    b->SetLayer(stoneLayer);
    // Thirty steps are 0.6 s, a fall of nearly 1.8 units, which takes the box from 1 to about
    // -0.8.
    Steps(30);
    EXPECT_GT(a->transform().position().y, 0.9f);
    EXPECT_LT(b->transform().position().y, 0.0f);
    // The matrix can change while things rest.
    scene->IgnoreLayerCollision(boxLayer, LayerMask::kDefault);
    Steps(30);
    EXPECT_LT(a->transform().position().y, 0.0f);
}

// Bodies and colliders look at their chains of nodes again only after a
// change that can matter: at a physics node, above one, or a physics node
// coming, going or changing layer. Changes anywhere else (a preview dot, a
// sprite below a body) leave them be, and each node knows how many physics
// nodes it holds through moves and destruction.
TEST_F(PhysicsConsistency, OnlyChangesAtOrAboveBodiesAndCollidersMakeThePhysicsLookAgain) {
    GameObject* top = Make("top", {0, 0});
    GameObject* body = BoxBody("body", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    body->transform().SetParent(&top->transform());
    GameObject* sprite = Make("sprite", {0, 0}, &body->transform());
    GameObject* tip = Make("tip", {2, 0}, &body->transform());
    auto* tipCol = tip->AddComponent<BoxCollider2D>();
    tipCol->SetSize({0.2f, 0.2f});
    GameObject* dots = Make("dots", {0, 0});
    GameObject* dot = Make("dot", {5, 5}, &dots->transform());
    ASSERT_TRUE(Physics2D::OverlapPoint({2, 0}));

    struct Case {
        const char* what;
        std::function<void()> change;
        bool looks;  // the physics must look again
        Vec2 probe;  // a point the physics sees filled afterwards
    };
    // The rows run in order on the same scene and each starts from what the last one left. The tip
    // goes from (2, 0) to (2, 3) with the top node, to (3, 3) on its body, and stays at (3, 3)
    // when it leaves for the dots, so moving a row changes the probes after it.
    const Case cases[] = {
        {"a dot moves",
         [&] {
             dot->transform().SetPosition({6, 6, 0});
         },
         false,
         {2, 0}},
        {"a sprite below the body turns",
         [&] {
             sprite->transform().SetLocalEulerAngles({0, 0, 40});
         },
         false,
         {2, 0}},
        {"a dot joins the body", [&] { dot->transform().SetParent(&body->transform()); }, false, {2, 0}},
        {"the node above moves",
         [&] {
             top->transform().SetPosition({0, 3, 0});
         },
         true,
         {2, 3}},
        {"the tip moves on its body",
         [&] {
             tip->transform().SetLocalPosition({3, 0, 0});
         },
         true,
         {3, 3}},
        {"the tip changes layer", [&] { tip->SetLayer(LayerMask::NameToLayer("Box")); }, true, {3, 3}},
        {"the tip leaves for the dots", [&] { tip->transform().SetParent(&dots->transform()); }, true, {3, 3}},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Transform::physicsChanges();
        c.change();
        // Only a difference in the counter matters, not its size, since one change may count more
        // than once. It is compared before the query below, so that only the change itself is
        // measured.
        EXPECT_EQ(Transform::physicsChanges() != before, c.looks) << c.what;
        EXPECT_TRUE(Physics2D::OverlapPoint(c.probe)) << c.what;
    }
    EXPECT_EQ(tipCol->attachedRigidbody(), nullptr);  // static on its own under the dots
    // The counts follow the moves: the body and its box, and the tip's box.
    EXPECT_EQ(top->transform().physicsNodes(), 2);
    // A node's count takes in its own components and those of everything below it. The body's node
    // holds two itself, and the top node holds none but reports the same two.
    EXPECT_EQ(body->transform().physicsNodes(), 2);
    EXPECT_EQ(dots->transform().physicsNodes(), 1);
    EXPECT_EQ(sprite->transform().physicsNodes(), 0);
    // The tip has already moved to the dots and survives. The sprite and the dot that joined the
    // body go with it, so neither may be used from here on.
    DestroyImmediate(body);
    EXPECT_EQ(top->transform().physicsNodes(), 0);
    tip->transform().SetParent(&top->transform());
    EXPECT_EQ(dots->transform().physicsNodes(), 0);
    EXPECT_EQ(top->transform().physicsNodes(), 1);
    const std::uint64_t before = Transform::physicsChanges();
    // The tip kept its world place (3, 3) when it moved under the top node at (0, 3), so it sits 3
    // to the right of it. Moving the top node to (-4, 3) carries it to (-1, 3).
    top->transform().SetPosition({-4, 3, 0});
    EXPECT_NE(Transform::physicsChanges(), before);
    EXPECT_TRUE(Physics2D::OverlapPoint({-1, 3}));  // the tip, carried along
}

}  // namespace

TEST_F(PhysicsConsistency, ARenewedWorldKeepsItsSettingsAndIsRefusedWhileABodyLives) {
    scene->SetGravity({0.0f, -4.0f});
    scene->IgnoreLayerCollision(3, 8);
    GameObject* box = BoxBody("box", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    // Refusal must leave the old world as it was, so the body is still counted below.
    EXPECT_FALSE(scene->RenewWorld()) << "a living body keeps its world";
    EXPECT_EQ(scene->bodyCount(), 1);
    for (int i = 0; i < 3; ++i) engine->Frame();
    const auto steps = scene->stepCount();
    ASSERT_GT(steps, 0u);
    // Destroyed at once rather than at the end of a frame, because the renewal on the next line
    // succeeds only when no body is left.
    world().DestroyImmediate(box);
    ASSERT_TRUE(scene->RenewWorld());
    EXPECT_EQ(scene->bodyCount(), 0);
    EXPECT_EQ(scene->gravity().y, -4.0f);
    EXPECT_TRUE(scene->GetIgnoreLayerCollision(3, 8));
    EXPECT_EQ(scene->stepCount(), steps) << "steps count on across worlds";
    // The new world simulates: a body made after the renewal falls.
    GameObject* again = BoxBody("again", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    for (int i = 0; i < 30; ++i) engine->Frame();
    // Under the kept gravity of -4 a fall of 0.5 takes about half a second, which the 30 frames
    // have to cover.
    EXPECT_LT(again->transform().position().y, -0.5f);
}
