// The animation player: keyframe interpolation, looping and holding, picture
// swaps, switching states, unknown names, the enabled flag, and templates.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestEngine.h"
#include "platform/anim/Animator.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;
using nlohmann::json;

namespace {

// An animal-like object: the animator on the root, a picture on "Body" at (1, 1).
const char* kHero = R"({
  "name": "Hero",
  "transform": {"scale": [2, 2, 1]},
  "components": [{"type": "Animator", "defaultState": "walk", "states": [
    {"name": "walk", "length": 1, "tracks": [
      {"path": "Body", "position": [[0, [0, 0]], [0.5, [0, 1]], [1, [0, 0]]],
                       "rotation": [[0, 0], [1, 90]]},
      {"path": "Body", "sprite": [[0, "Sprites/a.svg"], [0.4, "Sprites/b.svg"]]},
      {"scale": [[0, 1], [1, [3, 2]]]}
    ]},
    {"name": "once", "length": 0.5, "loop": false, "tracks": [
      {"path": "Body", "position": [[0.5, [2, 0]], [0, [0, 0]]]}
    ]}
  ]}],
  "children": [{"name": "Body", "transform": {"position": [1, 1, 0]},
                "components": [{"type": "SpriteRenderer", "sprite": "Sprites/base.svg"}]}]
})";

class AnimatorTest : public testutil::EngineTest {
protected:
    AnimatorTest() {
        hero = Build(kHero);
        animator = hero ? hero->GetComponent<Animator>() : nullptr;
        body = hero ? &hero->transform().Find("Body")->gameObject() : nullptr;
    }
    GameObject* Build(const char* text) {
        std::string error;
        auto tmpl = Template::Parse("test/hero", json::parse(text), error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? engine->GetResources().Instantiate(*tmpl) : nullptr;
    }
    Vec3 BodyPos() const { return body->transform().localPosition(); }
    float BodyAngle() const { return body->transform().localEulerAngles().z; }
    const std::string& BodySprite() const { return body->GetComponent<SpriteRenderer>()->sprite; }

    GameObject* hero = nullptr;
    Animator* animator = nullptr;
    GameObject* body = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, TheDefaultStateInterpolatesItsKeysAndLoops) {
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->currentState(), "walk");
    // The first key applies as soon as the animator wakes.
    EXPECT_EQ(BodySprite(), "Sprites/a.svg");
    struct Case {
        int frame;  // frames since the start, 1/60 s each
        float y, angle, scaleX, scaleY;
        const char* sprite;
    };
    const Case cases[] = {
        {15, 1.5f, 22.5f, 2 * 1.5f, 2 * 1.25f, "Sprites/a.svg"},  // 0.25 s: half way up
        {23, 1.0f + 23 / 30.0f, 34.5f, 2 * (1 + 2 * 23 / 60.0f), 2 * (1 + 23 / 60.0f), "Sprites/a.svg"},
        {25, 1.0f + 25 / 30.0f, 37.5f, 2 * (1 + 2 * 25 / 60.0f), 2 * (1 + 25 / 60.0f), "Sprites/b.svg"},  // stepped
        {30, 2.0f, 45.0f, 4.0f, 3.0f, "Sprites/b.svg"},  // 0.5 s: the top
        {45, 1.5f, 67.5f, 5.0f, 3.5f, "Sprites/b.svg"},
        {75, 1.5f, 22.5f, 3.0f, 2.5f, "Sprites/a.svg"},  // 1.25 s: the second round
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        Frames(c.frame - done);
        done = c.frame;
        EXPECT_NEAR(BodyPos().x, 1.0f, 1e-4f);
        EXPECT_NEAR(BodyPos().y, c.y, 1e-3f);
        EXPECT_NEAR(BodyAngle(), c.angle, 1e-2f);
        EXPECT_NEAR(hero->transform().localScale().x, c.scaleX, 1e-3f);
        EXPECT_NEAR(hero->transform().localScale().y, c.scaleY, 1e-3f);
        EXPECT_EQ(BodySprite(), c.sprite);
    }
    // Ten rounds later the same moment of the round gives the same pose: no drift.
    Frames(600);
    EXPECT_NEAR(BodyPos().x, 1.0f, 1e-4f);
    EXPECT_NEAR(BodyPos().y, 1.5f, 1e-3f);
    EXPECT_NEAR(BodyAngle(), 22.5f, 1e-2f);
    EXPECT_NEAR(hero->transform().localScale().x, 3.0f, 1e-3f);
}

TEST_F(AnimatorTest, AStateThatDoesNotLoopHoldsItsLastPoseAndOthersPutTheirPropertiesBack) {
    Frames(15);  // walking: Body raised, turned, root scaled, first picture
    animator->Play("once");
    EXPECT_EQ(animator->currentState(), "once");
    EXPECT_EQ(animator->stateTime(), 0.0f);
    // What "once" does not animate is back to its own values at once.
    EXPECT_NEAR(BodyPos().y, 1.0f, 1e-4f);
    EXPECT_NEAR(BodyAngle(), 0.0f, 1e-4f);
    EXPECT_NEAR(hero->transform().localScale().x, 2.0f, 1e-4f);
    EXPECT_EQ(BodySprite(), "Sprites/base.svg");
    Frames(15);
    EXPECT_NEAR(BodyPos().x, 2.0f, 1e-3f);  // keys given out of order are sorted
    EXPECT_FALSE(animator->isFinished());
    Frames(60);
    EXPECT_NEAR(BodyPos().x, 3.0f, 1e-4f);
    EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-6f);
    EXPECT_TRUE(animator->isFinished());

    // Playing the current state again starts it over.
    animator->Play("once");
    EXPECT_NEAR(BodyPos().x, 1.0f, 1e-4f);
    EXPECT_FALSE(animator->isFinished());
}

