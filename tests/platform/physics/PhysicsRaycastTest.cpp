// Ray casts and point queries.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physicstest;

namespace {

// The arrows' layer of the game (Config/Layers.json); the arrow's ray casts leave it out (-129).
constexpr int kRayArrowLayer = 7;

class PhysicsRaycast : public PhysicsTest {};

// One wall and one cast against it. The layer is an index while the mask is a bit set, so layer n
// can be hit only when bit n of the mask is 1.
struct RayCase {
    const char* name;
    int layer;
    // Does not decide the result: the rows expect triggers to be hit just as solid colliders are,
    // with the mask alone making the difference.
    bool trigger;
    int mask;
    bool hit;
};

class RaycastMasks : public PhysicsRaycast, public ::testing::WithParamInterface<RayCase> {};

// The wall is centred at x = 5 and 1 wide, so a ray from the origin along +x meets its near face
// at 4.5.
TEST_P(RaycastMasks, TriggersAreHitAndTheMaskGoesByTheCollidersLayer) {
    const RayCase& c = GetParam();
    GameObject* wall = StaticBox("wall", {5, 0}, {1, 4}, c.trigger);
    wall->SetLayer(c.layer);
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 20, c.mask);
    EXPECT_EQ(static_cast<bool>(hit), c.hit);
    if (c.hit) {
        EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
        EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
        // The fraction is the distance over the cast length, here 4.5 / 20 = 0.225.
        EXPECT_NEAR(hit.fraction, 4.5f / 20.0f, 1e-5f);
        ExpectNear(hit.normal, {-1, 0}, 1e-5f);
    } else {
        // A miss leaves the normal at zero, so callers must test the hit itself before using its
        // fields.
        ExpectNear(hit.normal, {0, 0});
    }
}

// The masks are written as complements: -129 is ~(1 << 7), every bit set except bit 7, and ~(1 <<
// 31) leaves out only the top layer, whose bit is the sign bit of the int.
INSTANTIATE_TEST_SUITE_P(
    Physics, RaycastMasks,
    ::testing::Values(
        RayCase{"solidDefault", LayerMask::kDefault, false, LayerMask::kDefaultRaycastLayers, true},
        RayCase{"triggerDefault", LayerMask::kDefault, true, LayerMask::kDefaultRaycastLayers, true},
        RayCase{"ignoreRaycastSkipped", LayerMask::kIgnoreRaycast, false, LayerMask::kDefaultRaycastLayers, false},
        RayCase{"ignoreRaycastAskedFor", LayerMask::kIgnoreRaycast, false, 1 << LayerMask::kIgnoreRaycast, true},
        RayCase{"layer15", 15, false, LayerMask::kDefaultRaycastLayers, true},
        RayCase{"layer31Masked", 31, false, ~(1 << 31), false},
        RayCase{"arrowLayerMaskedOut", kRayArrowLayer, true, -129, false}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsRaycast, ARayStartingInsideAColliderHitsItAtDistanceZero) {
    GameObject* block = StaticBox("block", {0, 0}, {2, 2});
    GameObject* far = StaticBox("far", {6, 0}, {1, 1});
    // The direction has length 5, not 1. The cast must normalise it, which the normal checked
    // below depends on.
    RaycastHit2D hit = Physics2D::Raycast({0.5f, 0.25f}, {3, 4}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, block->GetComponent<Collider2D>());
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.fraction, 0.0f);
    ExpectNear(hit.point, {0.5f, 0.25f}, 1e-6f);
    // With no surface crossed there is no face to take a normal from, so the hit reports the
    // reversed unit direction: -(3, 4) / 5 = (-0.6, -0.8).
    ExpectNear(hit.normal, {-0.6f, -0.8f}, 1e-6f);
    // Even a zero-length cast finds the collider around its origin.
    EXPECT_TRUE(Physics2D::Raycast({0.5f, 0.25f}, {1, 0}, 0));
    // The point (3, 0) lies in the gap between the block, which ends at x = 1, and the far box,
    // which begins at 5.5.
    EXPECT_FALSE(Physics2D::Raycast({3, 0}, {1, 0}, 0));
    // Outside: the first surface along the ray.
    RaycastHit2D out = Physics2D::Raycast({3, 0}, {1, 0}, 10);
    ASSERT_TRUE(out);
    EXPECT_EQ(out.collider, far->GetComponent<Collider2D>());
}

