// What an arrow does with what it meets: floors, boxes, stones, reflectors, ropes.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/StateReport.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/PlayfieldTest.h"
#include "playfield/Rope.h"

using namespace engine;

namespace {

class Arrows : public testutil::PlayfieldTest {
protected:
    GameObject* Place(const char* prefab, Vec3 pos) { return PlaceAt(prefab, pos); }
};

}  // namespace

TEST_F(Arrows, StickInTheFloorAndStayThere) {
    Place("Prefab/floor", {3, -1, 0});
    Arrow* arrow = Shoot({0, 0, 0}, {12, -2});
    Seconds(1.0);
    ASSERT_EQ(arrow->state(), Arrow::State::StuckFloor);
    EXPECT_FALSE(arrow->GetComponent<Rigidbody2D>());
    EXPECT_FALSE(arrow->GetComponent<Collider2D>());
    const Vec3 at = arrow->transform().position();
    Seconds(1.0);
    EXPECT_EQ(arrow->transform().position(), at);
}

TEST_F(Arrows, StickInABoxAndNudgeIt) {
    Place("Prefab/floor", {0, -3, 0});
    GameObject* box = Place("Prefab/box", {2, 0, 0});
    box->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    Arrow* arrow = Shoot({0, 0, 0}, {10, 0});
    Seconds(0.5);
    ASSERT_EQ(arrow->state(), Arrow::State::StuckBox);
    EXPECT_EQ(arrow->gameObject().parentObject(), box);  // rides along with the box
    EXPECT_GT(box->transform().position().x, 2.0f);      // a tenth of the arrow's speed
    EXPECT_LT(box->transform().position().x, 2.6f);
}

TEST_F(Arrows, DropOffStones) {
    Place("Prefab/stone", {2, 0, 0});
    Arrow* arrow = Shoot({0, 0, 0}, {10, 0});
    Seconds(0.3);
    ASSERT_EQ(arrow->state(), Arrow::State::Dropped);
    auto* body = arrow->GetComponent<Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 0.1f);
    EXPECT_FALSE(arrow->GetComponent<Collider2D>()->isTrigger());
    const float y = arrow->transform().position().y;
    Seconds(0.5);
    EXPECT_LT(arrow->transform().position().y, y - 0.5f);  // falls under gravity
}

TEST_F(Arrows, BounceOffReflectorsKeepingTheirSpeed) {
    Place("Prefab/reflector", {3, 0, 0});
    Arrow* arrow = Shoot({0, 0.5f, 0}, {10, 1});
    Seconds(0.35);
    ASSERT_EQ(arrow->state(), Arrow::State::Bounced);
    const Vec2 v = arrow->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_LT(v.x, 0.0f);  // mirrored about the wall's normal
    EXPECT_NEAR(v.Magnitude(), Vec2(10, 1).Magnitude(), 1.5f);
}

// A bouncy pad throws an arrow back as a mirror does, faster by its kind's speed (Config/Props.json).
TEST_F(Arrows, GlanceOffABouncyPadFasterThanOffAMirror) {
    GameObject* pad = Place("Prefab/bouncy", {0, -2, 0});
    ASSERT_NE(pad, nullptr);
    Frames(1);
    const Vec2 in{4, -10};
    Arrow* arrow = Shoot({-0.6f, 0.5f, 0}, in);
    Seconds(0.3);
    ASSERT_EQ(arrow->state(), Arrow::State::Bounced);
    const Vec2 v = arrow->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_GT(v.y, 0.0f);  // off the pad's top, upward
    EXPECT_GT(v.x, 0.0f);
    // 1.4 times its speed where it met the pad (it fell a little faster on the way down).
    EXPECT_GT(v.Magnitude(), in.Magnitude() * 1.35f);
    EXPECT_LT(v.Magnitude(), in.Magnitude() * 1.6f);
}

