/*
 * On start the device is asked for its support and the component disabled if that is lacking;
 * separately, the material helper hands back the caller's material or builds one by shader name.
 */
#include "effects/PostEffectsBase.h"

#include "platform/core/Debug.h"

using namespace engine;

void PostEffectsBase::Start() { CheckResources(); }

void PostEffectsBase::CheckResources() {
    if (!CheckSupport()) NotSupported();
}

bool PostEffectsBase::CheckSupport() {
    if (SystemInfo::supportsImageEffects() && SystemInfo::supportsRenderTextures()) return true;
    Debug::Log("This platform does not support image effects or rendertextures.");
    return false;
}

void PostEffectsBase::NotSupported() { SetEnabled(false); }

std::shared_ptr<Material> PostEffectsBase::CheckShaderAndCreateMaterial(const Shader* shader,
                                                                        const std::shared_ptr<Material>& material) {
    if (!shader) return nullptr;
    // Shaders are matched by name alone; the result is not stored here, so the caller must keep it
    // to reuse it.
    if (shader->isSupported() && material && material->ShaderName() == shader->name) return material;
    if (!shader->isSupported()) return nullptr;
    // Made at run time and never written anywhere: nothing saves scenes here.
    return std::make_shared<Material>(shader->name);
}
