/*
 * Forwards the scene's calls to the PhysicsWorld it owns, gives game code static access to the
 * current engine's scene, and ties serialised field names to component setters. A static call
 * looks the scene up, passes its arguments on, and falls back to a neutral answer when there is
 * none. The engine drives time through OnFixedStep, while queries and setters may come between
 * steps. The scene object outlives its world: RenewWorld can swap in a new one, so nothing
 * obtained from the old world may be kept across that.
 */
#include "platform/physics/Physics2D.h"

#include <nlohmann/json.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace engine {

// ---- the scene ----------------------------------------------------------------------

PhysicsScene2D::PhysicsScene2D() : mWorld(std::make_unique<detail::PhysicsWorld>()) {}
// Defaulted here because the header only forward-declares PhysicsWorld, and unique_ptr needs the
// complete type to delete it.
PhysicsScene2D::~PhysicsScene2D() = default;

Vec2 PhysicsScene2D::gravity() const { return mWorld->gravity(); }
void PhysicsScene2D::SetGravity(Vec2 gravity) { mWorld->SetGravity(gravity); }

RaycastHit2D PhysicsScene2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    return mWorld->Raycast(origin, direction, distance, layerMask);
}

int PhysicsScene2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results,
                               int layerMask) {
    // The world takes the mask before the results, the reverse of this method's own order.
    return mWorld->RaycastAll(origin, direction, distance, layerMask, results);
}

Collider2D* PhysicsScene2D::OverlapPoint(Vec2 point, int layerMask) { return mWorld->OverlapPoint(point, layerMask); }

void PhysicsScene2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    mWorld->IgnoreLayerCollision(layerA, layerB, ignore);
}
bool PhysicsScene2D::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return mWorld->GetIgnoreLayerCollision(layerA, layerB);
}

void PhysicsScene2D::SyncTransforms() { mWorld->Sync(); }
const void* PhysicsScene2D::box2dWorldForCopy() {
    mWorld->Sync();
    return &mWorld->box2d();
}
bool PhysicsScene2D::autoSyncTransforms() const { return mWorld->autoSyncTransforms(); }
void PhysicsScene2D::SetAutoSyncTransforms(bool on) { mWorld->SetAutoSyncTransforms(on); }

// Unlike the counts below, this does not sync first, so component changes still pending may not
// show in the list.
const std::vector<Rigidbody2D*>& PhysicsScene2D::bodies() const { return mWorld->bodies(); }

// The three counts sync first so that they include pending changes. A const method can do this
// because constness stops at the unique_ptr and does not reach the world behind it.
int PhysicsScene2D::bodyCount() const {
    mWorld->Sync();
    return mWorld->bodyCount();
}
int PhysicsScene2D::shapeCount() const {
    mWorld->Sync();
    return mWorld->shapeCount();
}
int PhysicsScene2D::jointCount() const {
    mWorld->Sync();
    return mWorld->jointCount();
}
// Keeps rising across renewals: if a world is replaced after 500 steps and its successor has taken
// 20, this returns 520.
std::uint64_t PhysicsScene2D::stepCount() const { return mStepsBefore + mWorld->stepCount(); }

bool PhysicsScene2D::RenewWorld() {
    // A locked world is refused even when it is empty, so callers must check the result and not
    // assume the swap took place.
    if (!mWorld->empty() || mWorld->locked()) return false;
    auto fresh = std::make_unique<detail::PhysicsWorld>();
    // Settings and step count have to be read before the move below, which destroys the old world;
    // afterwards mWorld would refer to the fresh one.
    fresh->TakeSettings(*mWorld);
    mStepsBefore += mWorld->stepCount();
    mWorld = std::move(fresh);
    return true;
}

// The step length is a constant, not measured time, so the simulation advances by the same amount
// on each call.
void PhysicsScene2D::OnFixedStep() { mWorld->Step(static_cast<float>(TimeState::kFixedDeltaTime)); }

// ---- the facade ---------------------------------------------------------------------

PhysicsScene2D& Physics2D::Install(Engine& engine) {
    if (PhysicsScene2D* scene = engine.GetModule<PhysicsScene2D>()) return *scene;
    return engine.Install(std::make_unique<PhysicsScene2D>());
}

// Looked up on every call and not cached, so the facade follows whichever engine is current. Null
// covers both no engine and an engine without this module.
PhysicsScene2D* Physics2D::Scene() {
    Engine* e = Engine::Current();
    return e ? e->GetModule<PhysicsScene2D>() : nullptr;
}

Vec2 Physics2D::gravity() {
    PhysicsScene2D* s = Scene();
    // Without a scene this reads the default gravity. SetGravity is then dropped, so a value set
    // before the scene exists is not remembered.
    return s ? s->gravity() : Vec2{0.0f, -9.81f};
}

void Physics2D::SetGravity(Vec2 gravity) {
    if (PhysicsScene2D* s = Scene()) s->SetGravity(gravity);
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    PhysicsScene2D* s = Scene();
    return s ? s->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}

int Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results,
                          int layerMask) {
    PhysicsScene2D* s = Scene();
    if (!s) {
        // A reused buffer may still hold hits from an earlier call; clearing it keeps its contents
        // in line with the returned 0.
        results.clear();
        return 0;
    }
    return s->RaycastAll(origin, direction, distance, results, layerMask);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    std::vector<RaycastHit2D> hits;
    // Passing the vector as fourth argument selects the buffer-filling overload, so this does not
    // call itself.
    RaycastAll(origin, direction, distance, hits, layerMask);
    return hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    PhysicsScene2D* s = Scene();
    return s ? s->OverlapPoint(point, layerMask) : nullptr;
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsScene2D* s = Scene()) s->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsScene2D* s = Scene();
    // Without a scene the answer is false, meaning the pair is not ignored, which matches the
    // default layer table.
    return s && s->GetIgnoreLayerCollision(layerA, layerB);
}

void Physics2D::SyncTransforms() {
    if (PhysicsScene2D* s = Scene()) s->SyncTransforms();
}

bool Physics2D::autoSyncTransforms() {
    PhysicsScene2D* s = Scene();
    // True without a scene, the same as the setting's default.
    return !s || s->autoSyncTransforms();
}

void Physics2D::SetAutoSyncTransforms(bool on) {
    if (PhysicsScene2D* s = Scene()) s->SetAutoSyncTransforms(on);
}

// ---- registration -------------------------------------------------------------------

namespace {

// Adds the fields shared by the four collider types. The setters belong to Collider2D, not to T,
// and each call names its value type explicitly; the template keyword is required because b's type
// depends on T.
template <class T>
void ColliderFields(ComponentTypeBuilder<T>& b) {
    b.template Setter<bool>("isTrigger", &Collider2D::SetIsTrigger)
        .template Setter<Vec2>("offset", &Collider2D::SetOffset)
        .template Setter<float>("friction", &Collider2D::SetFriction)
        .template Setter<float>("bounciness", &Collider2D::SetBounciness);
}

}  // namespace

// The strings are the names serialised data uses, so renaming one cuts existing data off from its
// setter, even though the C++ side still compiles.
void RegisterPhysicsComponents(ComponentRegistry& r) {
    r.Register<Rigidbody2D>("Rigidbody2D")
        .Setter("bodyType", &Rigidbody2D::SetBodyType)
        .Setter("mass", &Rigidbody2D::SetMass)
        .Setter("gravityScale", &Rigidbody2D::SetGravityScale)
        .Setter("isBullet", &Rigidbody2D::SetBullet)
        .Setter("velocity", &Rigidbody2D::SetVelocity)
        .Setter("angularVelocity", &Rigidbody2D::SetAngularVelocity)
        .Setter("simulated", &Rigidbody2D::SetSimulated)
        .Setter("freezeRotation", &Rigidbody2D::SetFreezeRotation)
        .Setter("drag", &Rigidbody2D::SetDrag)
        .Setter("angularDrag", &Rigidbody2D::SetAngularDrag);

    // The builder is held in a variable because ColliderFields takes a non-const reference, which
    // cannot bind to the temporary that Register returns. The type's own field is then added to
    // the same builder.
    auto box = r.Register<BoxCollider2D>("BoxCollider2D");
    ColliderFields(box);
    box.Setter("size", &BoxCollider2D::SetSize);

    auto circle = r.Register<CircleCollider2D>("CircleCollider2D");
    ColliderFields(circle);
    circle.Setter("radius", &CircleCollider2D::SetRadius);

    auto polygon = r.Register<PolygonCollider2D>("PolygonCollider2D");
    ColliderFields(polygon);
    polygon.Setter("points", &PolygonCollider2D::SetPoints);

    auto edge = r.Register<EdgeCollider2D>("EdgeCollider2D");
    ColliderFields(edge);
    edge.Setter("points", &EdgeCollider2D::SetPoints);

    // connectedBody is read straight into the private handle, without SetConnectedBody; the friend
    // declaration in HingeJoint2D allows this. The other fields go through their setters.
    r.Register<HingeJoint2D>("HingeJoint2D")
        // A reference path to an object carrying a Rigidbody2D (resolved once the template is built).
        .Custom("connectedBody", [](HingeJoint2D& j, const nlohmann::json& v,
                                    FieldContext& ctx) { return detail::ReadAny(v, j.mConnectedBody, ctx); })
        .Setter("anchor", &HingeJoint2D::SetAnchor)
        .Setter("connectedAnchor", &HingeJoint2D::SetConnectedAnchor)
        .Setter("autoConfigureConnectedAnchor", &HingeJoint2D::SetAutoConfigureConnectedAnchor)
        .Setter("useLimits", &HingeJoint2D::SetUseLimits)
        .Setter("lowerAngle", &HingeJoint2D::SetLowerAngle)
        .Setter("upperAngle", &HingeJoint2D::SetUpperAngle)
        .Setter("enableCollision", &HingeJoint2D::SetEnableCollision);
}

}  // namespace engine