TEST_F(AnimatorTest, OffsetsRideOnTopOfMovesMadeByOthers) {
    // Game code moves and turns the body every frame while the animation runs;
    // a quarter into the third round the animation's offsets sit on top of the game's moves.
    for (int i = 0; i < 135; ++i) {
        body->transform().SetLocalPosition(BodyPos() + Vec3{0.01f, 0, 0});
        Vec3 e = body->transform().localEulerAngles();
        body->transform().SetLocalEulerAngles({e.x, e.y, e.z + 1.0f});
        engine->Frame();
    }
    EXPECT_NEAR(BodyPos().x, 1.0f + 1.35f, 1e-3f);
    EXPECT_NEAR(BodyPos().y, 1.0f + 0.5f, 1e-3f);
    EXPECT_NEAR(BodyAngle(), 135.0f + 22.5f, 1e-2f);
    // Someone sets the scale outright (mirroring): the animator multiplies the new value from then on.
    hero->transform().SetLocalScale({-2, 2, 1});
    Frames(1);
    EXPECT_NEAR(hero->transform().localScale().x, -2.0f * (1 + 2 * 16 / 60.0f), 1e-3f);
    Frames(59);
    EXPECT_NEAR(hero->transform().localScale().x, -2.0f * 1.5f, 1e-3f);
    EXPECT_NEAR(hero->transform().localScale().y, 2.0f * 1.25f, 1e-3f);
}

TEST_F(AnimatorTest, AnUnknownStateLogsOnceAndChangesNothing) {
    Frames(15);
    const Vec3 pos = BodyPos();
    const float time = animator->stateTime();
    Log().Clear();
    animator->Play("Black-wtogher");
    animator->Play("Black-wtogher");
    animator->Play("Black_w");
    EXPECT_EQ(Log().Lines().size(), 2u);
    EXPECT_EQ(Log().Count("Animator on Hero: no state \"Black-wtogher\""), 1u);
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_EQ(animator->stateTime(), time);
    EXPECT_EQ(BodyPos(), pos);
    Frames(15);
    EXPECT_NEAR(BodyPos().y, 2.0f, 1e-3f);  // still walking, unhindered
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsPose) {
    Frames(15);
    animator->SetEnabled(false);
    const Vec3 pos = BodyPos();
    const float time = animator->stateTime();
    Frames(20);
    EXPECT_EQ(BodyPos(), pos);
    EXPECT_EQ(animator->stateTime(), time);
    // Told to play while disabled, it switches state but shows it only once enabled.
    animator->Play("once");
    EXPECT_EQ(BodyPos(), pos);
    animator->SetEnabled(true);
    Frames(15);
    EXPECT_NEAR(BodyPos().x, 2.0f, 1e-3f);
    EXPECT_NEAR(BodyPos().y, 1.0f, 1e-3f);
}

TEST_F(AnimatorTest, MalformedStatesAreRejectedWithTheReason) {
    struct Case {
        const char* states;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"name": "a"})", "expected a list of states"},
        {R"([{"length": 1}])", "needs a \"name\""},
        {R"([{"name": "a"}, {"name": "a"}])", "named twice"},
        {R"([{"name": "a", "speed": 2}])", "unknown member \"speed\""},
        {R"([{"name": "a", "tracks": [{"path": "Body", "colour": [[0, 1]]}]}])", "unknown member \"colour\""},
        {R"([{"name": "a", "tracks": [{"path": "Body"}]}])", "animates nothing"},
        {R"([{"name": "a", "tracks": [{"position": [[0, 1]]}]}])", "needs [x, y] or [x, y, z]"},
        {R"([{"name": "a", "tracks": [{"sprite": [[0, 3]]}]}])", "needs an asset path"},
        {R"([{"name": "a", "tracks": [{"rotation": [0, 10]}]}])", "expected [time, value]"},
        {R"([{"name": "a", "tracks": [{"rotation": [[-1, 10]]}]}])", "a negative time"},
        {R"([{"name": "a", "tracks": [{"rotation": [[0, 1]]}, {"path": ".", "rotation": [[0, 2]]}]}])",
         "animated twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.states);
        std::vector<AnimState> out;
        const std::string err = Animator::ParseStates(json::parse(c.states), out);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
    // In a template the reason reaches the log and nothing is built.
    Log().Clear();
    const char* bad = R"({"name": "Bad", "components": [{"type": "Animator", "states": [{"name": "a", "loop": 1}]}]})";
    EXPECT_EQ(Build(bad), nullptr);
    EXPECT_TRUE(Log().Contains("\"loop\" must be true or false"));
}

TEST_F(AnimatorTest, MissingTargetsAreReportedOnceAndSkipped) {
    Log().Clear();
    GameObject* o = Build(R"({"name": "Lonely", "components": [{"type": "Animator", "states": [
        {"name": "a", "tracks": [{"path": "Nobody", "position": [[0, [0, 0]], [1, [1, 0]]]},
                                 {"sprite": [[0, "Sprites/x.svg"]]},
                                 {"rotation": [[0, 0], [1, 90]]}]}]}]})");
    ASSERT_TRUE(o);
    Frames(30);
    EXPECT_EQ(Log().Count("Animator on Lonely: no object at \"Nobody\""), 1u);
    EXPECT_EQ(Log().Count("Animator on Lonely: \"Lonely\" has no SpriteRenderer to swap pictures on"), 1u);
    EXPECT_NEAR(o->transform().localEulerAngles().z, 45.0f, 1e-2f);  // the track that has a target runs
}
