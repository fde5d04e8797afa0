// Scene objects, transforms, the component lifecycle and weak handles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Checks the scene tree, transforms, component hooks and handles, mostly by comparing exact
// results after small changes. Probe components append each hook to this one shared list, and the
// tests compare it with the full expected order, so a missing, extra or misplaced call fails. The
// list outlives a single test, which is why the fixture empties it before each one, and tests
// clear it again between stages. Frames advances the world; hooks that run at once are checked
// before it, deferred ones after it.
std::vector<std::string> gEvents;

// Records every hook it receives as "name:Hook".
class Probe : public Behaviour {
public:
    // Read when a hook runs, not when the probe is made. On an active object Awake and OnEnable
    // run inside AddComponent, so they still log "p" whatever tag is set afterwards.
    std::string tag = "p";
    void Awake() override { gEvents.push_back(tag + ":Awake"); }
    void OnEnable() override { gEvents.push_back(tag + ":OnEnable"); }
    void Start() override { gEvents.push_back(tag + ":Start"); }
    // Counted but not logged, because the number of physics steps differs from frame to frame and
    // would disturb the expected lists.
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        if (logUpdates) gEvents.push_back(tag + ":Update");
    }
    void LateUpdate() override {
        if (logUpdates) gEvents.push_back(tag + ":LateUpdate");
    }
    void OnDisable() override { gEvents.push_back(tag + ":OnDisable"); }
    void OnDestroy() override { gEvents.push_back(tag + ":OnDestroy"); }
    int updates = 0;
    int fixedUpdates = 0;
    // Off by default, so that tests about creation and destruction do not have to list every
    // frame's updates.
    bool logUpdates = false;
};

// Clears the whole shared list, not just this probe's entries, so call it before the events a test
// wants to check.
Probe* AddProbe(GameObject* o, const std::string& tag) {
    auto* p = o->AddComponent<Probe>();
    p->tag = tag;  // Awake already ran with the default tag; clear it for readable logs
    gEvents.clear();
    return p;
}

class ObjectModel : public testutil::EngineTest {
protected:
    void SetUp() override { gEvents.clear(); }
    World& world() { return engine->GetWorld(); }
};

// Compares each axis by itself, because rotations leave small rounding errors that an exact
// comparison would reject.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(ObjectModel, HierarchyKeepsOrderAndFindsByNameAndPath) {
    GameObject* canvas = world().CreateGameObject("FxCanvas");
    GameObject* a = world().CreateGameObject("a", &canvas->transform());
    GameObject* jiesuan = world().CreateGameObject("jiesuan", &canvas->transform());
    GameObject* leaf = world().CreateGameObject("leaf", &jiesuan->transform());

    ASSERT_EQ(canvas->transform().childCount(), 2);
    EXPECT_EQ(&canvas->transform().GetChild(0)->gameObject(), a);
    EXPECT_EQ(&canvas->transform().GetChild(1)->gameObject(), jiesuan);
    // An index past the last child gives nullptr, so callers can probe without checking childCount
    // first.
    EXPECT_EQ(canvas->transform().GetChild(2), nullptr);
    EXPECT_EQ(world().Find("FxCanvas/jiesuan"), jiesuan);
    EXPECT_EQ(world().Find("FxCanvas/jiesuan/leaf"), leaf);
    EXPECT_EQ(world().Find("leaf"), leaf);  // a bare name searches the whole scene
    EXPECT_EQ(world().Find("FxCanvas/missing"), nullptr);
    // The first ".." leads from leaf to jiesuan, the second to FxCanvas, and "a" is then looked up
    // among its children.
    EXPECT_EQ(&leaf->transform().Find("../../a")->gameObject(), a);
    EXPECT_EQ(leaf->path(), "FxCanvas/jiesuan/leaf");

    // Moves a from index 0 to 1, and jiesuan closes up to index 0.
    a->transform().SetAsLastSibling();
    EXPECT_EQ(&canvas->transform().GetChild(1)->gameObject(), a);
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
}

