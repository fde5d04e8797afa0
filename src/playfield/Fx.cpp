#include "playfield/Fx.h"

#include <algorithm>
#include <cmath>

#include "audio/MusicManager.h"
#include "camera/ScreenShake.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/sdk/Sdk.h"
#include "playfield/Animal.h"

using namespace engine;

namespace Fx {

namespace {
void RestartParticles(Transform& t) {
    for (const auto& c : t.gameObject().components())
        if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) {
            ps->Clear();
            ps->Stop();
            if (ps->playOnAwake) ps->Play();
        }
    for (int i = 0; i < t.childCount(); ++i) RestartParticles(*t.GetChild(i));
}
}  // namespace

GameObject* Spawn(const char* prefab, Vec3 at) {
    Engine* e = Engine::Current();
    GameObject* level = e ? e->GetWorld().Find(SceneNames::GameLevel) : nullptr;
    if (!level) return nullptr;
    GameObject* fx = Instantiate(prefab, &level->transform());
    if (!fx) return nullptr;
    fx->transform().SetPosition(at);
    // The bursts went off where the template was made: start them again here.
    RestartParticles(fx->transform());
    return fx;
}

void Shake(float strength, float seconds) {
    Camera* cam = Camera::main();
    if (!cam) return;
    GameObject& o = cam->gameObject();
    auto* shake = o.GetComponent<ScreenShake>();
    if (!shake) shake = o.AddComponent<ScreenShake>();
    shake->Kick(strength, seconds);
}

Vec3 ContactPoint(const Collision2D& collision, Vec3 body, float below) {
    const Vec3 fallback{body.x, body.y - below, body.z};
    if (collision.contactCount <= 0) return fallback;
    const Vec2 p = collision.GetContact(0).point;
    // A manifold point far from the body is not where it touched down.
    if ((p - Vec2{body.x, body.y}).Magnitude() > 1.5f) return fallback;
    return {p.x, p.y, body.z};
}

void Buzz(HapticPattern pattern) {
    if (LocalData::Instance().Virabe() == 0) Sdk::Haptics().Play(pattern);
}

}  // namespace Fx

void FxLifetime::Update() {
    mAge += Time::deltaTime();
    if (mAge >= life) Destroy(&gameObject());
}

namespace {
// Two heavy bodies meeting both hear the contact: one landing sound for the pair.
float gLastLanding = -1.0f;
}  // namespace

void Landing::OnCollisionEnter2D(Collision2D& collision) {
    GameObject* other = collision.gameObject;
    // Arrows, animals and the rope a body hangs from (its segments whip about
    // when cut) are not ground to land on.
    if (!other || other->layer() == LayerMask::NameToLayer("Arrow") ||
        other->layer() == LayerMask::NameToLayer("Rope") || other->GetComponent<Animal>())
        return;
    // Only a falling body lands: a resting stone that something bumps into does not.
    const Rigidbody2D* own = GetComponent<Rigidbody2D>();
    if (!own || own->bodyType() != RigidbodyType2D::Dynamic) return;
    // How hard it came down: the relative speed along the contact's normal.
    const Vec2 n = collision.normal;
    const float along = n.SqrMagnitude() > 0.0f ? std::fabs(Vec2::Dot(collision.relativeVelocity, n))
                                                : collision.relativeVelocity.Magnitude();
    if (along < minSpeed) return;
    const float now = Time::time();
    if (mLast >= 0.0f && now - mLast < cooldown) return;
    if (gLastLanding >= 0.0f && now >= gLastLanding && now - gLastLanding < 0.1f) return;
    mLast = gLastLanding = now;
    ++mLandings;
    if (!sound.empty()) MusicManager::Instance().PlaySound(sound);
    Fx::Spawn("Prefab/fx_puff", Fx::ContactPoint(collision, transform().position(), 0.35f));
    Fx::Shake(shake * std::clamp(along / (2.0f * minSpeed), 0.5f, 1.5f));
    Fx::Buzz(HapticPattern::Hit);
}

void MotionTrail::Start() {
    mLast = transform().position();
    mParticles = gameObject().GetComponentInChildren<ParticleSystem>(true);
}

void MotionTrail::Update() {
    const Vec3 p = transform().position();
    const float dt = Time::deltaTime();
    const bool moving = dt > 0.0f && Vec3::Distance(p, mLast) / dt > minSpeed;
    mLast = p;
    ParticleSystem* ps = mParticles.Get();
    if (!ps) return;
    if (moving && !ps->isPlaying())
        ps->Play();
    else if (!moving && ps->isPlaying())
        ps->Stop();
}

void RegisterFxComponents(ComponentRegistry& registry) {
    registry.Register<FxLifetime>("FxLifetime").Field("life", &FxLifetime::life);
    registry.Register<Landing>("Landing")
        .Field("sound", &Landing::sound)
        .Field("minSpeed", &Landing::minSpeed)
        .Field("cooldown", &Landing::cooldown)
        .Field("shake", &Landing::shake);
    registry.Register<MotionTrail>("MotionTrail").Field("minSpeed", &MotionTrail::minSpeed);
}
