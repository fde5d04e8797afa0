#include "platform/PlatformComponents.h"

#include "platform/audio/AudioModule.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/anim/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostPasses.h"
#include "platform/physics/Physics2D.h"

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
