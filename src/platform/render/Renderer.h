#pragma once
// The base of everything a camera draws: sprites, meshes, particles.

#include "platform/core/Component.h"

namespace engine {

class Camera;
class RenderModule;

class Renderer : public Component {
public:
    /// Draw order among renderers: lower first (behind).
    int sortingOrder = 0;

    /// Draws for `camera`. Runs inside RenderModule::DrawCamera, only while active and enabled.
    virtual void Draw(RenderModule& module, const Camera& camera) = 0;
    /// Asks the module for the textures a draw through `camera` would use, at the sizes it would use
    /// them, without drawing (objects built ahead of being shown, whether active or not).
    virtual void Prefetch(RenderModule& module, const Camera& camera) const {
        (void)module;
        (void)camera;
    }

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

    /// Creation order, the tie-breaker of equal sorting orders.
    unsigned long long serial() const { return mSerial; }

private:
    unsigned long long mSerial = 0;
};

/// Projects a world point through `camera` to top-left screen pixels.
Vec2 ToScreenTopLeft(const Camera& camera, Vec3 world);

}  // namespace engine
