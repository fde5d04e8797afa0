/*
 * Derives a clip's name from its resource path and forwards loading to the current engine's audio
 * module, which keeps the cache.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"

namespace engine {

AudioClip::AudioClip(std::string path, std::filesystem::path file, const WavInfo& info)
    : mPath(std::move(path)), mFile(std::move(file)), mInfo(info) {
    const std::size_t slash = mPath.find_last_of('/');
    // Reads mPath, since path was moved from; without a slash the whole path is the name.
    mName = slash == std::string::npos ? mPath : mPath.substr(slash + 1);
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    return AudioModule::Of(*e).LoadClip(path);
}

}  // namespace engine
