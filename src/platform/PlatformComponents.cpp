/*
 * Adds the component types for rendering, audio, particles, animation, post passes and physics to
 * the registry by calling the registration function of each area in turn.
 */
#include "platform/PlatformComponents.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostPasses.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RegisterPlatformComponents() {
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterParticleSystem();
    RegisterAnimator();
    RegisterPostPassComponents();
    RegisterPhysicsComponents();
}

}  // namespace engine
