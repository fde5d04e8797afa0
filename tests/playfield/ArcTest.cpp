// The aim arc reads on any background and reaches what the arrow would hit
// first: a last, larger dot where the flight meets a wall or the ground.

#include <cmath>

#include "flow/EventManager.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Cupid.h"
#include "playfield/PlayfieldTest.h"

using namespace engine;

namespace {

class Arc : public testutil::PlayfieldTest {
protected:
    void SetUp() override {
        PlayfieldTest::SetUp();
        points = engine->GetWorld().CreateGameObject("Points");
        cupid = PlaceAt("Prefab/cupid", {-3, -2, 0});
        Frames(2);
        Transform* bow = cupid->transform().Find("Bow");
        ASSERT_NE(bow, nullptr);
        archer = bow->gameObject().GetComponent<Cupid>();
        ASSERT_NE(archer, nullptr);
    }
    /// One frame of aiming with a drag of `length` pixels toward `dir`; the dots shown.
    std::vector<SpriteRenderer*> Aim(Vec3 dir, float length) {
        EventManager::Instace().EmitEvent(EventKey::DrawPos, EventParam{length, dir});
        std::vector<SpriteRenderer*> shown;
        for (int i = 0; i < points->transform().childCount(); ++i) {
            GameObject& dot = points->transform().GetChild(i)->gameObject();
            if (dot.activeSelf()) shown.push_back(dot.GetComponent<SpriteRenderer>());
        }
        return shown;
    }
    Vec3 Where(const SpriteRenderer* r) const { return r->transform().position(); }

    GameObject* points = nullptr;
    GameObject* cupid = nullptr;
    Cupid* archer = nullptr;
};

}  // namespace

// Walls at several distances; a flat shot meets each one's face.
TEST_F(Arc, TheLastDotSitsOnTheFaceOfTheWallTheArrowWouldHit) {
    const Vec3 bow = archer->transform().position();
    for (const float face : {-1.2f, 0.0f, 1.7f, 3.1f}) {
        GameObject* wall = PlaceAt("Prefab/wall", {face + 0.5f, 0, 0});  // 1 unit wide: its left face at `face`
        wall->transform().SetLocalScale({1, 12, 1});
        Frames(1);
        const auto dots = Aim({1, 0.15f, 0}, archer->maxDis);
        ASSERT_GE(dots.size(), 2u) << face;
        const Vec3 last = Where(dots.back());
        EXPECT_NEAR(last.x, face, 0.02f) << "the arc stops short of the wall at x " << face;
        // Every other dot is before the wall, and the last is drawn as the mark of the hit.
        for (std::size_t i = 0; i + 1 < dots.size(); ++i) EXPECT_LT(Where(dots[i]).x, face);
        EXPECT_FLOAT_EQ(dots.back()->color.a, 1.0f);
        EXPECT_GT(dots.back()->size.x, dots.front()->size.x);
        EXPECT_GT(last.x, bow.x);
        DestroyImmediate(wall);
        Frames(1);
    }
}

TEST_F(Arc, AnArcThatHitsNothingRunsItsFullTimeAndFadesOnlyPartly) {
    const auto dots = Aim({1, 1, 0}, archer->maxDis);
    ASSERT_EQ(dots.size(), 50u);  // the start and 49 steps: 2.94 s of flight
    const SpriteRenderer* far = dots.back();
    EXPECT_GE(far->color.a, 0.55f) << "the far end must still read";
    EXPECT_GE(far->size.x, 0.24f) << "and keep most of its size (world units)";
    EXPECT_LT(far->size.x, dots[5]->size.x);
}

TEST_F(Arc, AShotIntoTheGroundEndsOnItsTop) {
    GameObject* ground = PlaceAt("Prefab/wall", {0, -4.5f, 0});  // top at y = -4
    ground->transform().SetLocalScale({20, 1, 1});
    Frames(1);
    const auto dots = Aim({1, -1, 0}, archer->maxDis * 0.4f);
    ASSERT_GE(dots.size(), 2u);
    EXPECT_NEAR(Where(dots.back()).y, -4.0f, 0.02f);
}

// The preview and the flight fall under one gravity: whatever the world's
// gravity, a real shot passes through the dots the aim showed for it.
TEST_F(Arc, TheShotFliesThroughTheDotsUnderAnyGravity) {
    for (const Vec2 gravity : {Vec2{0, -9.81f}, Vec2{0, -4.0f}, Vec2{1.5f, -15.0f}}) {
        SCOPED_TRACE("gravity " + std::to_string(gravity.x) + " " + std::to_string(gravity.y));
        Physics2D::SetGravity(gravity);
        const Vec3 dir = Vec3{1, 0.8f, 0}.Normalized();
        const float power = archer->maxDis * 0.6f;
        std::vector<Vec2> dots;
        ASSERT_FALSE(archer->PreviewPoints(dir, power, dots));
        const Vec3 from = archer->transform().position();
        Arrow* arrow = Shoot(from, {dir.x * archer->mSpeed * power, dir.y * archer->mSpeed * power});
        ASSERT_NE(arrow, nullptr);
        // The dots are 0.06 s apart; after 0.6 s the arrow is at the eleventh.
        Frames(36);
        const Vec3 at = arrow->transform().position();
        EXPECT_NEAR(at.x, dots[10].x, 0.12f);
        EXPECT_NEAR(at.y, dots[10].y, 0.12f);
        EXPECT_EQ(Arrow::Gravity(), gravity * Arrow::kGravityScale);
        DestroyImmediate(&arrow->gameObject());
        Frames(1);
    }
}