TEST_F(ObjectModel, WorldPlacementFollowsParents) {
    GameObject* parent = world().CreateGameObject("parent");
    parent->transform().SetLocalPosition({2, 1, 0});
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = world().CreateGameObject("child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});

    // Scale comes first, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2), and moves by (2, 1) to (2, 3). The axes checked next keep unit length
    // despite the parent's scale.
    ExpectNear(child->transform().position(), {2, 3, 0});
    ExpectNear(child->transform().right(), {0, 1, 0});
    ExpectNear(child->transform().up(), {-1, 0, 0});
    EXPECT_NEAR(child->transform().eulerAngles().z, 90.0f, 1e-3f);
    ExpectNear(child->transform().lossyScale(), {2, 2, 1});

    child->transform().SetPosition({0, 0, 0});
    // The same steps undone: (0, 0) minus (2, 1) is (-2, -1), turned back by 90 degrees it is (-1,
    // 2), and halved it is (-0.5, 1).
    ExpectNear(child->transform().localPosition(), {-0.5f, 1.0f, 0});
    ExpectNear(child->transform().position(), {0, 0, 0});

    // Pointing right along -x means a world angle of 180 degrees; the parent supplies 90 of them,
    // so 90 remain as the local angle.
    child->transform().SetRight({-1, 0, 0});
    ExpectNear(child->transform().right(), {-1, 0, 0});
    EXPECT_NEAR(child->transform().localEulerAngles().z, 90.0f, 1e-3f);
    // The direction passed in need not have unit length; up() reads back normalized.
    child->transform().SetUp({1, 1, 0});
    ExpectNear(child->transform().up(), Vec3{1, 1, 0}.Normalized());
}

TEST_F(ObjectModel, WorldPlacementIsNeverStaleAfterAChangeAbove) {
    // World placements are cached; every change above a node must show in it,
    // each after the node's placement has been read (and so cached) once.
    GameObject* top = world().CreateGameObject("top");
    GameObject* mid = world().CreateGameObject("mid", &top->transform());
    GameObject* leaf = world().CreateGameObject("leaf", &mid->transform());
    mid->transform().SetLocalPosition({1, 0, 0});
    leaf->transform().SetLocalPosition({1, 0, 0});
    Transform& t = leaf->transform();
    ExpectNear(t.position(), {2, 0, 0});

    top->transform().SetLocalPosition({0, 5, 0});
    ExpectNear(t.position(), {2, 5, 0});
    top->transform().SetLocalEulerAngles({0, 0, 90});
    // The leaf lies 2 units along top's x axis, which now points up: 5 + 2 = 7.
    ExpectNear(t.position(), {0, 7, 0});
    EXPECT_NEAR(t.eulerAngles().z, 90.0f, 1e-3f);
    mid->transform().SetLocalScale({3, 3, 1});
    // Scaling mid stretches the leaf's own offset but not mid's: 5 + 1 + 3 * 1 = 9. A point one
    // unit further out in the leaf's space adds another 3, giving 12.
    ExpectNear(t.position(), {0, 9, 0});
    ExpectNear(t.TransformPoint({1, 0, 0}), {0, 12, 0});

    // Moved under another parent, then that parent's old place reused by a new object.
    GameObject* other = world().CreateGameObject("other");
    other->transform().SetLocalPosition({-10, 0, 0});
    // The leaf must leave top before top is destroyed, or it would go with the subtree and t would
    // dangle. With false, its local (1, 0, 0) is kept, so it lands at -10 + 1 = -9.
    leaf->transform().SetParent(&other->transform(), false);
    ExpectNear(t.position(), {-9, 0, 0});
    DestroyImmediate(top);
    GameObject* again = world().CreateGameObject("again");
    // If a cached placement were matched by the parent's address or slot alone, a new object in
    // top's old place could pass for the old parent. The leaf must read 0 + 1 = 1.
    leaf->transform().SetParent(&again->transform(), false);
    ExpectNear(t.position(), {1, 0, 0});
    again->transform().SetLocalRotation(Quat::Euler({0, 0, 180}));
    ExpectNear(t.position(), {-1, 0, 0});
    ExpectNear(t.right(), {-1, 0, 0});
}

TEST_F(ObjectModel, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {0, 0, 35}, {0, 0, 270}, {30, 0, 0}, {0, 180, 0}, {10, 20, 30}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        // The rotations are compared, not the angles, because different sets of Euler angles can
        // describe the same rotation.
        Quat back = Quat::Euler(q.EulerAngles());
        // Same rotation (q and -q are the same rotation).
        float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    // A negative angle reads back as its positive equivalent: -90 + 360 = 270.
    EXPECT_NEAR(Quat::Euler({0, 0, -90}).EulerAngles().z, 270.0f, 1e-3f);
}

TEST_F(ObjectModel, ReparentingKeepsWorldPlacementOrLocalValues) {
    GameObject* a = world().CreateGameObject("a");
    a->transform().SetLocalPosition({5, 0, 0});
    a->transform().SetLocalEulerAngles({0, 0, 45});
    GameObject* b = world().CreateGameObject("b");
    b->transform().SetLocalPosition({1, 2, 0});
    b->transform().SetLocalEulerAngles({0, 0, 10});

    b->transform().SetParent(&a->transform(), /*worldPositionStays=*/true);
    // The world placement stays, so the local values have to change: b's local angle becomes 10 -
    // 45 = -35 degrees.
    ExpectNear(b->transform().position(), {1, 2, 0});
    EXPECT_NEAR(b->transform().eulerAngles().z, 10.0f, 1e-3f);
    EXPECT_EQ(b->parentObject(), a);
    EXPECT_EQ(world().roots().size(), 1u);

    b->transform().SetParent(nullptr, /*worldPositionStays=*/false);
    // With false, the local values are kept and now count as world values, so b jumps away from
    // (1, 2) to what was its offset from a.
    ExpectNear(b->transform().position(), b->transform().localPosition());
    EXPECT_EQ(world().roots().size(), 2u);

    // A node cannot become a child of its own descendant.
    b->transform().SetParent(&a->transform(), false);
    a->transform().SetParent(&b->transform());
    // The refused call changes nothing: a is still a root, and the log says why.
    EXPECT_EQ(a->parentObject(), nullptr);
    EXPECT_TRUE(Log().Contains("descendant"));
}

TEST_F(ObjectModel, LayersByNumberAndName) {
    GameObject* o = world().CreateGameObject("o");
    EXPECT_EQ(LayerMask::NameToLayer("Arrow"), 7);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    for (const char* name : {"Floor", "Box", "Stone", "Reflector", "Rope", "Arrow"}) {
        int l = LayerMask::NameToLayer(name);
        ASSERT_GE(l, 0) << name;
        EXPECT_LT(l, 16) << name;
        EXPECT_EQ(LayerMask::LayerToName(l), name);
    }
    o->SetLayer("Floor");
    EXPECT_EQ(o->layer(), LayerMask::NameToLayer("Floor"));
    // An unknown name leaves the layer as it was instead of storing the -1 that NameToLayer
    // returns, which is no valid shift count for a mask.
    o->SetLayer("NoSuchLayer");
    EXPECT_EQ(o->layer(), LayerMask::NameToLayer("Floor"));
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    // A mask has one bit per layer, so Arrow, layer 7, would be 1 << 7 = 128.
    EXPECT_EQ(LayerMask::GetMask({"Floor", "Box"}),
              (1 << LayerMask::NameToLayer("Floor")) | (1 << LayerMask::NameToLayer("Box")));
}

// The engine names its own layers; the game's names come from its layer table at boot, and
// a name once given stays: the same again is fine, anything clashing is refused with a reason.
TEST_F(ObjectModel, AGameNamesItsLayersOnceAndClashesAreRefused) {
    EXPECT_EQ(LayerMask::LayerToName(0), "Default");
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    std::string error;
    EXPECT_TRUE(LayerMask::NameLayer(3, "Floor", error)) << error;  // as the game's table has it
    struct Case {
        int layer;
        const char* name;
        const char* says;
    };
    const Case refused[] = {
        {3, "Lava", "layer 3 is \"Floor\" already, not \"Lava\""},
        {5, "Water", "layer 5 is \"UI\" already"},
        {16, "Lava", "only layers 0 to 15 can be named"},
        {-1, "Lava", "only layers 0 to 15 can be named"},
        {15, "", "each with a name"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.says);
        error.clear();
        EXPECT_FALSE(LayerMask::NameLayer(c.layer, c.name, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A name is one layer's: a free layer (if the game left one) cannot take "Floor" too.
    for (int l = 0; l < LayerMask::kNamedLayers; ++l)
        if (LayerMask::LayerToName(l).empty()) {
            EXPECT_FALSE(LayerMask::NameLayer(l, "Floor", error));
            EXPECT_NE(error.find("the name \"Floor\" is layer 3 already"), std::string::npos) << error;
        }
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Floor"), 3);
}

TEST_F(ObjectModel, LifecycleRunsInOrder) {
    GameObject* o = world().CreateGameObject("o");
    auto* p = o->AddComponent<Probe>();
    // Both hooks have run before AddComponent returns; Start waits for the first frame.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    gEvents.clear();
    p->logUpdates = true;

    Frames(1);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:Start", "p:Update", "p:LateUpdate"}));
    gEvents.clear();
    p->logUpdates = false;

    // 0.02 s physics steps on 1/60 s frames: 5 steps every 6 frames.
    int before = p->fixedUpdates;
    Frames(6);
    // The first frame ends at 0.0167 s, before any step is due. Six more end at 0.1167 s, past the
    // steps at 0.02, 0.04, 0.06, 0.08 and 0.10 s.
    EXPECT_EQ(p->fixedUpdates - before, 5);
    // One update in the first frame plus six here.
    EXPECT_EQ(p->updates, 7);

    o->SetActive(false);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:OnDisable"}));
    Frames(3);
    EXPECT_EQ(p->updates, 7);  // inactive: no updates
    o->SetActive(true);
    p->SetEnabled(false);
    p->SetEnabled(true);
    // Switching the object and switching the component give the same pair of hooks. The list still
    // holds the OnDisable from the deactivation above, and neither Awake nor Start runs again.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:OnDisable", "p:OnEnable", "p:OnDisable", "p:OnEnable"}));
    gEvents.clear();

    Destroy(o);
    EXPECT_TRUE(gEvents.empty());  // deferred to the end of the frame
    Frames(1);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:OnDisable", "p:OnDestroy"}));
    EXPECT_EQ(world().roots().size(), 0u);
}

namespace {
// A component of a type that wants no per-frame calls: it still starts.
class Quiet : public Component {
public:
    // Keeps this type out of the per-frame walk. Its Update still logs, so a call made by mistake
    // would show up in the expected lists.
    bool WantsUpdates() const override { return false; }
    void Start() override { gEvents.push_back("quiet:Start"); }
    void Update() override { gEvents.push_back("quiet:Update"); }
};
}  // namespace

// Only the types that want per-frame calls are walked each frame, in the
// order they were made, through removals and the compaction that follows;
// Start still reaches every component, whenever it is first enabled.
TEST_F(ObjectModel, UpdatesKeepCreationOrderAndStartReachesEveryComponent) {
    std::vector<Probe*> probes;
    for (const char* tag : {"a", "b", "c"}) {
        GameObject* o = world().CreateGameObject(tag);
        probes.push_back(AddProbe(o, tag));
        probes.back()->logUpdates = true;
        // Placed between b and c, so that the expected "quiet:Start" between theirs shows that
        // starts follow creation order across types.
        if (probes.size() == 2) world().CreateGameObject("q")->AddComponent<Quiet>();
    }
    GameObject* later = world().CreateGameObject("later");
    // Deactivated before the component is added, so its Start stays pending until the object is
    // activated.
    later->SetActive(false);
    later->AddComponent<Quiet>();
    gEvents.clear();
    Frames(1);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a:Start", "b:Start", "quiet:Start", "c:Start", "a:Update", "b:Update",
                                                 "c:Update", "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));

    Destroy(&probes[1]->gameObject());
    Frames(1);  // b goes at the end of this frame, and the lists close up
    // Made after b has been removed, so d must join the update order behind c and not take b's old
    // place.
    Probe* d = AddProbe(world().CreateGameObject("d"), "d");
    d->logUpdates = true;
    later->SetActive(true);
    gEvents.clear();
    Frames(1);  // this frame has a physics step: d starts there, before the frame's own starts
    EXPECT_EQ(gEvents, (std::vector<std::string>{"d:Start", "quiet:Start", "a:Update", "c:Update", "d:Update",
                                                 "a:LateUpdate", "c:LateUpdate", "d:LateUpdate"}));
}

namespace {
// In its Update, enables or disables the probes it is given, and makes a new one.
class Switcher : public Behaviour {
public:
    std::vector<Probe*> enable, disable;
    bool spawn = false;
    void Update() override {
        for (Probe* p : enable) p->SetEnabled(true);
        for (Probe* p : disable) p->SetEnabled(false);
        if (spawn) {
            Probe* made = gameObject().world().CreateGameObject("spawned")->AddComponent<Probe>();
            made->tag = "new";
            made->logUpdates = true;
        }
        enable.clear();
        disable.clear();
        spawn = false;
    }
};
}  // namespace

// A disabled or inactive component leaves the update loops at the end of its
// frame, so what rests costs nothing, and comes back at its place in creation
// order; one enabled while the loop runs is called as it would have been in
// place (after the entry being called, not before it), and one made then waits.
TEST_F(ObjectModel, DisabledComponentsLeaveTheUpdateLoopsAndComeBackInTheirOrder) {
    std::vector<Probe*> p;
    Switcher* sw = nullptr;
    for (const char* tag : {"a", "b", "c", "d"}) {
        if (std::string(tag) == "c") sw = world().CreateGameObject("switcher")->AddComponent<Switcher>();
        p.push_back(AddProbe(world().CreateGameObject(tag), tag));
        p.back()->logUpdates = true;
    }
    Frames(1);
    const std::size_t all = world().updateListSize();
    EXPECT_EQ(all, 5u);
    for (Probe* q : p) q->SetEnabled(false);
    p[3]->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(world().updateListSize(), 1u) << "only the switcher is left";
    for (int i = 0; i < 100; ++i) world().CreateGameObject("idle")->AddComponent<Probe>()->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(world().updateListSize(), 1u);

    // Back in creation order, whatever order they come back in.
    p[3]->SetEnabled(true);
    p[3]->gameObject().SetActive(true);
    p[1]->SetEnabled(true);
    p[0]->SetEnabled(true);
    gEvents.clear();
    Frames(1);
    const std::vector<std::string> backInOrder{"a:Update",     "b:Update",     "d:Update",
                                               "a:LateUpdate", "b:LateUpdate", "d:LateUpdate"};
    std::vector<std::string> updates;
    for (const auto& e : gEvents)
        if (e.find("Update") != std::string::npos) updates.push_back(e);
    EXPECT_EQ(updates, backInOrder);

    // While the loop runs (the switcher stands between b and c): a re-enabled
    // c after it is called this frame, a before it is not, and a new one waits.
    p[0]->SetEnabled(false);
    Frames(1);
    sw->enable = {p[0], p[2]};
    sw->disable = {p[3]};
    sw->spawn = true;
    gEvents.clear();
    Frames(1);
    updates.clear();
    for (const auto& e : gEvents)
        if (e.find(":Update") != std::string::npos) updates.push_back(e);
    EXPECT_EQ(updates, (std::vector<std::string>{"b:Update", "c:Update"}));
    gEvents.clear();
    Frames(1);
    updates.clear();
    for (const auto& e : gEvents)
        if (e.find(":Update") != std::string::npos) updates.push_back(e);
    EXPECT_EQ(updates, (std::vector<std::string>{"a:Update", "b:Update", "c:Update", "new:Update"}));
    EXPECT_EQ(world().updateListSize(), 5u);
}

TEST_F(ObjectModel, AwakeWaitsForTheFirstActivation) {
    GameObject* parent = world().CreateGameObject("parent");
    parent->SetActive(false);
    GameObject* child = world().CreateGameObject("child", &parent->transform());
    // The probe has not woken yet, so this tag is in place before Awake runs and the log reads
    // "c:Awake", not "p:Awake".
    child->AddComponent<Probe>()->tag = "c";
    EXPECT_TRUE(gEvents.empty());
    parent->SetActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    gEvents.clear();
    // Destroying a never-woken component runs no hook.
    GameObject* sleeper = world().CreateGameObject("sleeper");
    sleeper->SetActive(false);
    sleeper->AddComponent<Probe>();
    DestroyImmediate(sleeper);
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(ObjectModel, DestroyingAParentDestroysItsSubtreeAndEmptiesHandles) {
    GameObject* level = world().CreateGameObject("GameLevel");
    GameObject* cupid = world().CreateGameObject("cupid", &level->transform());
    GameObject* bow = world().CreateGameObject("bow", &cupid->transform());
    AddProbe(cupid, "cupid");
    Probe* bowProbe = AddProbe(bow, "bow");

    Handle<GameObject> hLevel(level), hBow(bow);
    Handle<Probe> hProbe(bowProbe);
    // The base handle is made from another handle, not from a pointer, and must still empty
    // together with the rest.
    Handle<Component> hBase(hProbe);  // a handle converts to a handle of a base
    Frames(1);
    gEvents.clear();
    Destroy(level);
    Destroy(level);  // twice is harmless
    // Destroy only marks the object; handles stay usable until the end of the frame.
    EXPECT_TRUE(hBow);
    Frames(1);
    EXPECT_FALSE(hLevel);
    EXPECT_FALSE(hBow);
    EXPECT_FALSE(hProbe);
    EXPECT_FALSE(hBase);
    EXPECT_TRUE(hProbe.Expired());
    EXPECT_EQ(hProbe.Get(), nullptr);
    // Disable for the whole subtree first, then destroy.
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"cupid:OnDisable", "bow:OnDisable", "cupid:OnDestroy", "bow:OnDestroy"}));
    // Destroying the objects must also take their components out of the world's own count.
    EXPECT_EQ(world().componentCount(), 0u);
}

namespace {
// Destroys another object (and itself) from inside its hooks.
class Destroyer : public Behaviour {
public:
    Handle<GameObject> victim;
    // Runs once, in the first frame. The victim goes at once, while the world is still walking its
    // components. Destroying its own object is deferred, so gameObject() is still valid for the
    // spawn that follows.
    void Update() override {
        DestroyImmediate(victim.Get());
        Destroy(&gameObject());
        GameObject* spawned = gameObject().world().CreateGameObject("spawned");
        spawned->AddComponent<Probe>();
    }
    void OnDestroy() override { DestroyImmediate(&gameObject()); }  // re-entrant: ignored
};
}  // namespace

TEST_F(ObjectModel, HooksMayDestroyAndCreateWhileTheWorldIterates) {
    GameObject* victim = world().CreateGameObject("victim");
    AddProbe(victim, "victim");
    GameObject* d = world().CreateGameObject("destroyer");
    d->AddComponent<Destroyer>()->victim = victim;
    Frames(2);
    EXPECT_EQ(world().Find("victim"), nullptr);
    EXPECT_EQ(world().Find("destroyer"), nullptr);
    ASSERT_NE(world().Find("spawned"), nullptr);
    auto* spawnedProbe = world().Find("spawned")->GetComponent<Probe>();
    // The test does not fix whether an object made during an update is updated in that same frame,
    // so it asks for at least one update after two frames.
    EXPECT_GE(spawnedProbe->updates, 1);
}

TEST_F(ObjectModel, ComponentDestroyAndLookup) {
    GameObject* o = world().CreateGameObject("o");
    GameObject* child = world().CreateGameObject("child", &o->transform());
    auto* p = child->AddComponent<Probe>();
    // Both searches go beyond the object's own components, one down and one up the tree, and the
    // upward one also looks at the object it starts from. Plain GetComponent stays on the object
    // itself, so o has none.
    EXPECT_EQ(o->GetComponentInChildren<Probe>(), p);
    EXPECT_EQ(child->GetComponentInParent<Probe>(), p);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    child->SetActive(false);
    // Inactive objects are skipped unless the caller passes true.
    EXPECT_EQ(o->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(o->GetComponentInChildren<Probe>(true), p);
    child->SetActive(true);
    Frames(1);
    gEvents.clear();
    Destroy(p);
    Frames(1);
    EXPECT_EQ(child->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"p:OnDisable", "p:OnDestroy"}));
    // Destroying a component removes just that component; its object stays in the tree.
    EXPECT_NE(world().Find("o/child"), nullptr);
}

TEST_F(ObjectModel, HandlesToFreedObjectsReadAsGone) {
    // Run under AddressSanitizer in CI: reading through these handles after
    // the objects are freed must touch only the live token, never freed memory.
    std::vector<Handle<GameObject>> objects;
    std::vector<Handle<Probe>> probes;
    for (int i = 0; i < 50; ++i) {
        GameObject* o = world().CreateGameObject("o" + std::to_string(i));
        objects.emplace_back(o);
        probes.emplace_back(o->AddComponent<Probe>());
    }
    // Every second object goes, so freed and live ones lie side by side and a handle that reads
    // its neighbour's state would be noticed.
    for (int i = 0; i < 50; i += 2) DestroyImmediate(objects[static_cast<std::size_t>(i)].Get());
    for (int i = 0; i < 50; ++i) {
        bool gone = i % 2 == 0;
        EXPECT_EQ(!objects[static_cast<std::size_t>(i)], gone);
        EXPECT_EQ(!probes[static_cast<std::size_t>(i)], gone);
        if (!gone) {
            // The survivors must still lead to their own objects, not just read as non-empty.
            EXPECT_EQ(probes[static_cast<std::size_t>(i)]->gameObject().name(), "o" + std::to_string(i));
        }
    }
    // The handles outlive the engine, so both reading them and destroying them at the end of the
    // test must work without a world. Nothing after this line may call world().
    engine.reset();  // the whole world goes: every handle reads empty
    for (auto& h : objects) EXPECT_FALSE(h);
}
