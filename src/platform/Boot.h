#pragma once
// Start-up of the engine: the one place where the modules are made, each in
// its slot, in slot order (see ModuleSlot). The game's start-up (BootGame)
// and every test fixture and benchmark boot through it.

#include <memory>

#include "platform/core/Engine.h"

namespace engine {

struct BootOptions {
    /// Draw with this SDL_Renderer (the window's; owned by the caller, who
    /// keeps it alive longer than the engine). Null: headless, into a software
    /// surface of the engine's screen size.
    void* windowRenderer = nullptr;
    /// Open the sound device (false: the audio module runs silent, without a log line).
    bool openAudio = true;
};

/// A new engine with the platform's component types registered and every
/// module installed: rendering, audio, physics, the UI root (drawn over the
/// frame), the ad overlay's view, the SDK module and the post-effect pool. It is the current engine until a newer one
/// is made.
std::unique_ptr<Engine> Boot(EngineConfig config, const BootOptions& options = {});

}  // namespace engine
