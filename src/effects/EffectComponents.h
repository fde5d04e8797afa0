#pragma once
// Registration of the camera effects, and switching one on for a camera from
// code (the command line's preview of an effect).

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class ComponentRegistry;
}  // namespace engine

/// Registers PostEffectsBase's effects and RenderImage with the component registry.
/// Shader fields take a shader's registered name ("Effects/GaussianBlur"); an
/// unknown name logs one line and leaves the shader empty.
void RegisterEffectComponents(engine::ComponentRegistry& registry);

/// The effect names AddScreenEffect knows: "blur", "outline", "color", "edges".
const std::vector<std::string>& ScreenEffectNames();

/// Adds the named effect with its built-in shader to a camera's object; for
/// "outline" also an "EffectCamera" (a disabled copy of the camera's
/// projection, kept where the camera is) when the scene has none; the outline
/// goes around the animals (objects on the layer "Animal" and their parts). False with `error`
/// for an unknown name or an object without a camera.
bool AddScreenEffect(engine::GameObject& cameraObject, std::string_view name, std::string& error);
