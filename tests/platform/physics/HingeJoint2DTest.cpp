// Hinge joints: chains that hang and can be cut, joints switched off and on,
// the connected anchor fixed at connection, and limits.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physicstest;

namespace {

constexpr int kSegments = 8;
constexpr float kSegmentLength = 0.3f;  // segment length and spacing

class HingeJoint2DTest : public PhysicsTest {
protected:
    // A rope hanging from a static pin at the origin, built as a rope is:
    // segment i at (0, -0.15 - 0.3 i), its x axis pointing down, each hinged
    // at its upper end to the one before (the first to the pin). The last
    // segment gets a sideways push so the chain swings.
    void BuildChain() {
        pin = Make("pin", {0, 0});
        pin->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
        Rigidbody2D* prev = pin->GetComponent<Rigidbody2D>();
        for (int i = 0; i < kSegments; ++i) {
            GameObject* seg = BoxBody("seg" + std::to_string(i), {0, -0.15f - kSegmentLength * static_cast<float>(i)},
                                      {kSegmentLength, 0.05f}, RigidbodyType2D::Dynamic);
            seg->transform().SetRight({0, -1, 0});
            seg->SetLayer("Rope");
            auto* j = seg->AddComponent<HingeJoint2D>();
            j->SetAnchor({-0.15f, 0});
            j->SetConnectedBody(prev);
            prev = seg->GetComponent<Rigidbody2D>();
            segs.push_back(seg);
        }
        segs.back()->GetComponent<Rigidbody2D>()->SetVelocity({2, 0});
    }
    // How far apart the two ends of segment i's hinge are (world units).
    float HingeGap(int i) {
        GameObject* seg = segs[static_cast<std::size_t>(i)];
        auto* j = seg->GetComponent<HingeJoint2D>();
        Vec3 own = seg->transform().TransformPoint(Vec3(j->anchor()));
        Vec3 other = j->connectedBody()->transform().TransformPoint(Vec3(j->connectedAnchor()));
        return Vec2::Distance(own.xy(), other.xy());
    }

    GameObject* pin = nullptr;
    std::vector<GameObject*> segs;
};

TEST_F(HingeJoint2DTest, AChainHangsFromAStaticPinAndStaysConnected) {
    BuildChain();
    // Each connected anchor was fixed where the hinge stood: the previous segment's lower end.
    ExpectNear(segs[1]->GetComponent<HingeJoint2D>()->connectedAnchor(), {0.15f, 0}, 1e-5f);
    ExpectNear(segs[0]->GetComponent<HingeJoint2D>()->connectedAnchor(), {0, 0}, 1e-5f);
    EXPECT_EQ(scene->jointCount(), kSegments);
    Seconds(4);
    for (int i = 0; i < kSegments; ++i) EXPECT_LT(HingeGap(i), 0.02f) << "segment " << i;
    // It swung down and hangs below the pin.
    const Vec3 end = segs.back()->transform().position();
    EXPECT_LT(end.y, -1.5f);
    EXPECT_NEAR(end.x, 0.0f, 1.0f);
    EXPECT_LE(Vec2::Distance(end.xy(), {0, 0}), kSegmentLength * kSegments + 0.05f);
}

struct CutCase {
    const char* name;
    int cut;           // the segment acted on
    bool destroy;      // destroy its object, else disable its hinge
    bool immediately;  // DestroyImmediate rather than Destroy
    int firstFalling;  // segments from here on drop
    int joints;        // Box2D joints left
};

class ChainCuts : public HingeJoint2DTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ChainCuts, CuttingTheChainDropsEverythingBelowTheCut) {
    const CutCase& c = GetParam();
    BuildChain();
    Seconds(3);
    GameObject* cut = segs[static_cast<std::size_t>(c.cut)];
    if (c.destroy) {
        if (c.immediately)
            DestroyImmediate(cut);
        else
            Destroy(cut);
    } else {
        cut->GetComponent<HingeJoint2D>()->SetEnabled(false);
    }
    Seconds(1.5);
    for (int i = 0; i < kSegments; ++i) {
        if (c.destroy && i == c.cut) continue;
        const float y = segs[static_cast<std::size_t>(i)]->transform().position().y;
        if (i < c.firstFalling)
            EXPECT_GT(y, -kSegmentLength * static_cast<float>(i + 1) - 0.1f) << "segment " << i << " still hangs";
        else
            EXPECT_LT(y, -6.0f) << "segment " << i << " fell";
    }
    EXPECT_EQ(scene->jointCount(), c.joints);
}

