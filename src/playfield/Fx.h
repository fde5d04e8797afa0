#pragma once
// The play field's feedback: short-lived effect objects, a shake of the
// game camera, a haptic pulse, and the components that use them on props
// and arrows.
//
//     Fx::Spawn("Prefab/fx_puff", contactPoint);   // removes itself (FxLifetime)
//     Fx::Shake(0.12f);                            // world units, decays in ~0.3 s
//     Fx::Buzz(engine::HapticPattern::Hit);        // only with vibration on

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/sdk/Haptics.h"

namespace engine {
class ComponentRegistry;
struct Collision2D;
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace Fx {
/// Instantiates the effect template at `prefab` under the level ("GameLevel",
/// so a level reset clears it) at world position `at`; null when the template
/// or the level is missing (the loader logs the template once).
engine::GameObject* Spawn(const char* prefab, engine::Vec3 at);
/// Shakes the game camera by up to `strength` world units, dying away over
/// `seconds`. A stronger shake under way is not weakened.
void Shake(float strength, float seconds = 0.3f);
/// Where a contact touched: its first manifold point when that lies near the
/// body at `body`, else `below` world units under the body.
engine::Vec3 ContactPoint(const engine::Collision2D& collision, engine::Vec3 body, float below);
/// Plays a haptic pattern when the player's vibration setting is on (Virabe 0).
void Buzz(engine::HapticPattern pattern);
}  // namespace Fx

/// Removes its object `life` seconds after it wakes (effect templates carry it).
class FxLifetime : public engine::Behaviour {
public:
    float life = 2.0f;  ///< seconds
    void Update() override;

private:
    float mAge = 0.0f;
};

/// A heavy body's landing: when it hits something at `minSpeed` or more
/// (world units per second, along the contact), it plays `sound`, puffs dust
/// at the contact, shakes the screen in proportion and gives a light haptic
/// tick. Arrows, animals and rope segments do not count as landings; one landing per
/// `cooldown` seconds, so a bounce or a slide does not rattle.
class Landing : public engine::Behaviour {
public:
    std::string sound;
    float minSpeed = 3.0f;
    float cooldown = 0.4f;
    float shake = 0.12f;  ///< world units of shake at twice minSpeed

    bool WantsUpdates() const override { return false; }
    void OnCollisionEnter2D(engine::Collision2D& collision) override;

    /// Landings heard so far (for tests).
    int landings() const { return mLandings; }

private:
    float mLast = -1.0f;
    int mLandings = 0;
};

/// Emits its object's particles only while the object moves faster than
/// `minSpeed` world units per second: the faint trail behind a flying arrow,
/// which stops when the arrow sticks.
class MotionTrail : public engine::Behaviour {
public:
    float minSpeed = 2.0f;
    void Start() override;
    void Update() override;

private:
    engine::Vec3 mLast;
    engine::Handle<engine::ParticleSystem> mParticles;
};

/// Registers FxLifetime ("life"), Landing ("sound", "minSpeed", "cooldown",
/// "shake") and MotionTrail ("minSpeed").
void RegisterFxComponents(engine::ComponentRegistry& registry);
