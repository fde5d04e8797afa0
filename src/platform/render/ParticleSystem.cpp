/*
 * Emits, moves and draws particles held in a pool whose first mCount entries are alive. Update
 * calls Simulate, which ages and moves the living, then emits for the part of the cycle just
 * passed, through Emit and EmitOne; Draw turns the living into six vertices each and sends them in
 * one call. Play and Simulate share the cycle time and the fraction of a particle still owed.
 * EnsurePool runs before emitting or simulating, so a changed maxParticles takes effect there. The
 * JSON readers near the end fill the ranges and bursts from templates.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;  // world units per second², downward

float Pick(const ParticleRange& r) { return Random::Range(r.min, r.max); }

// Rasterise sizes for particle pictures go in steps of 16 pixels, so a system
// whose particles grow or shrink uses one or two cached pictures, not dozens.
int PictureSize(float px) {
    int v = ClampToInt(std::ceil(std::fabs(px)), 0, 4096);
    // Rounds up to the next multiple of 16, then keeps the result within 16..512: 33.2 pixels
    // become 34, then 48; 0 gives 16 and 600 gives 512.
    v = (v + 15) / 16 * 16;
    return std::clamp(v, 16, 512);
}

// Counter-clockwise with y up: (0, 1) turned by 90 degrees is (-1, 0).
Vec2 Rotate(Vec2 v, float degrees) {
    const float a = degrees * kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

void ParticleSystem::EnsurePool() {
    const std::size_t want = static_cast<std::size_t>(std::clamp(maxParticles, 0, kMaxParticles));
    if (mParticles.size() == want) return;
    mParticles.resize(want);
    mVertices.resize(want * 6);
    // A smaller pool drops the particles at its end, so mCount stays within the vector.
    mCount = std::min(mCount, static_cast<int>(want));
}

void ParticleSystem::Awake() { EnsurePool(); }

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (playOnAwake) {
        // Every activation starts the effect afresh (a heart burst shown again bursts again).
        Clear();
        // Play returns at once while mPlaying is set, which it still is if the object was switched
        // off in mid-cycle.
        mPlaying = false;
        Play();
    }
}

void ParticleSystem::Play() {
    if (mPlaying) return;
    EnsurePool();
    mPlaying = true;
    mCycleTime = 0.0;
    mEmitCarry = 0.0;
    // FireBursts leaves out its lower bound, so a bound far below zero is needed to catch the
    // bursts at time 0.
    FireBursts(-1e30, 0.0);
}

void ParticleSystem::Stop() { mPlaying = false; }

void ParticleSystem::Clear() { mCount = 0; }

void ParticleSystem::Emit(int count) {
    EnsurePool();
    const int room = static_cast<int>(mParticles.size()) - mCount;
    // What does not fit is dropped. A negative count leaves the loop unentered.
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::FireBursts(double fromExclusive, double toInclusive) {
    // Half open, so steps that follow each other share no burst: one at 0.1 fires in (0, 0.1] and
    // not again in (0.1, 0.2].
    for (const ParticleBurst& b : bursts)
        if (b.time > fromExclusive && b.time <= toInclusive) Emit(b.count);
}

void ParticleSystem::EmitOne() {
    // Needs a free slot; Emit has checked the room. The slot may hold a dead particle's values, so
    // every field is written below.
    Particle& p = mParticles[static_cast<std::size_t>(mCount++)];
    p.age = 0.0f;
    // The floor keeps Draw's age / lifetime from dividing by zero.
    p.lifetime = std::max(1e-4f, Pick(startLifetime));
    const float speed = Pick(startSpeed);
    p.size = std::max(0.0f, Pick(startSize));
    p.rotation = Pick(startRotation);
    p.angularVelocity = Pick(angularVelocity);

    // Start point and direction in the node's local frame.
    Vec2 offset{0, 0};
    Vec2 dir{0, 1};
    if (shape == ParticleShape::Circle) {
        const float a = Random::Range(0.0f, 360.0f);
        // The root spreads the particles evenly over the area: a draw of 0.25 gives half the
        // radius, and the inner half holds a quarter of the area.
        const float r = emitFromEdge ? radius : radius * std::sqrt(Random::Range(0.0f, 1.0f));
        dir = Rotate({1, 0}, a);
        offset = dir * r;
    } else {
        const float cone = Clamp(coneAngle, 0.0f, 180.0f);
        dir = Rotate({0, 1}, Random::Range(-cone, cone));
    }
    const Transform& t = gameObject().transform();
    if (worldSpace) {
        p.position = t.TransformPoint(Vec3(offset));
        p.velocity = t.TransformDirection(Vec3(dir)) * speed;
        // A world-space particle takes on the node's angle at birth; for local ones Draw adds the
        // current angle instead.
        p.rotation += t.eulerAngles().z;
    } else {
        p.position = Vec3(offset);
        p.velocity = Vec3(dir) * speed;
    }
}

void ParticleSystem::Simulate(float dt) {
    EnsurePool();
    if (dt <= 0.0f) return;
    const float fall = -kGravity * gravityModifier * dt;
    for (int i = 0; i < mCount;) {
        Particle& p = mParticles[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last living particle fills the gap, and i stays put so that it gets its own step
            // too. The order in the pool is not kept.
            p = mParticles[static_cast<std::size_t>(--mCount)];
            continue;
        }
        p.velocity.y += fall;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    if (!mPlaying) return;

    // A cycle of length zero would never use up the step in the loop below.
    const double length = duration > 1e-4f ? static_cast<double>(duration) : 1e-4;
    double from = mCycleTime;
    double to = mCycleTime + dt;
    // Each round covers the part of the step within one cycle. With a duration of 1, a looping
    // step of 0.3 from 0.9 first covers 0.9 to 1.0, then 0 to 0.2.
    for (;;) {
        const double end = std::min(to, length);
        mEmitCarry += static_cast<double>(std::max(0.0f, rateOverTime)) * (end - from);
        // (a hair of slack so 30 a second for exactly 0.5 s gives 15, not 14.999...)
        const int due = static_cast<int>(std::floor(mEmitCarry + 1e-9));
        // The fraction waits for later steps: at 10 a second, steps of 0.016 add 0.16 each, so the
        // seventh reaches 1.12, emits one and keeps 0.12.
        mEmitCarry -= due;
        Emit(due);
        FireBursts(from, end);
        if (to < length) {
            mCycleTime = to;
            return;
        }
        if (!looping) {
            mCycleTime = length;
            mPlaying = false;
            return;
        }
        // The next cycle starts: its time-0 bursts fire, the rest of the step runs on.
        to -= length;
        from = 0.0;
        FireBursts(-1e30, 0.0);
    }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Draw(RenderModule& module, const Camera& camera) {
    if (mCount <= 0 || startColor.a <= 0.0f) return;
    const Transform& t = gameObject().transform();
    const Vec3 scale = t.lossyScale();
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);

    const Texture* tex = nullptr;
    TextureRef held;
    if (!sprite.empty()) {
        const float unitsPerPixel = camera.WorldUnitsPerPixel();
        const float biggest = startSize.max * std::max(sizeStart, sizeEnd) * std::max(sx, sy);
        // Screen size of the largest particle at its larger end scale: 1 unit at 0.01 units per
        // pixel is 100 pixels, asked for as 112.
        const int px = PictureSize(unitsPerPixel > 0 ? biggest / unitsPerPixel : 64.0f);
        held = mTexture.lock();
        if (!held || px != mTexturePixels || mTexturePath != sprite) {
            held = module.LoadTexture(sprite, px, px);
            // Kept weakly between frames; `held` keeps the picture alive until the triangles are
            // drawn.
            mTexture = held;
            mTexturePath = sprite;
            mTexturePixels = px;
        }
        if (!held) return;
        tex = held.get();
    }

    const Affine local = t.localToWorldMatrix();
    const float nodeAngle = worldSpace ? 0.0f : t.eulerAngles().z;
    int n = 0;
    for (int i = 0; i < mCount; ++i) {
        const Particle& p = mParticles[static_cast<std::size_t>(i)];
        const float life = Clamp01(p.age / p.lifetime);
        float alpha = startColor.a;
        // With fadeIn 0.2, a particle at life 0.1 has half its alpha. Both fades multiply when
        // they overlap.
        if (fadeIn > 0.0f && life < fadeIn) alpha *= life / fadeIn;
        if (fadeOut > 0.0f && life > 1.0f - fadeOut) alpha *= (1.0f - life) / fadeOut;
        const float size = p.size * Lerp(sizeStart, sizeEnd, life);
        // Skipped particles do not advance n, so the vertices stay packed from the front.
        if (alpha <= 0.0f || size <= 0.0f) continue;
        const Vec3 centre = worldSpace ? p.position : local.TransformPoint(p.position);
        const float hx = size * sx * 0.5f, hy = size * sy * 0.5f;
        const float angle = p.rotation + nodeAngle;
        // Corners: top-left, top-right, bottom-right, bottom-left of the picture.
        const Vec2 offsets[4] = {Rotate({-hx, hy}, angle), Rotate({hx, hy}, angle), Rotate({hx, -hy}, angle),
                                 Rotate({-hx, -hy}, angle)};
        Vec2 c[4];
        for (int k = 0; k < 4; ++k) c[k] = ToScreenTopLeft(camera, centre + Vec3(offsets[k]));
        const Color col{startColor.r, startColor.g, startColor.b, alpha};
        DrawVertex* v = &mVertices[static_cast<std::size_t>(n) * 6];
        v[0] = {c[0], {0, 0}, col};
        v[1] = {c[1], {1, 0}, col};
        v[2] = {c[2], {1, 1}, col};
        v[3] = {c[0], {0, 0}, col};
        v[4] = {c[2], {1, 1}, col};
        v[5] = {c[3], {0, 1}, col};
        ++n;
    }
    if (n > 0) module.DrawTriangles(tex, mVertices.data(), n * 6);
}

// ---- registration -------------------------------------------------------------------

namespace {

// Gives an empty text on success, otherwise the error; `out` changes on success alone.
std::string ReadRange(ParticleRange& out, const nlohmann::json& j) {
    if (j.is_number()) {
        float v = 0;
        if (std::string err = detail::ReadValue(j, v); !err.empty()) return err;
        out = ParticleRange(v);
        return {};
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        float lo = 0, hi = 0;
        if (std::string err = detail::ReadValue(j[0], lo); !err.empty()) return err;
        if (std::string err = detail::ReadValue(j[1], hi); !err.empty()) return err;
        out = ParticleRange(lo, hi);
        // Ends given in the wrong order are accepted: [3, 1] reads as 1 to 3.
        if (out.max < out.min) std::swap(out.min, out.max);
        return {};
    }
    return "expected a number or [min, max]";
}

template <ParticleRange ParticleSystem::*Member>
std::string RangeField(ParticleSystem& ps, const nlohmann::json& j, FieldContext&) {
    return ReadRange(ps.*Member, j);
}

std::string ReadBursts(ParticleSystem& ps, const nlohmann::json& j, FieldContext&) {
    if (!j.is_array()) return "expected a list of bursts";
    // Collected apart, so a bad entry leaves the system's bursts as they were.
    std::vector<ParticleBurst> list;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& b = j[i];
        ParticleBurst burst;
        const nlohmann::json* time = nullptr;
        const nlohmann::json* count = nullptr;
        if (b.is_object() && b.contains("time") && b.contains("count")) {
            time = &b["time"];
            count = &b["count"];
        } else if (b.is_array() && b.size() == 2) {
            time = &b[0];
            count = &b[1];
        }
        // A missing part counts as an invalid one and ends in the same message.
        std::optional<float> t = time ? CheckedFloat(*time, 0.0f, 3600.0f) : std::nullopt;
        std::optional<long long> n = count ? CheckedInt(*count, 0, ParticleSystem::kMaxParticles) : std::nullopt;
        if (!t || !n)
            return "burst " + std::to_string(i) + ": expected {\"time\": seconds (0 to 3600), \"count\": 0 to " +
                   std::to_string(ParticleSystem::kMaxParticles) + "}";
        burst.time = *t;
        burst.count = static_cast<int>(*n);
        list.push_back(burst);
    }
    ps.bursts = std::move(list);
    return {};
}

}  // namespace

void RegisterParticleSystem(ComponentRegistry& registry) {
    // "rate" and "rateOverTime" write the same field.
    registry.Register<ParticleSystem>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("maxParticles", &ParticleSystem::maxParticles, 0, ParticleSystem::kMaxParticles)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("rate", &ParticleSystem::rateOverTime)
        .Custom("bursts", ReadBursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("radius", &ParticleSystem::radius)
        .Field("emitFromEdge", &ParticleSystem::emitFromEdge)
        .Custom("startLifetime", RangeField<&ParticleSystem::startLifetime>)
        .Custom("startSpeed", RangeField<&ParticleSystem::startSpeed>)
        .Custom("startSize", RangeField<&ParticleSystem::startSize>)
        .Custom("startRotation", RangeField<&ParticleSystem::startRotation>)
        .Custom("angularVelocity", RangeField<&ParticleSystem::angularVelocity>)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("sizeStart", &ParticleSystem::sizeStart)
        .Field("sizeEnd", &ParticleSystem::sizeEnd)
        .Field("fadeIn", &ParticleSystem::fadeIn)
        .Field("fadeOut", &ParticleSystem::fadeOut)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("worldSpace", &ParticleSystem::worldSpace)
        .Field("sortingOrder", &ParticleSystem::sortingOrder);
}

}  // namespace engine