TEST_F(PhysicsRaycast, AReflectionRayFromInsideTheArrowSeesTheWallWhenTheMaskLeavesOutTheArrowLayer) {
    // The arrow's own trigger contains the ray's origin; the wall is ahead, turned 45 degrees.
    GameObject* arrow = BoxBody("arrow", {0, 0}, {0.6f, 0.1f}, RigidbodyType2D::Dynamic, true, 0.0f);
    arrow->SetLayer(kRayArrowLayer);
    GameObject* wall = StaticBox("wall", {4, 0}, {0.2f, 6});
    wall->SetLayer("Reflector");
    // The turn carries the wall's left-facing normal (-1, 0) to (-s, -s) with s = sqrt(0.5), and
    // brings the surface on the ray to about x = 3.86.
    wall->transform().SetEulerAngles({0, 0, 45});
    const int notArrow = -129;  // every layer but 7

    // With no mask given, the arrow's own trigger is the nearest hit, at the ray's origin, and
    // hides the wall.
    RaycastHit2D self = Physics2D::Raycast({0, 0}, {1, 0}, 100);
    ASSERT_TRUE(self);
    EXPECT_EQ(self.collider, arrow->GetComponent<Collider2D>());

    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 100, notArrow);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider2D>());
    EXPECT_GT(hit.distance, 3.0f);
    const float s = std::sqrt(0.5f);
    ExpectNear(hit.normal, {-s, -s}, 1e-4f);

    std::vector<RaycastHit2D> all;
    // A count of 1 shows that the mask filters the arrow out of the full list too, not just out of
    // the nearest hit.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 100, all, notArrow), 1);
}

// Creation order differs from distance order on purpose, so a result that merely followed creation
// would fail.
TEST_F(PhysicsRaycast, RaycastAllIsNearestFirstOneHitPerColliderIntoTheCallersBuffer) {
    // Made out of order along the ray; "start" contains the origin.
    GameObject* c = StaticBox("c", {8, 0}, {1, 1}, true);
    GameObject* a = StaticBox("a", {2, 0}, {1, 1});
    GameObject* start = StaticBox("start", {0, 0}, {1, 1});
    GameObject* b = StaticBox("b", {5, 0}, {1, 1});
    GameObject* concave = Make("concave", {11, -1});
    auto* poly = concave->AddComponent<PolygonCollider2D>();
    // The ray at y = 0 runs at local height 1, above the base of the U, so it crosses both arms (x
    // from 11 to 11.5 and from 12.5 to 13). Only the nearer crossing may be reported, at distance
    // 11.
    poly->SetPoints({{0, 0}, {2, 0}, {2, 2}, {1.5f, 2}, {1.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}});  // a U
    GameObject* ignored = StaticBox("ignored", {14, 0}, {1, 1});
    ignored->SetLayer(LayerMask::kIgnoreRaycast);

    std::vector<RaycastHit2D> hits;
    // Room for more hits than expected, so that filling the vector need not reallocate and the
    // pointer comparison below is meaningful.
    hits.reserve(16);
    const RaycastHit2D* buffer = hits.data();
    int n = Physics2D::RaycastAll({0, 0}, {1, 0}, 100, hits);
    ASSERT_EQ(n, 5);
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits.data(), buffer);  // filled in place
    const GameObject* expected[] = {start, a, b, c, concave};
    // Near faces, each box's centre minus half its width: 2 - 0.5 = 1.5 for "a". The first is 0
    // because "start" contains the origin.
    const float distances[] = {0.0f, 1.5f, 4.5f, 7.5f, 11.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(&hits[static_cast<std::size_t>(i)].collider->gameObject(), expected[i]) << i;
        EXPECT_NEAR(hits[static_cast<std::size_t>(i)].distance, distances[i], 1e-4f) << i;
    }
    // Shorter: only what lies within the distance.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 5, hits), 3);
    // The allocating form gives the same answer.
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}).size(), 5u);
}

// Two separate switches are tried, the collider's enabled flag and the object's active flag.
// Either one alone removes the collider from ray casts, and turning it back on restores the same
// collider without a step.
TEST_F(PhysicsRaycast, DisabledAndInactiveCollidersAreOutOfQueries) {
    GameObject* wall = StaticBox("wall", {5, 0}, {1, 4});
    auto* col = wall->GetComponent<Collider2D>();
    ASSERT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, 20));
    col->SetEnabled(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 20));
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), nullptr);
    col->SetEnabled(true);
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, 20));
    wall->SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 20));
    wall->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), col);
}

