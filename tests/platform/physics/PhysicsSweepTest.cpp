// Fast trigger bodies (arrows) and bullets never pass a collider unseen:
// what their shape centres cross during a step is reported as a trigger enter.

#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physicstest;

namespace {

// The arrows' layer of the game (Config/Layers.json); the arrow's ray casts leave it out (-129).
constexpr int kSweptArrowLayer = 7;

class PhysicsSweep : public PhysicsTest {
protected:
    /// An arrow as the cupid fires it: a thin dynamic trigger on the Arrow
    /// layer, pointing along its flight, starting at the origin.
    GameObject* Arrow(Vec2 velocity, float gravityScale = 0.0f) {
        GameObject* a = BoxBody("arrow", {0, 0}, {0.6f, 0.1f}, RigidbodyType2D::Dynamic, true, gravityScale);
        a->SetLayer(kSweptArrowLayer);
        a->transform().SetRight(velocity);
        auto* rb = a->GetComponent<Rigidbody2D>();
        rb->SetMass(1);
        rb->SetVelocity(velocity);
        return a;
    }
};

enum class Target { Floor, Box, RopeSegment, Animal };

struct SweepCase {
    const char* name;
    Target target;
    float speed;  // world units per second, straight down
};

class SweepTargets : public PhysicsSweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTargets, AFullPowerArrowNeverPassesAThinTargetUnseen) {
    const SweepCase& c = GetParam();
    // A 0.2-thick target across the flight path at y = -9. At these speeds
    // the arrow (0.6 long) never overlaps it at the end of a step.
    GameObject* target = nullptr;
    switch (c.target) {
        case Target::Floor:
            target = StaticBox("target", {0, -9}, {10, 0.2f});
            target->SetLayer("Floor");
            break;
        case Target::Box:
            target = BoxBody("target", {0, -9}, {1, 0.2f}, RigidbodyType2D::Dynamic, false, 0.0f);
            target->SetLayer("Box");
            break;
        case Target::RopeSegment: {
            GameObject* pin = BoxBody("pin", {3, -9}, {0.1f, 0.1f}, RigidbodyType2D::Static);  // off the flight path
            target = BoxBody("target", {0, -9}, {0.3f, 0.2f}, RigidbodyType2D::Dynamic, true, 0.0f);
            target->SetLayer("Rope");
            auto* hinge = target->AddComponent<HingeJoint2D>();
            hinge->SetConnectedBody(pin->GetComponent<Rigidbody2D>());
            break;
        }
        case Target::Animal:
            target = BoxBody("target", {0, -9}, {1, 0.2f}, RigidbodyType2D::Kinematic, true);
            target->SetLayer("Animal");
            break;
    }
    GameObject* arrow = Arrow({0, -c.speed});
    ContactProbe* pa = Probe(arrow);
    ContactProbe* pt = Probe(target);
    float yAtEnter = 0.0f;
    pa->onTrigger = [&](Collider2D&) { yAtEnter = arrow->transform().position().y; };

