/*
 * Animates the bow's string, nocked arrow and recoil from the aiming events. The handlers only set
 * state: a target pull while drawing, or a release velocity and timers after a shot. Update
 * advances that state each frame, and Place then lays out the child sprites from mPull and
 * mArrowAlpha. mDrawing decides whether the string eases towards its target or springs back to
 * rest.
 */
#include "playfield/BowPose.h"

#include <algorithm>
#include <cmath>

#include "flow/EventManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Cupid.h"

using namespace engine;

namespace {
// The string's ends on the bow sprite, in the bow's local units (the sprite
// is 0.487 x 0.836 around the node).
constexpr float kStringX = -0.16f;
constexpr float kStringHalf = 0.365f;
constexpr float kStringThickness = 0.035f;
// The flying arrow's sprite: 0.9 long, its node 30% from the nock.
constexpr Vec2 kArrowSize{0.9f, 0.17f};
// Follows from the arrow's pivot and length: 0.3 * 0.9 = 0.27. Change it together with kArrowSize
// and the pivot given in Start.
constexpr float kArrowNockToNode = 0.27f;
constexpr float kPi = 3.14159265f;
}  // namespace

// Reuses a child that already has this name, so a second call restyles the part instead of
// stacking a duplicate. Without an engine it returns null, which Place tolerates.
SpriteRenderer* BowPose::MakePart(const char* name, const char* sprite, Vec2 size, Vec2 pivot, int order) {
    Transform* existing = transform().Find(name);
    GameObject* o = existing ? &existing->gameObject() : nullptr;
    if (!o) {
        Engine* e = Engine::Current();
        if (!e) return nullptr;
        o = e->GetWorld().CreateGameObject(name, &transform());
    }
    auto* r = o->GetComponent<SpriteRenderer>();
    if (!r) r = o->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->size = size;
    r->pivot = pivot;
    r->sortingOrder = order;
    return r;
}

void BowPose::Start() {
    // Update writes mRest plus the recoil every frame, so a local position given to the bow later
    // is overwritten unless mRest changes too.
    mRest = transform().localPosition();
    int order = 31;
    if (auto* bow = GetComponent<SpriteRenderer>()) order = bow->sortingOrder;
    mTop = MakePart("StringTop", "Sprites/props/bow_string.svg", {0.1f, kStringThickness}, {0.5f, 0.5f}, order + 1);
    mBottom =
        MakePart("StringBottom", "Sprites/props/bow_string.svg", {0.1f, kStringThickness}, {0.5f, 0.5f}, order + 1);
    mArrow = MakePart("Nocked", "Sprites/props/arrow.svg", kArrowSize, {0.3f, 0.5f}, order + 2);
    Place();
}

void BowPose::OnEnable() { Listen(true); }
void BowPose::OnDisable() { Listen(false); }
void BowPose::OnDestroy() { Listen(false); }

void BowPose::Listen(bool on) {
    // OnDisable and OnDestroy both ask to stop listening; this check makes the second request do
    // nothing and prevents double subscriptions.
    if (on == mListening) return;
    mListening = on;
    EventManager& bus = EventManager::Instace();
    if (on) {
        bus.AddEvent(EventKey::UpdateArcherAngle, CallBack::Bind<&BowPose::OnAim>(this));
        bus.AddEvent(EventKey::DrawPos, CallBack::Bind<&BowPose::OnDraw>(this));
        bus.AddEvent(EventKey::ShootArrow, CallBack::Bind<&BowPose::OnShoot>(this));
    } else {
        bus.RemoveEvent(EventKey::UpdateArcherAngle, CallBack::Bind<&BowPose::OnAim>(this));
        bus.RemoveEvent(EventKey::DrawPos, CallBack::Bind<&BowPose::OnDraw>(this));
        bus.RemoveEvent(EventKey::ShootArrow, CallBack::Bind<&BowPose::OnShoot>(this));
    }
}

void BowPose::OnAim(const EventParam& param) {
    if (std::isnan(param.GetFloat(0))) return;
    mDrawing = true;
}

// The fallback of 550 also keeps the division away from a zero maxDis. With maxDis 600, a drag of
// 300 gives p = 0.5 and a target of 0.24 * (1 - 0.25) = 0.18, three quarters of the full pull.
void BowPose::OnDraw(const EventParam& param) {
    const Cupid* cupid = GetComponent<Cupid>();
    const float maxDis = cupid && cupid->maxDis > 0.0f ? cupid->maxDis : 550.0f;
    const float p = std::clamp(param.GetFloat(0) / maxDis, 0.0f, 1.0f);
    mDrawing = true;
    // Easy to pull at first, stiffer near full draw.
    mTarget = maxPull * (1.0f - (1.0f - p) * (1.0f - p));
}

