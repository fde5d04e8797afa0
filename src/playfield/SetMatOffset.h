#pragma once
// Scrolls a mesh's texture.

#include "platform/core/Component.h"

namespace engine {
class Material;
}  // namespace engine

/// Scrolls the own mesh's texture diagonally.
class SetMatOffset : public engine::Behaviour {
public:
    float time = 0.05f;  ///< texture units per second on each axis
    void Start() override;
    void Update() override;

private:
    engine::Material* mat = nullptr;
};
