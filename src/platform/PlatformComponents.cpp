/*
 * Fills one registry with the render, audio, particle, animator, post-pass and physics component
 * types by calling each part's own registration function in turn, and keeps no state itself.
 */
#include "platform/PlatformComponents.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostPasses.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RegisterPlatformComponents(ComponentRegistry& registry) {
    RegisterRenderComponents(registry);
    RegisterAudioComponents(registry);
    RegisterParticleSystem(registry);
    RegisterAnimator(registry);
    RegisterPostPassComponents(registry);
    RegisterPhysicsComponents(registry);
}

}  // namespace engine