INSTANTIATE_TEST_SUITE_P(Physics, ChainCuts,
                         ::testing::Values(
                             // The cut segment's joint goes with it; the next one's breaks (its body is gone).
                             CutCase{"destroyAtFrameEnd", 3, true, false, 4, kSegments - 2},
                             CutCase{"destroyAtOnce", 5, true, true, 6, kSegments - 2},
                             CutCase{"disableHinge", 3, false, false, 3, kSegments - 1},
                             CutCase{"disableFirstHinge", 0, false, false, 0, kSegments - 1}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(HingeJoint2DTest, DisablingRemovesTheJointAndEnablingRebuildsItFromItsSettings) {
    GameObject* pivot = BoxBody("pivot", {0, 0}, {0.1f, 0.1f}, RigidbodyType2D::Static);
    GameObject* bob = BoxBody("bob", {1, 0}, {0.2f, 0.2f}, RigidbodyType2D::Dynamic);
    auto* j = bob->AddComponent<HingeJoint2D>();
    j->SetAnchor({-1, 0});
    j->SetConnectedBody(pivot->GetComponent<Rigidbody2D>());
    ASSERT_TRUE(j->hasJoint());
    ExpectNear(j->connectedAnchor(), {0, 0}, 1e-5f);
    Seconds(1);
    EXPECT_NEAR(Vec2::Distance(bob->transform().position().xy(), {0, 0}), 1.0f, 0.02f);

    j->SetEnabled(false);
    EXPECT_FALSE(j->hasJoint());
    EXPECT_EQ(scene->jointCount(), 0);
    Seconds(0.5);
    EXPECT_GT(Vec2::Distance(bob->transform().position().xy(), {0, 0}), 1.3f);  // free fall

    j->SetEnabled(true);
    EXPECT_TRUE(j->hasJoint());
    // The same connected anchor as before, not one taken from where the bob fell to.
    ExpectNear(j->connectedAnchor(), {0, 0}, 1e-5f);
    Seconds(2);
    Vec3 own = bob->transform().TransformPoint({-1, 0, 0});
    EXPECT_LT(Vec2::Distance(own.xy(), {0, 0}), 0.05f);
}

TEST_F(HingeJoint2DTest, TheConnectedAnchorIsFixedWhenTheConnectionIsMade) {
    GameObject* base = BoxBody("base", {0, 0}, {0.1f, 0.1f}, RigidbodyType2D::Kinematic);
    GameObject* arm = BoxBody("arm", {2, 1}, {0.2f, 0.2f}, RigidbodyType2D::Dynamic, false, 0.0f);
    auto* j = arm->AddComponent<HingeJoint2D>();
    j->SetConnectedBody(base->GetComponent<Rigidbody2D>());
    // Before the connection it reads what it would become: the arm's origin in the base's space.
    ExpectNear(j->connectedAnchor(), {2, 1}, 1e-5f);
    ASSERT_TRUE(j->hasJoint());
    // Moving the base afterwards does not move the anchor within the base.
    base->GetComponent<Rigidbody2D>()->SetVelocity({0, 1});
    Seconds(1);
    ExpectNear(j->connectedAnchor(), {2, 1}, 1e-5f);
    ExpectNear(arm->transform().position().xy(), base->transform().position().xy() + Vec2{2, 1}, 0.02f);

    // A new anchor makes a new connection: the connected anchor follows it.
    j->SetAnchor({-2, -1});
    ASSERT_TRUE(j->hasJoint());
    ExpectNear(j->connectedAnchor(), {0, 0}, 0.02f);

    // Without auto-configuration the given connected anchor is kept and the bodies are pulled to it.
    j->SetAutoConfigureConnectedAnchor(false);
    j->SetConnectedAnchor({0, -1});
    Seconds(2);
    ExpectNear(j->connectedAnchor(), {0, -1}, 1e-6f);
    Vec3 own = arm->transform().TransformPoint({-2, -1, 0});
    Vec3 target = base->transform().TransformPoint({0, -1, 0});
    EXPECT_LT(Vec2::Distance(own.xy(), target.xy()), 0.05f);
}

struct LimitCase {
    const char* name;
    bool useLimits;
    float lower, upper;
    float minAngle, maxAngle;  // where the plank's angle ends up, degrees
};

class HingeLimits : public HingeJoint2DTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(HingeLimits, LimitsHoldThePlanksTurn) {
    const LimitCase& c = GetParam();
    // A plank hinged at its left end to the world (no connected body).
    GameObject* plank = BoxBody("plank", {1, 0}, {2, 0.2f}, RigidbodyType2D::Dynamic);
    auto* j = plank->AddComponent<HingeJoint2D>();
    j->SetAnchor({-1, 0});
    j->SetUseLimits(c.useLimits);
    j->SetLowerAngle(c.lower);
    j->SetUpperAngle(c.upper);
    Seconds(0.6);
    EXPECT_EQ(j->connectedBody(), nullptr);
    ExpectNear(j->connectedAnchor(), {0, 0}, 1e-5f);
    Vec3 r = plank->transform().right();
    const float angle = std::atan2(r.y, r.x) * kRad2Deg;
    EXPECT_GE(angle, c.minAngle);
    EXPECT_LE(angle, c.maxAngle);
    EXPECT_NEAR(j->jointAngle(), angle, 0.5f);
    // The pivot stays put.
    EXPECT_LT(Vec2::Distance(plank->transform().TransformPoint({-1, 0, 0}).xy(), {0, 0}), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Physics, HingeLimits,
                         ::testing::Values(LimitCase{"free", false, 0, 0, -180, -45},
                                           LimitCase{"narrow", true, -10, 10, -10.5f, -9.0f},
                                           LimitCase{"swappedBounds", true, 20, -20, -20.5f, -19.0f}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(HingeJoint2DTest, TurningLimitsOffLetsThePlankSwing) {
    GameObject* plank = BoxBody("plank", {1, 0}, {2, 0.2f}, RigidbodyType2D::Dynamic);
    auto* j = plank->AddComponent<HingeJoint2D>();
    j->SetAnchor({-1, 0});
    j->SetUseLimits(true);
    j->SetLowerAngle(0);
    j->SetUpperAngle(0);
    Seconds(1);
    EXPECT_NEAR(j->jointAngle(), 0.0f, 1.0f);
    j->SetUseLimits(false);
    Seconds(1);
    EXPECT_LT(j->jointAngle(), -45.0f);
}

TEST_F(HingeJoint2DTest, AJointNeedsABodyOnItsOwnObject) {
    GameObject* loose = StaticBox("loose", {0, 0}, {1, 1});
    auto* j = loose->AddComponent<HingeJoint2D>();
    EXPECT_FALSE(j->hasJoint());
    Steps(3);
    // Adding the body later makes the joint.
    loose->AddComponent<Rigidbody2D>();
    EXPECT_TRUE(j->hasJoint());
    EXPECT_EQ(scene->jointCount(), 1);
    DestroyImmediate(loose->GetComponent<Rigidbody2D>());
    EXPECT_FALSE(j->hasJoint());
    EXPECT_EQ(scene->jointCount(), 0);
}

}  // namespace
