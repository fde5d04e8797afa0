#pragma once
// Particles: small sprites emitted from a node, moving on their own and fading
// out (heart bursts and streams over the animals, walking dust, the
// celebration on the success window).
//
// A ParticleSystem emits in bursts at set times of its cycle and continuously
// at a rate per second; every particle gets a random lifetime, speed, size,
// rotation and spin from the ranges below (drawn from the engine's random
// source, so fixed-clock runs repeat), moves under an optional share of
// gravity, scales and fades over its life, and is drawn as a rotated quad of
// the sprite tinted by the colour.
//
// The system simulates in Update with the frame time and draws with the
// cameras; while its object is inactive (or the component disabled) it
// neither simulates nor draws. The particle pool is allocated once for
// `maxParticles`, so a running system allocates nothing per frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"

namespace engine {
class ComponentRegistry;

/// A random value between `min` and `max` (inclusive); equal ends give a constant.
/// In templates a number (a constant) or [min, max].
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

/// A number of particles emitted at once, `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;
};

/// Where particles start and which way they fly.
enum class ParticleShape {
    /// From the node's position, within `coneAngle` degrees of the node's up axis.
    Point = 0,
    /// From a random point inside a circle of `radius` around the node (on its
    /// rim with `emitFromEdge`), flying outward from the centre.
    Circle = 1,
};

class ParticleSystem : public Renderer {
public:
    // ---- the cycle ---------------------------------------------------------------
    /// Starts playing when the object becomes active (again: a fresh start each time).
    bool playOnAwake = true;
    /// Repeats the cycle; otherwise emission stops after `duration` seconds.
    bool looping = true;
    /// Length of one cycle in seconds.
    float duration = 5.0f;
    /// The largest pool a system may have (the heaviest effect uses a few hundred).
    static constexpr int kMaxParticles = 10000;
    /// Most particles alive at once, 0 to kMaxParticles; the pool is sized for it when the system wakes.
    int maxParticles = 100;

    // ---- emission ---------------------------------------------------------------
    /// Particles per second emitted continuously while playing.
    float rateOverTime = 10.0f;
    /// Bursts within each cycle (a burst at time 0 fires when the cycle starts).
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Point;
    /// Point: the largest angle in degrees between a particle's direction and
    /// the node's up axis (0 straight up, 180 every direction).
    float coneAngle = 25.0f;
    /// Circle: radius in the node's local units.
    float radius = 0.5f;
    /// Circle: start on the rim rather than anywhere inside.
    bool emitFromEdge = false;

    // ---- each particle ----------------------------------------------------------
    /// Seconds a particle lives.
    ParticleRange startLifetime{1.0f};
    /// World units per second along its direction.
    ParticleRange startSpeed{2.0f};
    /// Width and height in world units (times the node's world scale).
    ParticleRange startSize{0.3f};
    /// Degrees about z, counter-clockwise.
    ParticleRange startRotation{0.0f};
    /// Degrees per second about z.
    ParticleRange angularVelocity{0.0f};
    /// Tint (alpha included) of every particle.
    Color startColor{1, 1, 1, 1};
    /// Share of gravity (9.81 world units per second² downward) acting on particles.
    float gravityModifier = 0.0f;
    /// Size multipliers at birth and at death, linear in between.
    float sizeStart = 1.0f;
    float sizeEnd = 1.0f;
    /// Shares of the lifetime (0..1) over which a particle fades in at birth and out before death.
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    /// Asset path of the particle picture ("Sprites/heart.svg"); empty draws plain coloured squares.
    std::string sprite;
    /// Particles keep their world position once emitted (the node moving does not
    /// drag them along); false keeps them in the node's local space.
    bool worldSpace = true;

    // ---- control -----------------------------------------------------------------
    /// Starts (or restarts after a stop or the end of a cycle) emitting from the
    /// start of the cycle. Does nothing while already playing.
    void Play();
    /// Stops emitting; the particles alive live out their lives.
    void Stop();
    /// Removes every particle at once (playing or not).
    void Clear();
    /// Emits `count` particles now (up to the pool's room).
    void Emit(int count);
    /// Advances the system by `dt` seconds: ages, moves and removes particles, then emits.
    void Simulate(float dt);

    /// Emitting: between Play and Stop (or the end of a cycle that does not loop).
    bool isPlaying() const { return mPlaying; }
    /// Playing, or particles still alive.
    bool isAlive() const { return mPlaying || mCount > 0; }
    int particleCount() const { return mCount; }
    /// Seconds into the current cycle.
    float time() const { return static_cast<float>(mCycleTime); }

    /// Where live particle `index` (0..particleCount-1) is: world units in world space, else node-local.
    Vec3 ParticlePosition(int index) const { return mParticles[static_cast<std::size_t>(index)].position; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Draw(RenderModule& module, const Camera& camera) override;
    bool WantsUpdates() const override { return true; }

private:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        float rotation = 0.0f;         // degrees
        float angularVelocity = 0.0f;  // degrees per second
    };
    void EnsurePool();
    void EmitOne();
    void FireBursts(double fromExclusive, double toInclusive);

    std::vector<Particle> mParticles;   // the pool; the first mCount are alive
    std::vector<DrawVertex> mVertices;  // 6 per particle, sized with the pool
    int mCount = 0;
    bool mPlaying = false;
    double mCycleTime = 0.0;
    double mEmitCarry = 0.0;  // fractional particles owed by the continuous rate
    // The picture rasterised for the largest particle, looked up again when it was evicted.
    std::weak_ptr<Texture> mTexture;
    std::string mTexturePath;
    int mTexturePixels = 0;
};

/// Registers ParticleSystem with the component registry (fields as named above;
/// ranges as a number or [min, max], bursts as [{"time": 0, "count": 12}]).
void RegisterParticleSystem(ComponentRegistry& registry);

}  // namespace engine
