#include "playfield/Rope.h"

#include <cmath>

#include "data/Constants.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {
Rigidbody2D* BodyOf(const Handle<GameObject>& o) { return o ? o->GetComponent<Rigidbody2D>() : nullptr; }

// The animation player of an object, found by its registered name so props need no animation header.
Component* AnimatorOf(GameObject* o) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (c->typeName() == "Animator") return c.get();
    return nullptr;
}
}  // namespace

// ---- Rope ----------------------------------------------------------------------------

void Rope::Start() {
    if (StartPos) transform().SetPosition(StartPos->transform().position());
    if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->SetEnabled(false);
    ClearAll();
    CreateRope();
}

void Rope::ClearAll() {
    for (int i = transform().childCount() - 1; i >= 0; --i) DestroyImmediate(&transform().GetChild(i)->gameObject());
    ropes.clear();
}

void Rope::CreateRope() {
    if (!StartPos || !EndPos) return;
    const Vec3 a = StartPos->transform().position(), b = EndPos->transform().position();
    const float dist = Vec3::Distance(a, b);
    const Vec3 n = (b - a).Normalized();
    const int count = static_cast<int>(std::ceil(dist / Rate));
    const Vec3 origin = transform().position();
    for (int i = 0; i < count; ++i) {
        GameObject* seg = Instantiate(LoadResUrl::Rope, &transform());
        if (!seg) return;  // the segment template is missing (logged)
        seg->transform().SetPosition(n * (static_cast<float>(i) * Rate) + origin);
        seg->transform().SetUp(n);
        ropes.emplace_back(seg);
        if (auto* c = seg->GetComponent<Collider2D>()) c->SetIsTrigger(IsTrigger);
    }
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        auto* joint = ropes[i]->GetComponent<HingeJoint2D>();
        if (!joint) continue;
        if (i == 0) {
            joint->SetConnectedBody(BodyOf(StartPos));
            joint->SetUseLimits(false);
        } else {
            joint->SetAnchor({0, -0.15f});
            joint->SetConnectedBody(BodyOf(ropes[i - 1]));
        }
    }
    auto* end = EndPos->GetComponent<HingeJoint2D>();
    if (!end) end = EndPos->AddComponent<HingeJoint2D>();
    if (!ropes.empty()) end->SetConnectedBody(BodyOf(ropes.back()));
    if (IsKinematic)
        if (auto* body = BodyOf(EndPos)) body->SetBodyType(RigidbodyType2D::Kinematic);
}

void Rope::OncollisionRope(Transform& rope) {
    if (IsKinematic)
        if (auto* body = BodyOf(EndPos)) body->SetBodyType(RigidbodyType2D::Dynamic);
    for (auto& seg : ropes)
        if (auto* body = BodyOf(seg)) body->SetMass(0.1f);
    if (auto* joint = rope.gameObject().GetComponent<HingeJoint2D>()) joint->SetEnabled(false);
    if (Transform* first = transform().GetChild(0))
        if (auto* joint = first->gameObject().GetComponent<HingeJoint2D>()) joint->SetUseLimits(false);
    if (EndPos) {
        if (auto* joint = EndPos->GetComponent<HingeJoint2D>()) {
            joint->SetUseLimits(false);
            if (IsFall) joint->SetEnabled(false);
        }
    }
}

// ---- Seesaw ----------------------------------------------------------------------------

void Seesaw::Start() { mRig = GetComponent<Rigidbody2D>(); }

void Seesaw::OnCollisionEnter2D(Collision2D& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != LayerMask::NameToLayer("Stone") || mIsTrigger) return;
    if (Component* anim = AnimatorOf(target.Get())) anim->SetEnabled(false);
    mIsTrigger = true;
    StartCoroutine(SetVelocity());
}

Routine Seesaw::SetVelocity() {
    co_await WaitForSeconds{0.1f};
    if (auto* body = BodyOf(target)) body->SetVelocity({direction.x, direction.y});
    co_await WaitForSeconds{1.0f};
    if (Component* anim = AnimatorOf(target.Get())) anim->SetEnabled(true);
}

// ---- MTrigger, SetMatOffset, Jiedian ----------------------------------------------------------

void MTrigger::OnTriggerEnter2D(Collider2D& other) {
    if (other.gameObject().layer() != LayerMask::NameToLayer("Arrow")) return;
    for (auto& t : Triggers)
        if (auto* body = BodyOf(t)) body->SetBodyType(RigidbodyType2D::Dynamic);
}

void SetMatOffset::Start() {
    if (auto* mesh = GetComponent<MeshRenderer>()) mat = &mesh->material();
}

void SetMatOffset::Update() {
    if (!mat) return;
    const float step = Time::deltaTime() * time;
    mat->SetTextureOffset("_MainTex", mat->GetTextureOffset("_MainTex") + Vec2{step, step});
}

void Jiedian::OnTriggerEnter2D(Collider2D& other) {
    // Knots only tell arrows apart; they do nothing with them.
    [[maybe_unused]] bool arrow = other.gameObject().layer() == LayerMask::NameToLayer("Arrow");
}

void RegisterPropComponents() {
    auto& reg = ComponentRegistry::Global();
    reg.Register<Rope>("Rope")
        .Field("StartPos", &Rope::StartPos)
        .Field("EndPos", &Rope::EndPos)
        .Field("IsTrigger", &Rope::IsTrigger)
        .Field("IsFall", &Rope::IsFall)
        .Field("IsKinematic", &Rope::IsKinematic)
        .Field("Rate", &Rope::Rate);
    reg.Register<Seesaw>("Seesaw").Field("target", &Seesaw::target).Field("direction", &Seesaw::direction);
    reg.Register<MTrigger>("MTrigger").Field("Triggers", &MTrigger::Triggers);
    reg.Register<SetMatOffset>("SetMatOffset").Field("time", &SetMatOffset::time);
    reg.Register<Jiedian>("Jiedian");
}