TEST_F(PhysicsRaycast, QueriesSeeWhereCodeMovedThingsWithoutWaitingForAStep) {
    GameObject* box = BoxBody("box", {0, 0}, {1, 1}, RigidbodyType2D::Dynamic);
    // This cast makes the world hold the box at its old place first, so the later ones test an
    // update rather than a first registration.
    ASSERT_TRUE(Physics2D::Raycast({0, 10}, {0, -1}, 20));
    box->transform().SetPosition({7, 3, 0});
    RaycastHit2D hit = Physics2D::Raycast({7, 10}, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f);
    // The scale stretches the unit box to 4 high, putting its top at 3 + 2 = 5.
    box->transform().SetLocalScale({1, 4, 1});
    hit = Physics2D::Raycast({7, 10}, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-4f);
    EXPECT_FALSE(Physics2D::Raycast({0, 10}, {0, -1}, 20));

    // A collider with no body, moved and resized in one go.
    GameObject* post = StaticBox("post", {-5, 0}, {1, 1});
    ASSERT_TRUE(Physics2D::Raycast({-5, 10}, {0, -1}, 20));
    post->transform().SetPosition({-8, 0, 0});
    // Position and size change with no query between them, so one sync has to apply both: the old
    // spot must be empty and the new top at 6 / 2 = 3.
    post->GetComponent<BoxCollider2D>()->SetSize({1, 6});
    EXPECT_FALSE(Physics2D::Raycast({-5, 10}, {0, -1}, 20));
    hit = Physics2D::Raycast({-8, 10}, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 3.0f, 1e-4f);
}

// With auto sync off, a moved transform reaches queries only through SyncTransforms or a step;
// both routes are checked in turn.
TEST_F(PhysicsRaycast, WithoutAutoSyncQueriesSeeTheLastStepUntilTransformsAreSynced) {
    GameObject* box = StaticBox("box", {0, 0}, {1, 1});
    ASSERT_TRUE(Physics2D::Raycast({0, 10}, {0, -1}, 20));
    Physics2D::SetAutoSyncTransforms(false);
    EXPECT_FALSE(Physics2D::autoSyncTransforms());
    box->transform().SetPosition({5, 0, 0});
    EXPECT_TRUE(Physics2D::Raycast({0, 10}, {0, -1}, 20));  // still where the world last had it
    // New colliders are always picked up.
    StaticBox("fresh", {-5, 0}, {1, 1});
    EXPECT_TRUE(Physics2D::Raycast({-5, 10}, {0, -1}, 20));
    Physics2D::SyncTransforms();
    // The old place has to be empty as well as the new one filled, since a sync moves the shape
    // and leaves no copy behind.
    EXPECT_FALSE(Physics2D::Raycast({0, 10}, {0, -1}, 20));
    EXPECT_TRUE(Physics2D::Raycast({5, 10}, {0, -1}, 20));
    // The step picks transform changes up on its own.
    box->transform().SetPosition({8, 0, 0});
    Steps(1);
    EXPECT_TRUE(Physics2D::Raycast({8, 10}, {0, -1}, 20));
}

// Each cast is exactly as long as its segment, so a hit means that this segment touches something,
// not that something lies further ahead.
TEST_F(PhysicsRaycast, PreviewStyleSegmentsStopAtTheFirstCollider) {
    // The cupid's preview: short casts from point to point along a parabola.
    StaticBox("floor", {0, -5}, {40, 0.2f});
    Vec2 last{0, 0};
    const Vec2 v{6, 4};
    const float g = Physics2D::gravity().Magnitude();
    int segments = 0;
    for (int k = 1; k <= 49; ++k) {
        float t = k * 0.06f;
        Vec2 next{v.x * t, v.y * t - 0.5f * g * t * t};
        Vec2 d = next - last;
        // Leaves before last is advanced, so last stays at the end of the final clear segment.
        if (Physics2D::Raycast(last, d, d.Magnitude())) break;
        last = next;
        ++segments;
    }
    // Reaching 49 would mean that no segment hit the floor. With a gravity of 9.81, the point for
    // k = 24 is at y = -4.41 and that for k = 25 at -5.04, past the floor's top at -4.9, so the
    // loop stops after 24 segments.
    EXPECT_LT(segments, 49);
    EXPECT_GT(last.y, -4.9f);  // the last kept point is above the floor
    EXPECT_LT(last.y, -2.0f);
}

}  // namespace