    Steps(12);
    EXPECT_EQ(pa->triggers, 1);
    EXPECT_EQ(pt->triggers, 1);
    EXPECT_EQ(pa->lastTriggerOther, target->GetComponent<Collider2D>());
    EXPECT_EQ(pt->lastTriggerOther, arrow->GetComponent<Collider2D>());
    // Told in the step it jumped over the target (it was past it already).
    EXPECT_LT(yAtEnter, -9.4f);
    EXPECT_GT(yAtEnter, -11.5f);
    // The arrow flies on unchanged.
    EXPECT_LT(arrow->transform().position().y, -14.0f);
    EXPECT_NEAR(arrow->GetComponent<Rigidbody2D>()->velocity().x, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SweepTargets,
    ::testing::Values(SweepCase{"floorAt60", Target::Floor, 60}, SweepCase{"floorAt120", Target::Floor, 120},
                      SweepCase{"boxAt60", Target::Box, 60}, SweepCase{"boxAt120", Target::Box, 120},
                      SweepCase{"ropeSegmentAt60", Target::RopeSegment, 60},
                      SweepCase{"ropeSegmentAt120", Target::RopeSegment, 120},
                      SweepCase{"animalAt60", Target::Animal, 60}, SweepCase{"animalAt120", Target::Animal, 120}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

struct OnceCase {
    const char* name;
    float speed;
    float floorTop;
    float thickness;
};

class SweepOnce : public PhysicsSweep, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(SweepOnce, AnOverlapIsToldOnceWhetherTheSweepOrBox2DSeesItFirst) {
    const OnceCase& c = GetParam();
    GameObject* floor = StaticBox("floor", {0, c.floorTop - c.thickness / 2}, {10, c.thickness});
    GameObject* arrow = Arrow({0, -c.speed});
    ContactProbe* pa = Probe(arrow);
    ContactProbe* pf = Probe(floor);
    Steps(static_cast<int>(3.0f / (c.speed * 0.02f)) + 10);
    EXPECT_EQ(pa->triggers, 1);
    EXPECT_EQ(pf->triggers, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SweepOnce,
    ::testing::Values(
        // Ends a step inside the thick floor: the sweep tells it, Box2D's begin a step later is the same overlap.
        OnceCase{"fastIntoThick", 60, -7.7f, 3},
        // Slow: Box2D sees the overlap before the centre crosses the surface.
        OnceCase{"slowIntoThick", 3, -0.6f, 3},
        // Fast through a thin floor and out the other side.
        OnceCase{"fastThroughThin", 120, -5, 0.2f}),
    [](const ::testing::TestParamInfo<OnceCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsSweep, CrossingsInOneStepAreToldInTheOrderOfTheFlight) {
    std::vector<std::string> log;
    // Both within one 2-unit step of the arrow: the animal first, then the floor.
    GameObject* floor = StaticBox("floor", {0, -9}, {10, 0.2f});
    GameObject* animal = BoxBody("animal", {0, -8.6f}, {1, 0.2f}, RigidbodyType2D::Kinematic, true);
    GameObject* arrow = Arrow({0, -120});
    Probe(arrow, &log);
    (void)floor;
    (void)animal;
    Steps(8);
    EXPECT_EQ(log, (std::vector<std::string>{"arrow trigger animal", "arrow trigger floor"}));
}

TEST_F(PhysicsSweep, ABulletBodyCrossingAThinTriggerIsTold) {
    // A solid stone flagged as a bullet falls through a sensor strip in one step.
    GameObject* zone = StaticBox("zone", {0, -5}, {10, 0.2f}, true);
    GameObject* stone = BoxBody("stone", {0, 0}, {0.3f, 0.3f}, RigidbodyType2D::Dynamic, false, 0.0f);
    auto* rb = stone->GetComponent<Rigidbody2D>();
    rb->SetBullet(true);
    rb->SetVelocity({0, -90});
    ContactProbe* pz = Probe(zone);
    Steps(6);
    EXPECT_EQ(pz->triggers, 1);
    EXPECT_LT(stone->transform().position().y, -6.0f);
}

TEST_F(PhysicsSweep, TheSweepKeepsToTheLayerMatrix) {
    scene->IgnoreLayerCollision(kSweptArrowLayer, LayerMask::NameToLayer("Floor"));
    EXPECT_TRUE(scene->GetIgnoreLayerCollision(LayerMask::NameToLayer("Floor"), kSweptArrowLayer));
    GameObject* floor = StaticBox("floor", {0, -9}, {10, 0.2f});
    floor->SetLayer("Floor");
    GameObject* box = BoxBody("box", {0, -6}, {1, 0.2f}, RigidbodyType2D::Kinematic, true);
    box->SetLayer("Box");
    GameObject* arrow = Arrow({0, -60});
    ContactProbe* pa = Probe(arrow);
    Steps(12);
    EXPECT_EQ(pa->triggers, 1);
    EXPECT_EQ(pa->lastTriggerOther, box->GetComponent<Collider2D>());
}

}  // namespace
