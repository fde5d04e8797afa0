#include "platform/Boot.h"

#include "platform/PlatformComponents.h"
#include "platform/audio/AudioModule.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/PostPasses.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/GRoot.h"

namespace engine {

std::unique_ptr<Engine> Boot(EngineConfig config, const BootOptions& options) {
    auto engine = std::make_unique<Engine>(std::move(config));
    Engine& e = *engine;
    // The platform's component types, in one list (the game adds its own after this).
    RegisterPlatformComponents(e.Components());
    // The modules in slot order; the UI root hooks its drawing into the render module, and
    // the ad overlay's view presents the SDK module's overlay.
    if (options.windowRenderer)
        RenderModule::InstallWindow(e, options.windowRenderer);
    else
        RenderModule::InstallHeadless(e);
    InstallAudio(e, options.openAudio);
    Physics2D::Install(e);
    GRoot::Install(e);
    SdkModule::Install(e);
    AdOverlayView::Install(e);
    PostPasses::Install(e);
    return engine;
}

}  // namespace engine
