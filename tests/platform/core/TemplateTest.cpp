// Templates, instantiation, nested instances with overrides, and scenes.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Checks how JSON templates and scenes become live objects. A test component with one field per
// supported kind is registered by name, templates from the fixture assets are instantiated, and
// the resulting objects are compared with expected values. Failing templates must leave the world
// empty, and failing scenes must leave the current scene running. The fixture registers the types
// before any test body runs, since templates look components up by their registered names.
enum class Mode { A = 0, B = 1, C = 2 };

class TestFields : public Behaviour {
public:
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec2 offset;
    Vec3 direction;
    Color tint;
    Mode mode = Mode::A;
    Handle<GameObject> eye;
    Handle<TestFields> heartFields;
    Handle<GameObject> self;
    Handle<GameObject> parentRef;
    std::vector<Vec3> points;
    std::vector<Handle<GameObject>> parts;

    // Seen at Awake: references are already resolved and fields set.
    bool eyeResolvedAtAwake = false;
    int awakeCount = 0;
    void Awake() override {
        ++awakeCount;
        // Records the handle's state at this moment. Checking eye after Instantiate returns could
        // not tell whether it was resolved before or after Awake.
        eyeResolvedAtAwake = static_cast<bool>(eye);
    }
};

// Global rather than a member, so it counts awakes across all TestKeeper instances and a second
// copy of the object would show up.
int gKeeperAwakes = 0;
class TestKeeper : public Behaviour {
public:
    void Awake() override {
        ++gKeeperAwakes;
        // Called from Awake, so the object is already marked to survive before a later scene
        // replaces this one.
        DontDestroyOnLoad(&gameObject());
    }
};

// The strings are the keys templates use, and they also appear in error messages such as
// "TestFields.speed: expected a number". awakeCount and eyeResolvedAtAwake are not registered, so
// their values come from Awake alone.
void RegisterTestTypes(ComponentRegistry& registry) {
    registry.Register<TestFields>("TestFields")
        .Field("speed", &TestFields::speed)
        .Field("count", &TestFields::count)
        .Field("flag", &TestFields::flag)
        .Field("label", &TestFields::label)
        .Field("offset", &TestFields::offset)
        .Field("direction", &TestFields::direction)
        .Field("tint", &TestFields::tint)
        .Field("mode", &TestFields::mode)
        .Field("eye", &TestFields::eye)
        .Field("heartFields", &TestFields::heartFields)
        .Field("self", &TestFields::self)
        .Field("parentRef", &TestFields::parentRef)
        .Field("points", &TestFields::points)
        .Field("parts", &TestFields::parts);
    registry.Register<TestKeeper>("TestKeeper");
}

class Templates : public testutil::EngineTest {
protected:
    Templates() {
        // Restart comes before registration so that the types go to the engine configured with the
        // fixture assets, the one the tests use.
        Restart([](EngineConfig& c) { c.assetsDir = testutil::FixtureAssets(); });
        RegisterTestTypes(engine->Components());
    }
    World& world() { return engine->GetWorld(); }
};

}  // namespace

