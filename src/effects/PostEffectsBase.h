#pragma once
// The base of the camera effects that draw through one material: the device
// support check at start and the rule for making (or keeping) the material
// of a shader.

#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/PostPasses.h"

class PostEffectsBase : public engine::ImageEffect {
public:
    /// Before the first frame: checks the device and switches the effect off when it cannot run.
    void Start() override;

    /// Switches the effect off (NotSupported) when the device lacks support.
    void CheckResources();
    /// True when the device runs image effects and render images; otherwise
    /// logs the warning and answers false.
    bool CheckSupport();
    /// Disables the component: the camera stops running its post step.
    void NotSupported();
    /// The material to draw `shader` with: none without a shader; `material`
    /// itself when the shader is supported and the material already uses it;
    /// none when the shader is not supported; else a new material of the shader.
    std::shared_ptr<engine::Material> CheckShaderAndCreateMaterial(const engine::Shader* shader,
                                                                   const std::shared_ptr<engine::Material>& material);
};
