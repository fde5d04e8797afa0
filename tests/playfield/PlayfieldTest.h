#pragma once
// A play field for behaviour tests: a fresh booted engine, an empty
// "GameLevel", and arrows shot as the cupid shoots them.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Arrow.h"

namespace testutil {

class PlayfieldTest : public EngineTest {
protected:
    void SetUp() override { level = engine->GetWorld().CreateGameObject("GameLevel"); }
    /// A template instance under "GameLevel" at a world position.
    engine::GameObject* PlaceAt(const char* prefab, engine::Vec3 pos) {
        engine::GameObject* o = engine::Instantiate(prefab, &level->transform());
        EXPECT_NE(o, nullptr) << prefab;
        if (o) o->transform().SetPosition(pos);
        return o;
    }
    /// Shoots an arrow as the cupid does: from `from`, with `velocity`, mass 1.
    Arrow* Shoot(engine::Vec3 from, engine::Vec2 velocity) {
        Arrow* a = Arrow::Launch(&level->transform(), from, {velocity.x, velocity.y, 0}, velocity);
        EXPECT_NE(a, nullptr);
        return a;
    }
    engine::GameObject* level = nullptr;
};

}  // namespace testutil