void BowPose::OnShoot(const EventParam& param) {
    const Cupid* cupid = GetComponent<Cupid>();
    // The same threshold as in Cupid::ShootArrow, so the arrow leaves the string only for a drag
    // long enough to launch one.
    const bool fired = !cupid || param.GetFloat(1) >= cupid->minDis;
    mDrawing = false;
    mTarget = 0.0f;
    if (!fired) {
        mVelocity = 0.0f;  // let down gently; the arrow stays on the string
        return;
    }
    // The string flies forward past its rest and rings out.
    mVelocity = -mPull * 40.0f - 2.0f;
    mNocked = false;
    mArrowAlpha = 0.0f;
    mReloadLeft = reloadTime;
    mRecoilLeft = recoilTime;
}

void BowPose::Update() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    if (mDrawing) {
        // At 60 frames per second this closes 0.3 of the remaining gap each frame. The cap at 1
        // stops a long frame from overshooting the target.
        mPull += (mTarget - mPull) * std::min(1.0f, dt * 18.0f);
        mVelocity = 0.0f;
    } else if (mVelocity != 0.0f || std::fabs(mPull) > 1e-4f) {
        // A stiff, damped spring back to rest: a snap and a short quiver.
        const float stiffness = 900.0f, damping = 24.0f;
        // Velocity is updated first and the pull then uses the new value, which keeps the spring
        // steadier than the reverse order. With these constants the damping is 0.4 of critical, so
        // the string swings past rest before settling.
        mVelocity += (-stiffness * mPull - damping * mVelocity) * dt;
        mPull += mVelocity * dt;
        if (std::fabs(mPull) < 1e-4f && std::fabs(mVelocity) < 0.01f) mPull = mVelocity = 0.0f;
    }
    // The arrow stays hidden until the reload runs out, then fades in over 0.12 seconds from the
    // next frame.
    if (mReloadLeft > 0.0f) {
        mReloadLeft -= dt;
        if (mReloadLeft <= 0.0f) mNocked = true;
    } else if (mNocked && mArrowAlpha < 1.0f) {
        mArrowAlpha = std::min(1.0f, mArrowAlpha + dt / 0.12f);
    }
    Vec3 offset;
    if (mRecoilLeft > 0.0f) {
        mRecoilLeft = std::max(0.0f, mRecoilLeft - dt);
        const float t = 1.0f - mRecoilLeft / recoilTime;  // 0 → 1
        // The sine reaches full kick in the first quarter of the recoil while the squared factor
        // pulls it back. At t = 0.25 the kick is 0.1 * 0.5625, about 0.056 units; at t = 1 it is
        // zero, so the bow ends on mRest.
        const float kick = recoil * std::sin(std::min(1.0f, t * 4.0f) * kPi * 0.5f) * (1.0f - t) * (1.0f - t);
        // Back along the bow's own aim, in the parent's frame.
        const float a = transform().localEulerAngles().z * kPi / 180.0f;
        offset = {-std::cos(a) * kick, -std::sin(a) * kick, 0.0f};
    }
    transform().SetLocalPosition(mRest + offset);
    Place();
}

void BowPose::Place() {
    // The nock point: the string's middle, pulled back along -x (pull < 0 is
    // the string ringing forward past its rest).
    const Vec2 nock{kStringX - mPull, 0.0f};
    // Stretches one half from its fixed end to the nock, centred between them because the pivot is
    // the middle. At rest the upper half spans 0.365 at 90 degrees; at a pull of 0.24 it spans
    // about 0.437 at 57 degrees. The extra half thickness lets the two halves overlap at the nock.
    auto half = [&](SpriteRenderer* r, float endY) {
        if (!r) return;
        const Vec2 end{kStringX, endY};
        const Vec2 d{end.x - nock.x, end.y - nock.y};
        r->size = {std::max(0.01f, d.Magnitude() + kStringThickness * 0.5f), kStringThickness};
        Transform& t = r->transform();
        t.SetLocalPosition({(end.x + nock.x) * 0.5f, (end.y + nock.y) * 0.5f, 0.0f});
        t.SetLocalEulerAngles({0.0f, 0.0f, std::atan2(d.y, d.x) * 180.0f / kPi});
    };
    half(mTop.Get(), kStringHalf);
    half(mBottom.Get(), -kStringHalf);
    if (SpriteRenderer* arrow = mArrow.Get()) {
        arrow->transform().SetLocalPosition({nock.x + kArrowNockToNode, 0.0f, 0.0f});
        arrow->color.a = mNocked ? mArrowAlpha : 0.0f;
    }
}
