#include "platform/PlatformComponents.h"

#include "platform/render/SpriteRenderer.h"

namespace engine {

void RegisterPlatformComponents() {
    RegisterRenderComponents();
}

}  // namespace engine