TEST_F(Arrows, CutRopesAndFlyOn) {
    GameObject* pin = Place("Prefab/pin", {2, 3, 0});
    GameObject* weight = Place("Prefab/box", {2, 0.5f, 0});
    GameObject* ropeObj = engine->GetWorld().CreateGameObject("Rope", &level->transform());
    auto* rope = ropeObj->AddComponent<Rope>();
    rope->StartPos = pin;
    rope->EndPos = weight;
    rope->IsFall = true;
    Seconds(0.5);
    ASSERT_EQ(rope->ropes.size(), 9u);  // 2.5 units at 0.3 apart, rounded up
    const float hanging = weight->transform().position().y;
    AudioModule::Of(*engine).TakeStartedSounds();
    Arrow* arrow = Shoot({0, 1.8f, 0}, {14, 0});
    Seconds(0.4);
    EXPECT_EQ(arrow->state(), Arrow::State::Flying);                // through the rope unchanged
    EXPECT_FALSE(weight->GetComponent<HingeJoint2D>()->enabled());  // IsFall frees the end
    // One snap for the one cut, however many parted segments the arrow crosses.
    const auto sounds = AudioModule::Of(*engine).TakeStartedSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ropecut"), 1);
    Seconds(0.6);
    EXPECT_LT(weight->transform().position().y, hanging - 0.5f);
}

