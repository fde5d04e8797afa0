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

GameObject* Spawn(const char* prefab, Vec3 at) {
    Engine* e = Engine::Current();
    GameObject* level = e ? e->GetWorld().Find(SceneNames::GameLevel) : nullptr;
    if (!level) return nullptr;
    GameObject* fx = Instantiate(prefab, &level->transform());
    if (fx) fx->transform().SetPosition(at);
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
    if (!other || other->layer() == LayerMask::NameToLayer("Arrow") || other->GetComponent<Animal>()) return;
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
    const Vec2 at = collision.contactCount > 0 ? collision.GetContact(0).point
                                               : Vec2{transform().position().x, transform().position().y};
    Fx::Spawn("Prefab/fx_puff", {at.x, at.y, 0});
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

void RegisterFxComponents() {
    auto& registry = ComponentRegistry::Global();
    if (registry.Has("FxLifetime")) return;
    registry.Register<FxLifetime>("FxLifetime").Field("life", &FxLifetime::life);
    registry.Register<Landing>("Landing")
        .Field("sound", &Landing::sound)
        .Field("minSpeed", &Landing::minSpeed)
        .Field("cooldown", &Landing::cooldown)
        .Field("shake", &Landing::shake);
    registry.Register<MotionTrail>("MotionTrail").Field("minSpeed", &MotionTrail::minSpeed);
}
