#pragma once
// A play field for behaviour tests: a fresh engine with physics and (silent)
// audio, an empty "GameLevel", and arrows shot as the cupid shoots them.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "flow/GameComponents.h"
#include "flow/GameReset.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Arrow.h"

namespace testutil {

class PlayfieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        ResetGameSingletons();
        engine = std::make_unique<engine::Engine>(TestConfig(save.path()));
        engine::InstallAudio(*engine, false);
        engine::Physics2D::Install(*engine);
        level = engine->GetWorld().CreateGameObject("GameLevel");
    }
    void TearDown() override {
        engine.reset();
        ResetGameSingletons();
    }
    /// A template instance under "GameLevel" at a world position.
    engine::GameObject* PlaceAt(const char* prefab, engine::Vec3 pos) {
        engine::GameObject* o = engine::Instantiate(prefab, &level->transform());
        EXPECT_NE(o, nullptr) << prefab;
        if (o) o->transform().SetPosition(pos);
        return o;
    }
    /// Shoots an arrow as the cupid does: from `from`, with `velocity`, mass 1.
    Arrow* Shoot(engine::Vec3 from, engine::Vec2 velocity) {
        engine::GameObject* a = PlaceAt("Prefab/jian", from);
        a->transform().SetRight({velocity.x, velocity.y, 0});
        a->GetComponent<engine::Rigidbody2D>()->SetMass(1);
        a->GetComponent<engine::Rigidbody2D>()->SetVelocity(velocity);
        return a->AddComponent<Arrow>();
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine->Frame();
    }
    TempDir save;
    std::unique_ptr<engine::Engine> engine;
    engine::GameObject* level = nullptr;
};

}  // namespace testutil
