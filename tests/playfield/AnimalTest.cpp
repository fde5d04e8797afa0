// Animals: falling in love, walking to the partner, the eye reaction.

#include <cmath>

#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "playfield/Animal.h"
#include "platform/physics/HingeJoint2D.h"
#include "playfield/PlayfieldTest.h"

using namespace engine;

namespace {

class Animals : public testutil::PlayfieldTest {
protected:
    void SetUp() override {
        PlayfieldTest::SetUp();
        GameObject* floor = PlaceAt("Prefab/floor", {0, -4.3f, 0});
        floor->transform().SetLocalScale({2.7f, 1, 1});
    }
    Animal* Place(const char* prefab, float x) { return PlaceAt(prefab, {x, -3.05f, 0})->GetComponent<Animal>(); }
};

}  // namespace

TEST_F(Animals, OneArrowThroughTwoPairsThemAndTheyMeet) {
    Animal* man = Place("Prefab/White_m", 0.5f);
    Animal* woman = Place("Prefab/White_w", 3.0f);
    Seconds(0.1);
    Shoot({-3, -2.9f, 0}, {16, 0.5f});
    Seconds(0.6);
    EXPECT_EQ(man->state, AnimalState::Match);
    EXPECT_EQ(woman->state, AnimalState::Match);
    EXPECT_EQ(man->matchTrans(), &woman->transform());
    EXPECT_EQ(man->moveDir(), 1);    // toward the partner on the right
    EXPECT_EQ(woman->moveDir(), 0);  // and she walks left
    EXPECT_EQ(GameControl::Instance().StayMatchTrans(), nullptr);
    Seconds(2.0);
    EXPECT_EQ(man->state, AnimalState::MatchEnd);
    EXPECT_EQ(woman->state, AnimalState::MatchEnd);
    EXPECT_EQ(GameControl::Instance().matchNum(), 2);  // both report the meeting
    EXPECT_EQ(GameControl::Instance().pendingDelayCalls(), 1u);
    Seconds(0.3);
    EXPECT_FALSE(man->GetComponent<Rigidbody2D>());  // its body goes 0.2 s after the meeting
}

TEST_F(Animals, TheFirstHitWaitsAndTheWhiteEyeSparesTheMatched) {
    Animal* first = Place("Prefab/Pig", 0.5f);
    Animal* loner = Place("Prefab/Sheep", 3.5f);
    Seconds(0.1);
    Shoot({-2, -1.5f, 0}, {10, -4});  // down into the pig, then the floor
    Seconds(0.5);
    ASSERT_EQ(first->state, AnimalState::Shoot);
    EXPECT_EQ(GameControl::Instance().StayMatchTrans(), &first->transform());
    EXPECT_EQ(loner->state, AnimalState::Normal);

    // The level's target reached: everyone not met rolls the eyes for two seconds.
    EventManager::Instace().EmitEvent(EventKey::WhiteEye, EventParam{});
    EXPECT_EQ(first->state, AnimalState::Eye);
    EXPECT_EQ(loner->state, AnimalState::Eye);
    EXPECT_TRUE(first->Eye->activeSelf());
    EXPECT_FALSE(first->Heart->activeSelf());
    Seconds(2.1);
    EXPECT_EQ(first->state, AnimalState::Normal);
    EXPECT_FALSE(first->Eye->activeSelf());
}

// Partners who meet during a hop land first and kiss on the ground: over a
// crate between them (both jump it), and with one dropped onto the other's head.
struct AirMeeting {
    const char* name;
    float manX, womanX, womanY;
    bool crate;
};

class AnimalsMeetingInTheAir : public Animals, public ::testing::WithParamInterface<AirMeeting> {};