TEST_F(Templates, BuildsEveryFieldKindAndNestedInstances) {
    GameObject* parent = world().CreateGameObject("GameLevel");
    GameObject* a = Instantiate("Prefab/animal", &parent->transform());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "White_m");
    EXPECT_EQ(a->parentObject(), parent);
    EXPECT_EQ(a->layer(), LayerMask::NameToLayer("Floor"));
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, -2.5f);
    EXPECT_NEAR(a->transform().localEulerAngles().z, 15.0f, 1e-4f);

    auto* f = a->GetComponent<TestFields>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->typeName(), "TestFields");
    EXPECT_FLOAT_EQ(f->speed, 2.25f);
    EXPECT_EQ(f->count, 7);
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->label, "你好");
    EXPECT_EQ(f->offset, (Vec2{1, 2}));
    EXPECT_EQ(f->direction, (Vec3{0, 1, 0}));
    EXPECT_FLOAT_EQ(f->tint.r, 1.0f);
    // Alpha is stored as a fraction of 255, so a byte of 64 reads as about 0.251.
    EXPECT_NEAR(f->tint.a, 64.0f / 255.0f, 1e-6f);
    EXPECT_EQ(f->mode, Mode::C);
    EXPECT_EQ(f->eye.Get(), world().Find("GameLevel/White_m/Eye"));
    EXPECT_TRUE(f->eyeResolvedAtAwake);
    EXPECT_EQ(f->self.Get(), a);
    // The reference stays empty even though the instance was given a parent, GameLevel.
    EXPECT_FALSE(f->parentRef);
    ASSERT_EQ(f->points.size(), 2u);
    EXPECT_EQ(f->points[1], (Vec3{1, 1, 0}));
    ASSERT_EQ(f->parts.size(), 2u);
    EXPECT_EQ(f->parts[1]->name(), "Heart");

    // The disabled component on Eye woke but got no OnEnable.
    auto* eyeFields = f->eye->GetComponent<TestFields>();
    EXPECT_FALSE(eyeFields->enabled());
    EXPECT_EQ(eyeFields->awakeCount, 1);

    // The nested heart: its own values, the instance's overrides on top.
    GameObject* heart = f->parts[1].Get();
    // The handle must point at the component of the live nested instance, so pointers are compared
    // rather than values.
    EXPECT_EQ(f->heartFields.Get(), heart->GetComponent<TestFields>());
    EXPECT_EQ(heart->GetComponent<TestFields>()->label, "overridden");
    EXPECT_FLOAT_EQ(heart->GetComponent<TestFields>()->speed, 1.5f);
    EXPECT_FLOAT_EQ(heart->transform().localPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(heart->transform().localScale().x, 0.5f);
    GameObject* glow = world().Find("GameLevel/White_m/Heart/glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(glow->GetComponent<TestFields>()->count, 9);
    // The single entry is the TestFields read just above, so no duplicate was added beside it.
    EXPECT_EQ(glow->components().size(), 1u);

    // Tools' members stay with the template, not the objects.
    auto t = Resources::Load("Prefab/animal");
    ASSERT_TRUE(t);
    for (const char* member : {"solution", "needs", "par", "notes"})
        EXPECT_TRUE(t->extras().contains(member)) << member;
    // "needs" is kept in the template's extras and must not also turn up as a child object.
    EXPECT_EQ(world().Find("GameLevel/White_m/needs"), nullptr);

    // A second instance is independent of the first.
    GameObject* b = Instantiate("Prefab/animal");
    ASSERT_NE(b, nullptr);
    // The eye handle resolves inside its own instance. If instances shared references, its parent
    // would be the first animal instead of b.
    EXPECT_EQ(b->GetComponent<TestFields>()->eye->parentObject(), b);
}

// Each case fails for a different reason: file lookup, JSON syntax, component type, field value,
// reference, self-nesting or path form. Whatever the cause, Instantiate returns null and logs one
// line naming the requested path.
TEST_F(Templates, BadTemplatesLogOneLineAndLeaveNothing) {
    struct Case {
        const char* path;
        const char* fragment;
    };
    const Case cases[] = {
        {"Prefab/missing", "file not found"},
        {"Prefab/malformed", "malformed.json: line 2, column 1: syntax error"},
        {"Prefab/unknown_type", "unknown component type \"NoSuchComponent\""},
        {"Prefab/bad_field", "TestFields.speed: expected a number"},
        {"Prefab/bad_ref", "no object at \"NoSuchChild\""},
        {"Prefab/loop", "contains itself"},
        {"../Prefab/heart", "not a valid resource path"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the count of one covers this failure alone.
        engine->Log().Clear();
        GameObject* o = Instantiate(c.path);
        EXPECT_EQ(o, nullptr) << c.path;
        // ASSERT rather than EXPECT, because the next line indexes the first entry and an empty
        // log would be read out of range.
        ASSERT_EQ(engine->Log().Lines().size(), 1u) << c.path;
        const std::string& line = engine->Log().Lines()[0].text;
        EXPECT_NE(line.find(c.path), std::string::npos) << line;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
        // Roots and components are both counted, so a template that fails partway, for instance at
        // a bad field, may not leave half-built objects behind.
        EXPECT_TRUE(world().roots().empty()) << c.path;
        EXPECT_EQ(world().componentCount(), 0u) << c.path;
    }
}

// Follows one object across a scene change: Keeper wakes in First, survives the switch, and must
// still have woken just once afterwards.
TEST_F(Templates, ScenesReplaceEachOtherAndSurvivorsStay) {
    // The counter outlives a single test run, so it starts from zero here to keep the later check
    // for 1 valid when the test is repeated.
    gKeeperAwakes = 0;
    ASSERT_TRUE(engine->Scenes().LoadSceneNow("First"));
    EXPECT_NE(world().Find("GameLevel/heart"), nullptr);
    EXPECT_EQ(engine->Scenes().activeScene(), "First");

    engine->Scenes().LoadScene("Second");  // takes effect at the end of the frame
    // The old scene is still intact here, because LoadScene only queues the change; the Frame call
    // below carries it out.
    EXPECT_NE(world().Find("GameLevel"), nullptr);
    engine->Frame();
    EXPECT_EQ(world().Find("GameLevel"), nullptr);
    EXPECT_EQ(world().Find("Points"), nullptr);
    EXPECT_NE(world().Find("FxCanvas/jiesuan"), nullptr);
    EXPECT_NE(world().Find("Keeper"), nullptr);
    // A count of 2 would mean Keeper was created or woken again during the switch.
    EXPECT_EQ(gKeeperAwakes, 1);

    // A missing or malformed scene keeps the current one.
    for (const char* bad : {"NoSuchScene", "Bad"}) {
        engine->Log().Clear();
        EXPECT_FALSE(engine->Scenes().LoadSceneNow(bad));
        EXPECT_EQ(engine->Log().Lines().size(), 1u);
        EXPECT_TRUE(engine->Log().Contains(bad));
        // The old objects are still found, so a failed load must be detected before the current
        // scene is torn down.
        EXPECT_NE(world().Find("FxCanvas/jiesuan"), nullptr);
        EXPECT_EQ(engine->Scenes().activeScene(), "Second");
    }
}
