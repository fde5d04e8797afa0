// The feel of play: the bow's string and nocked arrow, the kiss pose, the
// landing of heavy props, and the dots along the arc.

#include <algorithm>
#include <cmath>

#include "camera/ScreenShake.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/Sdk.h"
#include "playfield/Animal.h"
#include "playfield/BowPose.h"
#include "playfield/Cupid.h"
#include "playfield/Fx.h"
#include "playfield/MTrigger.h"
#include "playfield/PlayfieldTest.h"
#include "playfield/Seesaw.h"

using namespace engine;

namespace {

class Feel : public testutil::PlayfieldTest {
protected:
    void SetUp() override {
        PlayfieldTest::SetUp();
        haptics = &Sdk::Module().SetHaptics(std::make_unique<RecordingHaptics>());
        camera = engine->GetWorld().CreateGameObject("Main Camera")->AddComponent<Camera>();
    }
    int Count(const std::vector<std::string>& v, const char* name) {
        return static_cast<int>(std::count(v.begin(), v.end(), name));
    }
    int Children(const char* name) {
        int n = 0;
        for (int i = 0; i < level->transform().childCount(); ++i)
            n += level->transform().GetChild(i)->gameObject().name() == name ? 1 : 0;
        return n;
    }
    RecordingHaptics* haptics = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(Feel, TheStringDrawsWithThePowerAndTheBowRecoilsOnlyForARealShot) {
    GameObject* cupid = PlaceAt("Prefab/cupid", {-3, -2, 0});
    Seconds(0.05);
    GameObject* bowNode = cupid->transform().Find("Bow") ? &cupid->transform().Find("Bow")->gameObject() : nullptr;
    ASSERT_NE(bowNode, nullptr);
    auto* bow = bowNode->GetComponent<BowPose>();
    auto* archer = bowNode->GetComponent<Cupid>();
    ASSERT_TRUE(bow && archer);
    const Vec3 rest = bowNode->transform().localPosition();
    EXPECT_TRUE(bow->nocked());
    EXPECT_FLOAT_EQ(bow->pull(), 0.0f);

    EventManager& bus = EventManager::Instace();
    auto draw = [&](float length) {
        bus.EmitEvent(EventKey::UpdateArcherAngle, EventParam{30.0f});
        bus.EmitEvent(EventKey::DrawPos, EventParam{length, Vec3{1, 0.5f, 0}});
    };
    // Half a drag pulls the string part way, a full one to the limit.
    for (int i = 0; i < 20; ++i) {
        draw(archer->maxDis * 0.5f);
        Frames(1);
    }
    const float half = bow->pull();
    for (int i = 0; i < 20; ++i) {
        draw(archer->maxDis * 2.0f);
        Frames(1);
    }
    EXPECT_GT(half, 0.3f * bow->maxPull);
    EXPECT_LT(half, bow->pull());
    EXPECT_NEAR(bow->pull(), bow->maxPull, 0.01f);

    // A cancelled shot: the string comes back, the arrow stays, nothing kicks.
    bus.EmitEvent(EventKey::ShootArrow, EventParam{Vec3{1, 0.5f, 0}, archer->minDis * 0.5f});
    Frames(2);
    EXPECT_TRUE(bow->nocked());
    EXPECT_EQ(bowNode->transform().localPosition(), rest);
    Seconds(0.5);
    EXPECT_NEAR(bow->pull(), 0.0f, 0.005f);

    // A real shot: the arrow leaves the string, the bow kicks back and returns
    // exactly to its place, and a new arrow is nocked.
    for (int i = 0; i < 10; ++i) {
        draw(archer->maxDis);
        Frames(1);
    }
    bus.EmitEvent(EventKey::ShootArrow, EventParam{Vec3{1, 0.5f, 0}, archer->maxDis});
    Frames(3);
    EXPECT_FALSE(bow->nocked());
    const Vec3 kicked = bowNode->transform().localPosition();
    EXPECT_GT(Vec3::Distance(kicked, rest), 0.02f);
    EXPECT_LT(kicked.x, rest.x);  // back, against the aim up and to the right
    Seconds(0.5);
    EXPECT_TRUE(bow->nocked());
    EXPECT_EQ(bowNode->transform().localPosition(), rest);
    EXPECT_NEAR(bow->pull(), 0.0f, 0.005f);
}

TEST_F(Feel, ThePairTurnsToEachOtherLeansInAndHeartsBurstBetweenThem) {
    GameObject* floor = PlaceAt("Prefab/floor", {0, -4.3f, 0});
    floor->transform().SetLocalScale({2.7f, 1, 1});
    auto* man = PlaceAt("Prefab/White_m", {0.5f, -3.05f, 0})->GetComponent<Animal>();
    auto* woman = PlaceAt("Prefab/White_w", {3.0f, -3.05f, 0})->GetComponent<Animal>();
    Seconds(0.1);
    Shoot({-3, -2.9f, 0}, {16, 0.5f});
    float leanMan = 0.0f, leanWoman = 0.0f;
    for (int i = 0; i < 60 * 3 && man->state != AnimalState::MatchEnd; ++i) Frames(1);
    ASSERT_EQ(man->state, AnimalState::MatchEnd);
    ASSERT_EQ(woman->state, AnimalState::MatchEnd);
    // Facing each other: he looks right, she looks left.
    EXPECT_GT(man->transform().localScale().x, 0.0f);
    EXPECT_LT(woman->transform().localScale().x, 0.0f);
    Seconds(0.25);
    auto z = [](const Animal* a) {
        float v = a->transform().eulerAngles().z;
        return v > 180.0f ? v - 360.0f : v;
    };
    leanMan = z(man);
    leanWoman = z(woman);
    EXPECT_LT(leanMan, -8.0f);   // leaning forward, to the right
    EXPECT_GT(leanWoman, 8.0f);  // and she to the left
    EXPECT_EQ(Children("fx_kiss"), 1);
    ASSERT_FALSE(haptics->played.empty());
    EXPECT_EQ(haptics->played.back(), HapticPattern::Kiss);
    // Straight again, then only a gentle sway.
    Seconds(1.0);
    float widest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        widest = std::max(widest, std::fabs(z(man)));
    }
    EXPECT_LT(widest, 5.0f);
    Seconds(3.0);
    EXPECT_EQ(Children("fx_kiss"), 0);  // the effect removes itself
}

TEST_F(Feel, AHeavyLandingThudsPuffsAndShakesOnceAndARestingBoxIsQuiet) {
    GameObject* floor = PlaceAt("Prefab/floor", {0, -4.3f, 0});
    floor->transform().SetLocalScale({2.7f, 1, 1});
    PlaceAt("Prefab/box", {-2, -3.4f, 0});  // already resting on the floor
    Seconds(0.5);
    AudioModule::Of(*engine).TakeStartedSounds();
    EXPECT_EQ(Children("fx_puff"), 0);

    GameObject* crate = PlaceAt("Prefab/box", {1, 1.5f, 0});  // drops five units
    bool shook = false;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        if (auto* s = camera->gameObject().GetComponent<ScreenShake>()) shook = shook || s->shaking();
    }
    const auto sounds = AudioModule::Of(*engine).TakeStartedSounds();
    EXPECT_EQ(Count(sounds, "crateland"), 1);  // bounces after the landing are quiet
    EXPECT_EQ(crate->GetComponent<Landing>()->landings(), 1);
    EXPECT_EQ(Children("fx_puff"), 1);
    // The dust rises where the crate came down, at its feet.
    for (int i = 0; i < level->transform().childCount(); ++i) {
        GameObject& fx = level->transform().GetChild(i)->gameObject();
        if (fx.name() != "fx_puff") continue;
        const Vec3 p = fx.transform().position();
        EXPECT_NEAR(p.x, 1.0f, 0.6f);
        EXPECT_NEAR(p.y, -3.8f, 0.4f);
        auto* dust = fx.GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(dust, nullptr);
        ASSERT_GT(dust->particleCount(), 0);
        EXPECT_NEAR(dust->ParticlePosition(0).y, p.y, 1.0f);
    }
    EXPECT_TRUE(shook);
    EXPECT_EQ(haptics->played, std::vector<HapticPattern>{HapticPattern::Hit});
    // The shake leaves the camera where it was.
    Seconds(1.0);
    EXPECT_EQ(camera->transform().position(), Vec3{});
}

