// The boots' registration lists: a fresh game knows every component type of the game by name (the
// screen effects included) without any other test having registered them first; each engine keeps
// its own registry; the platform's boot registers the platform's types only.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "TestEngine.h"
#include "platform/Boot.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

using namespace engine;

namespace {

using GameBoot = testutil::EngineTest;

class RegistryProbe : public Component {};

TEST_F(GameBoot, ABootedGameCreatesEveryScreenEffectByName) {
    for (const char* type : {"GaussianBlur", "RenderImage", "BrightnessSaturationAndContrast", "EdgeDetection"}) {
        SCOPED_TRACE(type);
        GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
        cam->AddComponent<Camera>();
        Component* effect = cam->AddComponent(type);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->typeName(), type);
        // A scene places them on a camera from its template.
        std::string error;
        auto tmpl = Template::Parse(
            "test/effect-camera", {{"name", "Effect Camera"}, {"components", {{{"type", "Camera"}}, {{"type", type}}}}},
            error);
        ASSERT_TRUE(tmpl) << error;
        GameObject* built = engine->GetResources().Instantiate(*tmpl);
        ASSERT_NE(built, nullptr);
        bool found = false;
        for (const auto& c : built->components()) found = found || c->typeName() == type;
        EXPECT_TRUE(found);
        engine->GetWorld().DestroyImmediate(cam);
        engine->GetWorld().DestroyImmediate(built);
    }
}

TEST_F(GameBoot, EachEngineKeepsItsOwnRegistry) {
    engine->Components().Register<RegistryProbe>("RegistryProbe");
    EXPECT_TRUE(ComponentRegistry::Current().Has("RegistryProbe"));
    EXPECT_NE(engine->GetWorld().CreateGameObject("probe")->AddComponent("RegistryProbe"), nullptr);
    Restart();  // a fresh game knows only what its boot registers
    EXPECT_FALSE(ComponentRegistry::Current().Has("RegistryProbe"));
    EXPECT_EQ(engine->GetWorld().CreateGameObject("probe")->AddComponent("RegistryProbe"), nullptr);
    EXPECT_TRUE(ComponentRegistry::Current().Has("Cupid"));
}

TEST(PlatformBoot, RegistersThePlatformsTypesAndNoneOfTheGames) {
    testutil::TempDir save;
    std::unique_ptr<Engine> bare = Boot(testutil::TestConfig(save.path()), testutil::TestBoot());
    const ComponentRegistry& types = bare->Components();
    for (const char* type : {"Camera", "SpriteRenderer", "MeshRenderer", "AudioSource", "ParticleSystem", "Animator",
                             "RenderTypeTag", "Rigidbody2D", "BoxCollider2D", "HingeJoint2D"})
        EXPECT_TRUE(types.Has(type)) << type;
    for (const char* type : {"Cupid", "Animal", "GameSceneEntry", "CameraMove", "GaussianBlur"})
        EXPECT_FALSE(types.Has(type)) << type;
}

}  // namespace
