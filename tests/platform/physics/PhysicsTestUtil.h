/*
 * Gives physics tests a scene, ways to fill it, a way to advance it and a record of the contacts
 * that follow. The fixture installs physics into the engine first; the builders then create
 * objects in its world, and Steps runs engine frames until enough physics steps have passed. A
 * probe is a component on the object it watches, so it has to be attached before the steps whose
 * contacts a test wants to count.
 */
#pragma once
// Scene builders and a contact recorder shared by the physics tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace physicstest {

using namespace engine;

/// Writes "<receiver> <kind> <other object>" for every contact hook it gets,
/// and runs the optional handlers afterwards.
class ContactProbe : public Behaviour {
public:
    // Not owned, and may be null for no logging. Several probes can share one log, which then
    // shows the order of contacts across objects; it must outlive them.
    std::vector<std::string>* log = nullptr;
    std::function<void(Collider2D&)> onTrigger;
    std::function<void(Collision2D&)> onEnter;
    std::function<void(Collision2D&)> onExit;
    int triggers = 0, enters = 0, exits = 0;
    // Points at the live collider, so it is only good while that collider exists. lastEnter, by
    // contrast, is assigned from the hook's argument and can be read after the hook returns.
    Collider2D* lastTriggerOther = nullptr;
    Collision2D lastEnter;

    void OnTriggerEnter2D(Collider2D& other) override {
        ++triggers;
        lastTriggerOther = &other;
        if (log) log->push_back(gameObject().name() + " trigger " + other.gameObject().name());
        // Runs last, so a handler already sees the new count and the last collider.
        if (onTrigger) onTrigger(other);
    }
    void OnCollisionEnter2D(Collision2D& c) override {
        ++enters;
        lastEnter = c;
        if (log) log->push_back(gameObject().name() + " enter " + c.gameObject->name());
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit2D(Collision2D& c) override {
        ++exits;
        if (log) log->push_back(gameObject().name() + " exit " + c.gameObject->name());
        if (onExit) onExit(c);
    }
};

class PhysicsTest : public testutil::EngineTest {
protected:
    // A fixture that overrides this has to call it, or scene stays null and Steps fails.
    void SetUp() override { scene = &Physics2D::Install(*engine); }

    World& world() { return engine->GetWorld(); }

    GameObject* Make(const std::string& name, Vec2 pos, Transform* parent = nullptr) {
        GameObject* o = world().CreateGameObject(name, parent);
        o->transform().SetPosition(pos);
        return o;
    }
    /// A body with a box collider on the same object.
    GameObject* BoxBody(const std::string& name, Vec2 pos, Vec2 size, RigidbodyType2D type, bool trigger = false,
                        float gravityScale = 1.0f) {
        GameObject* o = Make(name, pos);
        // The body goes on before the collider, so the box never exists on this object without
        // one.
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetBodyType(type);
        rb->SetGravityScale(gravityScale);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    /// A collider with no body (static on its own).
    GameObject* StaticBox(const std::string& name, Vec2 pos, Vec2 size, bool trigger = false) {
        GameObject* o = Make(name, pos);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    ContactProbe* Probe(GameObject* o, std::vector<std::string>* log = nullptr) {
        auto* p = o->AddComponent<ContactProbe>();
        p->log = log;
        return p;
    }

    /// Runs frames until `n` more physics steps have been taken.
    void Steps(int n) {
        // Counts physics steps rather than frames, since a frame need not take exactly one. A
        // frame that takes several can overshoot the target, and n = 0 runs no frame.
        const auto target = scene->stepCount() + static_cast<std::uint64_t>(n);
        while (scene->stepCount() < target) engine->Frame();
    }

    PhysicsScene2D* scene = nullptr;
};

// Compares each axis on its own, so eps bounds x and y separately and not the distance between the
// points.
inline void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace physicstest