TEST_P(AnimalsMeetingInTheAir, LandFirstAndKissOnTheGround) {
    const AirMeeting& c = GetParam();
    if (c.crate) PlaceAt("Prefab/box", {2.45f, -3.4f, 0});
    Animal* man = Place("Prefab/Cow", c.manX);
    Animal* woman = PlaceAt("Prefab/Horse", {c.womanX, c.womanY, 0})->GetComponent<Animal>();
    Seconds(0.1);
    man->Match(woman->transform());
    woman->Match(man->transform());
    int frames = 0;
    bool jumped[2] = {false, false};
    while (man->state != AnimalState::MatchEnd && woman->state != AnimalState::MatchEnd && frames < 60 * 12) {
        engine->Frame();
        ++frames;
        for (int k = 0; k < 2; ++k) {
            jumped[k] = jumped[k] || (k == 0 ? man : woman)->jumping();
        }
    }
    if (c.crate) { EXPECT_TRUE(jumped[0] && jumped[1]) << "each partner hops the crate"; }
    ASSERT_EQ(man->state, AnimalState::MatchEnd);
    ASSERT_EQ(woman->state, AnimalState::MatchEnd);  // both in the same step
    EXPECT_EQ(GameControl::Instance().matchNum(), 2);
    for (Animal* a : {man, woman}) {
        // Feet on the floor (top at -3.8) or the crate (top at -3.0), never on the other.
        const float feet = a->transform().position().y - 1.113f / 2.0f;
        EXPECT_TRUE(std::fabs(feet + 3.8f) < 0.06f || std::fabs(feet + 3.0f) < 0.06f)
            << a->gameObject().name() << "'s feet at " << feet;
    }
    EXPECT_GT(std::fabs(man->transform().position().x - woman->transform().position().x), 0.6f);
    const Vec3 m = man->transform().position();
    Seconds(2.0);
    EXPECT_NEAR(man->transform().position().y, m.y, 1e-3f);  // and stay where they kissed
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimalsMeetingInTheAir,
                         ::testing::Values(AirMeeting{"CrateBetweenThem", 1.2f, 3.7f, -3.05f, true},
                                           AirMeeting{"OneFallsOntoTheOthersHead", 1.0f, 1.1f, -1.2f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An animal without a voice (the level's baby dragons) falls in love silently:
// no sound is asked for under an empty name.
TEST_F(Animals, AnAnimalWithoutAVoiceAsksForNoSound) {
    Animal* dragon = Place("Prefab/bd_d", 0.5f);
    ASSERT_TRUE(dragon->ShootVoice.empty());
    Seconds(0.1);
    Shoot({-3, -2.9f, 0}, {16, 0.5f});
    Seconds(0.6);
    ASSERT_EQ(dragon->state, AnimalState::Shoot);
    for (const auto& line : engine->Log().Lines())
        EXPECT_EQ(line.text.find("cannot load clip"), std::string::npos) << line.text;
}

// Every animal is a body from the start: with nothing under it, it falls and
// stands on what is below, in love or not.
class AnimalsWithoutSupport : public Animals, public ::testing::WithParamInterface<bool> {};

TEST_P(AnimalsWithoutSupport, FallAndStandOnWhatIsBelow) {
    const bool inLove = GetParam();
    GameObject* trapdoor = PlaceAt("Prefab/floor", {1.0f, -0.5f, 0});
    trapdoor->transform().SetLocalScale({0.4f, 1, 1});
    Animal* pig = PlaceAt("Prefab/Pig", {1.0f, 0.55f, 0})->GetComponent<Animal>();
    Seconds(0.5);
    const float standing = pig->transform().position().y;
    EXPECT_NEAR(standing, 0.55f, 0.1f) << "it stands on the trapdoor";
    if (inLove) {
        Shoot({-3, 0.6f, 0}, {16, 0.3f});
        Seconds(0.3);
        ASSERT_EQ(pig->state, AnimalState::Shoot);
    }
    engine->GetWorld().DestroyImmediate(trapdoor);
    Seconds(2.0);
    // The big floor's top is at -3.8; the pig's middle stands half its height above it.
    EXPECT_NEAR(pig->transform().position().y, -3.8f + 1.113f / 2.0f, 0.08f);
    EXPECT_TRUE(pig->Grounded());
    EXPECT_FALSE(pig->lost());
}

INSTANTIATE_TEST_SUITE_P(States, AnimalsWithoutSupport, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WaitingInLove" : "NotYetHit"); });

// A crate shoved along the floor meets the animals instead of passing through them.
TEST_F(Animals, ACrateShovedIntoAnAnimalPushesItAndNeverPassesThrough) {
    GameObject* crate = PlaceAt("Prefab/box", {-1.5f, -3.4f, 0});
    Animal* cow = Place("Prefab/Cow", 1.0f);
    Seconds(0.2);
    crate->GetComponent<Rigidbody2D>()->SetVelocity({9.0f, 0.0f});
    for (int i = 0; i < 120; ++i) {
        engine->Frame();
        ASSERT_LT(crate->transform().position().x, cow->transform().position().x) << "frame " << i;
    }
    EXPECT_GT(cow->transform().position().x, 1.05f) << "the crate pushed the cow along";
}

// Supported means standing on anything solid, the partner's head included, or
// hanging from the own hinge: a pair touching that way kisses.
TEST_F(Animals, AnAnimalOnAnothersHeadStandsAndAHangingPartnerKisses) {
    Animal* cow = Place("Prefab/Cow", -1.0f);
    Animal* horse = PlaceAt("Prefab/Horse", {-1.0f, -1.7f, 0})->GetComponent<Animal>();
    Seconds(1.0);
    EXPECT_GT(horse->transform().position().y, cow->transform().position().y + 0.8f) << "it rests on the head";
    EXPECT_TRUE(horse->Grounded());

    // A sheep hanging from a pin, her feet clear of the floor, and the pig walking into her side.
    Animal* pig = Place("Prefab/Pig", 0.5f);
    GameObject* pin = PlaceAt("Prefab/pin", {2.5f, 0.5f, 0});
    GameObject* sheepObject = PlaceAt("Prefab/Sheep", {2.5f, -2.6f, 0});
    auto* hinge = sheepObject->AddComponent<HingeJoint2D>();
    hinge->SetAnchor({0.0f, 3.1f});
    hinge->SetConnectedBody(pin->GetComponent<Rigidbody2D>());
    Animal* sheep = sheepObject->GetComponent<Animal>();
    Seconds(0.5);
    ASSERT_FALSE(sheep->GetComponent<Rigidbody2D>()->velocity().Magnitude() > 1.0f);
    EXPECT_TRUE(sheep->Grounded()) << "held by the hinge";
    pig->Match(sheep->transform());
    sheep->Match(pig->transform());
    Seconds(3.0);
    EXPECT_EQ(pig->state, AnimalState::MatchEnd);
    EXPECT_EQ(sheep->state, AnimalState::MatchEnd);
}
