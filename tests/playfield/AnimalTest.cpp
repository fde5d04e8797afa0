// Animals: falling in love, walking to the partner, the eye reaction.

#include <cmath>

#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "playfield/Animal.h"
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
    if (c.crate) EXPECT_TRUE(jumped[0] && jumped[1]) << "each partner hops the crate";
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
