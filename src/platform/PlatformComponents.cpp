#include "platform/PlatformComponents.h"

#include "platform/audio/AudioModule.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RegisterPlatformComponents() {
    RegisterRenderComponents();
    RegisterAudioComponents();
}

}  // namespace engine
