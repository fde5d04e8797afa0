// Which body a collider joins, where its shape lands, and templates that
// author physics components.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PhysicsTestUtil.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

using namespace engine;
using namespace physicstest;

namespace {

class PhysicsAttachment : public PhysicsTest {};

TEST_F(PhysicsAttachment, ColliderJoinsNearestBodyAtOrAboveElseStaticOfItsOwn) {
    GameObject* outer = Make("outer", {0, 0});
    auto* outerBody = outer->AddComponent<Rigidbody2D>();
    GameObject* mid = Make("mid", {1, 0}, &outer->transform());
    auto* onMid = mid->AddComponent<CircleCollider2D>();
    GameObject* inner = Make("inner", {3, 0}, &mid->transform());
    auto* innerBody = inner->AddComponent<Rigidbody2D>();
    GameObject* leaf = Make("leaf", {3, 1}, &inner->transform());
    auto* onLeaf = leaf->AddComponent<BoxCollider2D>();
    auto* onOuter = outer->AddComponent<BoxCollider2D>();
    GameObject* loose = Make("loose", {10, 0});
    auto* onLoose = loose->AddComponent<BoxCollider2D>();

    EXPECT_EQ(onMid->attachedRigidbody(), outerBody);
    EXPECT_EQ(onOuter->attachedRigidbody(), outerBody);
    EXPECT_EQ(onLeaf->attachedRigidbody(), innerBody);
    EXPECT_EQ(onLoose->attachedRigidbody(), nullptr);
    EXPECT_EQ(outerBody->attachedColliders().size(), 2u);
    ASSERT_EQ(innerBody->attachedColliders().size(), 1u);
    EXPECT_EQ(innerBody->attachedColliders()[0], onLeaf);

    // Hits name the body's node, or the collider's own node for a loose collider.
    RaycastHit2D onLeafHit = Physics2D::Raycast({3, 5}, {0, -1}, 10);
    ASSERT_TRUE(onLeafHit);
    EXPECT_EQ(onLeafHit.collider, onLeaf);
    EXPECT_EQ(onLeafHit.rigidbody, innerBody);
    EXPECT_EQ(onLeafHit.transform, &inner->transform());
    RaycastHit2D looseHit = Physics2D::Raycast({10, 5}, {0, -1}, 10);
    ASSERT_TRUE(looseHit);
    EXPECT_EQ(looseHit.rigidbody, nullptr);
    EXPECT_EQ(looseHit.transform, &loose->transform());

    // One body per Rigidbody2D plus one static body for the loose collider.
    EXPECT_EQ(scene->bodyCount(), 3);
}

TEST_F(PhysicsAttachment, ChildCollidersMoveWithTheirBody) {
    GameObject* body = BoxBody("body", {0, 10}, {1, 1}, RigidbodyType2D::Dynamic);
    GameObject* arm = Make("arm", {2, 10}, &body->transform());
    arm->AddComponent<CircleCollider2D>();
    Steps(25);  // half a second of free fall
    const float y = body->transform().position().y;
    EXPECT_LT(y, 9.0f);
    // The arm is no body of its own: it keeps its place relative to the body.
    ExpectNear(arm->transform().position().xy(), {2, y});
    RaycastHit2D hit = Physics2D::Raycast({2, y + 5}, {0, -1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
    EXPECT_EQ(hit.transform, &body->transform());
}

struct PlacementCase {
    const char* name;
    Vec3 parentScale;
    float parentRotation;  // degrees
    Vec3 scale;
    float rotation;
    Vec2 offset;
    bool circle;
    std::vector<Vec2> inside;
    std::vector<Vec2> outside;
};

class ShapePlacement : public PhysicsAttachment, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ShapePlacement, ShapeFollowsTheNodesTransformRelativeToItsBody) {
    const PlacementCase& c = GetParam();
    // The body sits on the parent; the collider on a child at (1, 0) in the parent's space.
    GameObject* parent = Make("parent", {0, 0});
    parent->transform().SetLocalScale(c.parentScale);
    parent->transform().SetLocalEulerAngles({0, 0, c.parentRotation});
    auto* rb = parent->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Static);
    GameObject* child = world().CreateGameObject("child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    child->transform().SetLocalScale(c.scale);
    child->transform().SetLocalEulerAngles({0, 0, c.rotation});
    Collider2D* col = nullptr;
    if (c.circle)
        col = child->AddComponent<CircleCollider2D>();  // radius 0.5
    else
        col = child->AddComponent<BoxCollider2D>();  // 1 x 1
    col->SetOffset(c.offset);
    for (Vec2 p : c.inside) EXPECT_TRUE(col->OverlapPoint(p)) << c.name << " inside (" << p.x << ", " << p.y << ")";
    for (Vec2 p : c.outside) EXPECT_FALSE(col->OverlapPoint(p)) << c.name << " outside (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ShapePlacement,
    ::testing::Values(
        // Unscaled: a unit box centred on (1, 0).
        PlacementCase{"plain", {1, 1, 1}, 0, {1, 1, 1}, 0, {}, false, {{1.45f, 0.45f}}, {{1.55f, 0}, {1, 0.55f}}},
        // The parent's scale (on the body's own node) stretches both the child's place and its box.
        PlacementCase{"parentScale",
                      {2, 1, 1},
                      0,
                      {1, 1, 1},
                      0,
                      {},
                      false,
                      {{2.9f, 0}, {1.1f, 0.45f}},
                      {{3.1f, 0}, {0.9f, 0}, {2, 0.55f}}},
        // A turned parent turns the child's place and its box: (1, 0) goes to (0, 1).
        PlacementCase{
            "parentTurn", {1, 1, 1}, 90, {2, 1, 1}, 0, {}, false, {{0, 1.95f}, {0.45f, 1}}, {{0, 2.05f}, {0.55f, 1}}},
        // The child's own turn and non-uniform scale: a 2 x 0.5 box turned 90 degrees is 0.5 wide and 2 tall.
        PlacementCase{"childTurnScale",
                      {1, 1, 1},
                      0,
                      {2, 0.5f, 1},
                      90,
                      {},
                      false,
                      {{1, 0.95f}, {1.2f, 0}},
                      {{1, 1.05f}, {1.3f, 0}}},
        // The offset is scaled and mirrored with the node: x scale -1 puts offset (1, 0) at x = 0.
        PlacementCase{
            "mirroredOffset", {1, 1, 1}, 0, {-1, 1, 1}, 0, {1, 0}, false, {{0, 0}, {0.45f, 0}}, {{2, 0}, {0.55f, 0}}},
        // A circle scales by the larger of |x| and |y|: radius 0.5 * 3.
        PlacementCase{
            "circleScale", {1, 1, 1}, 0, {3, 1, 1}, 0, {}, true, {{1, 1.45f}, {2.45f, 0}}, {{1, 1.55f}, {2.55f, 0}}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsAttachment, ConcavePolygonAndEdgeBecomeSeveralShapesButOneHit) {
    // An L: its inner corner at (1, 1) is outside.
    GameObject* l = Make("l", {0, 0});
    auto* poly = l->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_GE(poly->shapeCount(), 2);
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(poly->OverlapPoint({1.5f, 0.5f}));
    EXPECT_FALSE(poly->OverlapPoint({1.5f, 1.5f}));

    GameObject* ground = Make("ground", {0, -5});
    auto* edge = ground->AddComponent<EdgeCollider2D>();
    edge->SetPoints({{-10, 0}, {0, -1}, {10, 0}});
    EXPECT_EQ(edge->shapeCount(), 2);
    EXPECT_FALSE(edge->OverlapPoint({0, -6}));

    std::vector<RaycastHit2D> hits;
    // Straight down through the L's left leg (two shapes) and onto the edge.
    Physics2D::RaycastAll({0.5f, 10}, {0, -1}, 30, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, poly);
    EXPECT_NEAR(hits[0].point.y, 2.0f, 1e-3f);
    EXPECT_EQ(hits[1].collider, edge);
    EXPECT_NEAR(hits[1].point.y, -5.95f, 1e-3f);
}

TEST_F(PhysicsAttachment, DegenerateShapesAreSkippedWithoutTrippingBox2D) {
    GameObject* flat = Make("flat", {0, 0});
    flat->transform().SetLocalScale({0, 0, 1});
    auto* box = flat->AddComponent<BoxCollider2D>();
    GameObject* line = Make("line", {5, 0});
    auto* poly = line->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {1, 0}, {2, 0}});  // collinear: a line, not an area
    GameObject* dot = Make("dot", {9, 0});
    auto* edge = dot->AddComponent<EdgeCollider2D>();
    edge->SetPoints({{0, 0}, {0, 0.001f}});

    EXPECT_EQ(box->shapeCount(), 0);
    EXPECT_EQ(poly->shapeCount(), 1);  // kept as a segment: rays still meet it
    EXPECT_EQ(edge->shapeCount(), 0);
    EXPECT_TRUE(Physics2D::Raycast({6, 5}, {0, -1}, 10));
    Steps(3);
    // Scaling back up gives the box its shape.
    flat->transform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(box->shapeCount(), 1);
    EXPECT_TRUE(box->OverlapPoint({0.4f, 0.4f}));
}

TEST_F(PhysicsAttachment, TemplatesAuthorEveryPhysicsField) {
    const nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "Rig", "layer": "Rope",
      "components": [
        { "type": "Rigidbody2D", "bodyType": 2 }
      ],
      "children": [
        { "name": "Seg", "layer": "Rope", "transform": { "position": [0, -1, 0] },
          "components": [
            { "type": "Rigidbody2D", "bodyType": 0, "mass": 0.25, "gravityScale": 0.5, "isBullet": true,
              "velocity": [1, 2] },
            { "type": "BoxCollider2D", "size": [0.2, 0.6], "offset": [0, 0.1], "isTrigger": true },
            { "type": "HingeJoint2D", "connectedBody": "..", "anchor": [0, 0.3], "connectedAnchor": [0, -0.7],
              "autoConfigureConnectedAnchor": false, "useLimits": true, "lowerAngle": -30, "upperAngle": 45 }
          ] },
        { "name": "Ball", "transform": { "position": [3, 0, 0] },
          "components": [ { "type": "CircleCollider2D", "radius": 0.75 } ] },
        { "name": "Wedge", "transform": { "position": [6, 0, 0] },
          "components": [ { "type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]] } ] },
        { "name": "Ground", "transform": { "position": [0, -5, 0] },
          "components": [ { "type": "EdgeCollider2D", "points": [[-3, 0], [3, 0]] } ] }
      ]
    })");
    std::string error;
    auto tmpl = Template::Parse("test/rig", doc, error);
    ASSERT_TRUE(tmpl) << error;
    GameObject* rig = engine->GetResources().Instantiate(*tmpl);
    ASSERT_NE(rig, nullptr);

    auto* pin = rig->GetComponent<Rigidbody2D>();
    GameObject* seg = rig->transform().Find("Seg") ? &rig->transform().Find("Seg")->gameObject() : nullptr;
    ASSERT_NE(seg, nullptr);
    auto* rb = seg->GetComponent<Rigidbody2D>();
    auto* box = seg->GetComponent<BoxCollider2D>();
    auto* hinge = seg->GetComponent<HingeJoint2D>();
    ASSERT_TRUE(pin && rb && box && hinge);
    EXPECT_EQ(pin->bodyType(), RigidbodyType2D::Static);
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(rb->mass(), 0.25f);
    EXPECT_FLOAT_EQ(rb->gravityScale(), 0.5f);
    EXPECT_TRUE(rb->isBullet());
    ExpectNear(rb->velocity(), {1, 2});
    ExpectNear(box->size(), {0.2f, 0.6f});
    ExpectNear(box->offset(), {0, 0.1f});
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(hinge->connectedBody(), pin);
    ExpectNear(hinge->anchor(), {0, 0.3f});
    ExpectNear(hinge->connectedAnchor(), {0, -0.7f});
    EXPECT_FALSE(hinge->autoConfigureConnectedAnchor());
    EXPECT_TRUE(hinge->useLimits());
    EXPECT_FLOAT_EQ(hinge->lowerAngle(), -30.0f);
    EXPECT_FLOAT_EQ(hinge->upperAngle(), 45.0f);
    EXPECT_TRUE(hinge->hasJoint());
    EXPECT_FLOAT_EQ(rig->transform().Find("Ball")->gameObject().GetComponent<CircleCollider2D>()->radius(), 0.75f);
    EXPECT_EQ(rig->transform().Find("Wedge")->gameObject().GetComponent<PolygonCollider2D>()->points().size(), 3u);
    EXPECT_EQ(rig->transform().Find("Ground")->gameObject().GetComponent<EdgeCollider2D>()->shapeCount(), 1);

    // The trigger segment on the Rope layer is found by rays, with its offset and size.
    RaycastHit2D hit = Physics2D::Raycast({-5, -0.75f}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.x, -0.1f, 1e-3f);
}

TEST_F(PhysicsAttachment, UnknownFieldsAndTypesAreTemplateErrors) {
    std::string error;
    auto bad = Template::Parse(
        "test/bad", nlohmann::json::parse(R"({ "components": [ { "type": "BoxCollider2D", "radius": 1 } ] })"), error);
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("radius"), std::string::npos);
}

}  // namespace