TEST_F(Feel, DotsFadeAndShrinkAlongTheArcAndClearTheBow) {
    engine->GetWorld().CreateGameObject("Points");
    std::vector<Vec2> arc;
    for (int i = 0; i < 10; ++i) arc.push_back({static_cast<float>(i) * 0.4f, 0});
    GameControl::Instance().CreatePoints(arc);
    GameObject* points = engine->GetWorld().Find("Points");
    ASSERT_EQ(points->transform().childCount(), 10);
    float lastAlpha = 2.0f, lastSize = 2.0f;
    for (int i = 0; i < 10; ++i) {
        auto* r = points->transform().GetChild(i)->gameObject().GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr);
        if (i == 0) { EXPECT_FLOAT_EQ(r->color.a, 0.0f); }  // on the bow itself
        if (i >= 3) { EXPECT_LT(r->color.a, lastAlpha); }   // past the bow, fading with the distance
        EXPECT_LE(r->size.x, lastSize);
        lastAlpha = r->color.a;
        lastSize = r->size.x;
    }
    EXPECT_GT(lastAlpha, 0.2f);  // the far end still shows
}

TEST_F(Feel, TheLatchSoundsWhenItReleasesAndTheSeesawWhenItFires) {
    GameObject* floor = PlaceAt("Prefab/floor", {0, -4.3f, 0});
    floor->transform().SetLocalScale({2.7f, 1, 1});
    // A pad that lets a stone fall onto a seesaw, which flings a crate.
    GameObject* pad = PlaceAt("Prefab/pad", {0, 0, 0});
    GameObject* stone = PlaceAt("Prefab/stone", {3, 0, 0});
    GameObject* plank = engine->GetWorld().CreateGameObject("Plank", &level->transform());
    plank->transform().SetPosition({3, -3.6f, 0});
    plank->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    plank->AddComponent<BoxCollider2D>()->SetSize({2, 0.2f});
    GameObject* crate = PlaceAt("Prefab/box", {4.5f, -3.2f, 0});
    auto* seesaw = plank->AddComponent<Seesaw>();
    seesaw->target = crate;
    seesaw->direction = {1, 6, 0};
    auto* latch = pad->AddComponent<MTrigger>();
    latch->Triggers.emplace_back(stone);
    Seconds(0.2);
    AudioModule::Of(*engine).TakeStartedSounds();

    Shoot({-3, 0, 0}, {16, 0});
    Seconds(0.3);
    Shoot({-3, 0, 0}, {16, 0});  // a second arrow through the open latch
    Seconds(1.5);
    const auto sounds = AudioModule::Of(*engine).TakeStartedSounds();
    EXPECT_EQ(Count(sounds, "switch"), 1);
    EXPECT_EQ(Count(sounds, "seesaw"), 1);
    EXPECT_EQ(Count(sounds, "stonedrop"), 1);  // the stone's own landing on the plank
    EXPECT_GE(Children("fx_puff"), 1);
}