TEST_F(Arrows, OnlyADynamicBoxTakesTheNudgeAKinematicOneWaitsForItsRope) {
    GameObject* pin = Place("Prefab/pin", {2, 3, 0});
    GameObject* crate = Place("Prefab/box", {2, 0, 0});
    GameObject* ropeObj = engine->GetWorld().CreateGameObject("Rope", &level->transform());
    auto* rope = ropeObj->AddComponent<Rope>();
    rope->StartPos = pin;
    rope->EndPos = crate;
    rope->IsKinematic = true;
    rope->IsFall = true;
    Seconds(0.3);
    auto* body = crate->GetComponent<Rigidbody2D>();
    ASSERT_EQ(body->bodyType(), RigidbodyType2D::Kinematic);
    const Vec3 held = crate->transform().position();
    Arrow* arrow = Shoot({0, 0, 0}, {12, 0});
    Seconds(2.0);
    ASSERT_EQ(arrow->state(), Arrow::State::StuckBox);
    EXPECT_EQ(body->velocity(), Vec2(0, 0));
    EXPECT_NEAR(crate->transform().position().x, held.x, 1e-4f);
    EXPECT_NEAR(crate->transform().position().y, held.y, 1e-4f);
    // Cut: the crate moves by itself from now on and falls.
    Shoot({0, 1.8f, 0}, {14, 0});
    Seconds(1.0);
    EXPECT_EQ(body->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_LT(crate->transform().position().y, held.y - 0.5f);
}

TEST_F(Arrows, MissedArrowsFarBelowTheLevelStayButLeaveThePhysics) {
    Arrow* arrow = Shoot({0, 0, 0}, {3, -20});
    Seconds(0.5);
    EXPECT_TRUE(arrow->GetComponent<Rigidbody2D>());  // still on its way down
    Seconds(3.0);
    ASSERT_LT(arrow->transform().position().y, Arrow::kFarBelow);
    EXPECT_FALSE(arrow->GetComponent<Rigidbody2D>());
    EXPECT_FALSE(arrow->GetComponent<Collider2D>());
    EXPECT_FALSE(arrow->enabled());
    EXPECT_EQ(arrow->state(), Arrow::State::Retired);
    std::vector<Component*> parts;
    arrow->gameObject().GetComponentsInChildren<Component>(parts, true);
    for (Component* c : parts) EXPECT_FALSE(c->enabled()) << c->typeName();  // its sprite and trail rest too
    EXPECT_TRUE(arrow->gameObject().activeSelf());                           // the arrow itself stays
    const Vec3 at = arrow->transform().position();
    Seconds(1.0);
    EXPECT_EQ(arrow->transform().position(), at);
    // The state line tells it from one in flight.
    const nlohmann::json state = nlohmann::json::parse(app::BuildStateLine(*engine));
    ASSERT_EQ(state["arrows"].size(), 1u);
    EXPECT_EQ(state["arrows"][0]["state"], "retired");
}

// However many arrows are shot in one level, it keeps kKeptArrows: each shot
// past them takes out a retired one first (at once), then the oldest (which
// leaves the physics and fades out), never the newest.
TEST_F(Arrows, ALevelKeepsABoundedNumberOfArrowsTheOldestFadeOut) {
    Place("Prefab/floor", {3, -1, 0});
    const int kept = Arrow::kKeptArrows;
    auto count = [&] {
        std::vector<Arrow*> all;
        level->GetComponentsInChildren<Arrow>(all, true);
        return static_cast<int>(all.size());
    };
    // Three that miss and fall past the level, then enough into the floor to fill the level.
    std::vector<Handle<GameObject>> missed;
    for (int i = 0; i < 3; ++i) missed.emplace_back(&Shoot({-20, 0, 0}, {0, -30})->gameObject());
    Seconds(2.0);
    for (auto& m : missed) ASSERT_EQ(m->GetComponent<Arrow>()->state(), Arrow::State::Retired);
    std::vector<Handle<GameObject>> stuck;
    for (int i = 0; i < kept - 3; ++i) {
        stuck.emplace_back(&Shoot({0, 0, 0}, {12, -2})->gameObject());
        Frames(1);
    }
    Seconds(1.0);
    ASSERT_EQ(count(), kept);
    for (auto& h : stuck) ASSERT_EQ(h->GetComponent<Arrow>()->state(), Arrow::State::StuckFloor);

    // Three more: the missed ones go at once.
    for (int i = 0; i < 3; ++i) Shoot({0, 0, 0}, {12, -2});
    Frames(1);
    for (auto& m : missed) EXPECT_FALSE(m);
    EXPECT_EQ(count(), kept);
    // One more: the oldest stuck arrow fades out, then goes.
    Shoot({0, 0, 0}, {12, -2});
    Arrow* oldest = stuck.front()->GetComponent<Arrow>();
    EXPECT_TRUE(oldest->leaving());
    EXPECT_FALSE(stuck[1]->GetComponent<Arrow>()->leaving());
    Seconds(Arrow::kFadeSeconds / 2);
    ASSERT_TRUE(stuck.front());
    const float alpha = stuck.front()->GetComponentInChildren<SpriteRenderer>(true)->color.a;
    EXPECT_GT(alpha, 0.2f);
    EXPECT_LT(alpha, 0.8f);
    Seconds(Arrow::kFadeSeconds);
    EXPECT_FALSE(stuck.front());
    EXPECT_EQ(count(), kept);

    // Many more: the count, and the components the frame walks, stay where they are
    // (once the sounds of the hits have ended too).
    Seconds(3.0);
    const std::size_t components = engine->GetWorld().componentCount();
    for (int i = 0; i < 3 * kept; ++i) {
        Shoot({0, 0, 0}, {12, -2});
        Frames(1);
    }
    Seconds(3.0);
    EXPECT_EQ(count(), kept);
    EXPECT_EQ(engine->GetWorld().componentCount(), components);
}

// In flight an arrow is turned through its body: the body and the drawn node
// point the same way, along the flight, frame after frame, and the turn
// leaves the body where the step put it. A node moved by code in the same
// frame as a turn still takes its body along.
TEST_F(Arrows, TurnThroughTheirBodyAlongTheFlight) {
    Arrow* arrow = Shoot({0, 0, 0}, {6, 8});
    auto* body = arrow->GetComponent<Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    auto wrapped = [](float degrees) { return std::remainder(degrees, 360.0f); };
    for (int f = 0; f < 90; ++f) {
        Frames(1);
        const Vec3 r = arrow->transform().right();
        const float node = std::atan2(r.y, r.x) * kRad2Deg;
        EXPECT_NEAR(wrapped(node - body->rotation()), 0.0f, 1e-3f) << "frame " << f;
        const Vec2 v = body->velocity();
        // The turn follows the last frame's path, half a frame behind the velocity.
        EXPECT_NEAR(wrapped(node - std::atan2(v.y, v.x) * kRad2Deg), 0.0f, 2.0f) << "frame " << f;
        const Vec2 p = body->position();
        EXPECT_NEAR(arrow->transform().position().x, p.x, 1e-4f);
        EXPECT_NEAR(arrow->transform().position().y, p.y, 1e-4f);
    }
    // Well past the top of the arc it points down.
    EXPECT_LT(body->rotation(), -20.0f);

    arrow->transform().SetPosition({10, 10, 0});
    body->SetRotation(30.0f);
    EXPECT_NEAR(body->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(body->position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(body->rotation(), 30.0f, 1e-3f);
}
