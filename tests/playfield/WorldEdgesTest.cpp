// The world's edges: nothing leaves the level or falls for ever, arrows fly
// through them, and an animal that falls out of the level is lost and rests.

#include "platform/physics/Rigidbody2D.h"
#include "playfield/Animal.h"
#include "playfield/Rope.h"
#include "playfield/PlayfieldTest.h"
#include "playfield/WorldEdges.h"

using namespace engine;

namespace {

class Edges : public testutil::PlayfieldTest {
protected:
    void SetUp() override {
        PlayfieldTest::SetUp();
        engine->GetWorld().CreateGameObject("WorldEdges", &level->transform())->AddComponent<WorldEdges>();
    }
};

struct Fling {
    const char* name;
    Vec2 velocity;
};

class EdgesHold : public Edges, public ::testing::WithParamInterface<Fling> {};

TEST_P(EdgesHold, ACrateFlungAnywhereStaysInTheLevel) {
    GameObject* crate = PlaceAt("Prefab/box", {0, 0, 0});
    crate->GetComponent<Rigidbody2D>()->SetVelocity(GetParam().velocity);
    Seconds(6.0);
    const Vec3 p = crate->transform().position();
    EXPECT_LT(std::fabs(p.x), WorldEdges::kOuterX);
    EXPECT_NEAR(p.y, WorldEdges::kFloorTop + 0.4f, 0.05f) << "it rests on the floor under the pit";
    EXPECT_LT(crate->GetComponent<Rigidbody2D>()->velocity().Magnitude(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Ways, EdgesHold,
                         ::testing::Values(Fling{"Left", {-30, 2}}, Fling{"Right", {30, 8}}, Fling{"Down", {0, -40}},
                                           Fling{"UpAndOver", {12, 25}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edges, ArrowsFlyThroughTheEdges) {
    Arrow* arrow = Shoot({3.5f, 0, 0}, {30, 0});
    Seconds(0.5);
    EXPECT_GT(arrow->transform().position().x, WorldEdges::kOuterX + 2.0f);
}

// Walking out of the screen toward a partner beyond it, an animal meets its
// wall and turns back; a crate pushed the same way leaves the screen.
TEST_F(Edges, AnAnimalWalkingToTheSideOfTheScreenTurnsBack) {
    GameObject* floor = PlaceAt("Prefab/floor", {0, -4.3f, 0});
    floor->transform().SetLocalScale({6.0f, 1, 1});
    GameObject* shelf = PlaceAt("Prefab/floor", {7.0f, 1.0f, 0});  // off the screen, out of reach
    shelf->transform().SetLocalScale({0.5f, 1, 1});
    Animal* pig = PlaceAt("Prefab/Pig", {3.0f, -3.05f, 0})->GetComponent<Animal>();
    Animal* sheep = PlaceAt("Prefab/Sheep", {7.0f, 2.1f, 0})->GetComponent<Animal>();
    GameObject* crate = PlaceAt("Prefab/box", {3.0f, 0.0f, 0});
    Seconds(0.3);
    pig->Match(sheep->transform());
    crate->GetComponent<Rigidbody2D>()->SetVelocity({8.0f, 0.0f});
    ASSERT_EQ(pig->moveDir(), 1);
    float furthest = 0.0f;
    for (int i = 0; i < 60 * 4; ++i) {
        engine->Frame();
        furthest = std::max(furthest, pig->transform().position().x);
    }
    EXPECT_GT(furthest, WorldEdges::kSideX - 1.0f) << "it reached the wall";
    EXPECT_LT(furthest, WorldEdges::kSideX);
    EXPECT_GT(crate->transform().position().x, WorldEdges::kSideX) << "the crate went on";
}

TEST_F(Edges, AnAnimalThatFallsOutOfTheLevelIsLostAndRests) {
    Animal* pig = PlaceAt("Prefab/Pig", {0, 0, 0})->GetComponent<Animal>();
    Seconds(3.0);
    EXPECT_TRUE(pig->lost());
    const Vec3 p = pig->transform().position();
    EXPECT_LT(p.y, WorldEdges::kLostBelow);
    Seconds(1.0);
    EXPECT_EQ(pig->transform().position(), p) << "a lost animal costs nothing more";
    bool logged = false;
    for (const auto& line : engine->Log().Lines()) logged = logged || line.text == "Animal: Pig fell out of the level";
    EXPECT_TRUE(logged);
}

// A cut rope's loose pieces are triggers, which no floor holds: once fallen
// through they leave the physics and rest, while an arrow shot into the void
// still falls on to retire as arrows do.
TEST_F(Edges, ACutRopesLoosePiecesRestBelowTheFloorAndArrowsStillRetire) {
    GameObject* pin = PlaceAt("Prefab/pin", {2, 3, 0});
    GameObject* weight = PlaceAt("Prefab/box", {2, 0.5f, 0});
    auto* rope = engine->GetWorld().CreateGameObject("Rope", &level->transform())->AddComponent<Rope>();
    rope->StartPos = pin;
    rope->EndPos = weight;
    rope->IsFall = true;
    Seconds(0.5);
    Shoot({0, 1.8f, 0}, {14, 0});
    Arrow* intoTheVoid = Shoot({-3.0f, 0, 0}, {0, -20});
    Seconds(6.0);
    int resting = 0;
    for (auto& seg : rope->ropes) {
        auto* body = seg->GetComponent<Rigidbody2D>();
        const float y = seg->transform().position().y;
        if (body->simulated()) {
            EXPECT_GT(y, 0.0f) << "a piece still in the physics hangs from the pin";
        } else {
            ++resting;
            EXPECT_LT(y, WorldEdges::kGoneBelow);
            EXPECT_GT(y, WorldEdges::kGoneBelow - 4.0f) << "taken out soon after it fell through";
        }
    }
    EXPECT_GT(resting, 0);
    EXPECT_NEAR(weight->transform().position().y, WorldEdges::kFloorTop + 0.4f, 0.1f) << "the crate rests on the floor";
    EXPECT_EQ(intoTheVoid->state(), Arrow::State::Retired);
}

}  // namespace
