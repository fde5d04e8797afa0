#pragma once
// A camera looking along +z at the 2D world (z = 0), orthographic or
// perspective. Screen points are pixels with the origin at the bottom-left.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class GpuPasses;
class ImageEffect;
struct GpuImage;
struct Image;

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera : public Component {
public:
    bool orthographic = true;
    /// Half the view's height in world units (orthographic).
    float orthographicSize = 5.0f;
    /// Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    /// Cameras draw in increasing depth.
    float depth = 0.0f;
    /// Layers this camera draws (bit per layer).
    int cullingMask = ~0;

    /// Screen size in pixels of the current engine.
    static int ScreenWidth();
    static int ScreenHeight();
    /// Screen pixels (origin bottom-left) as the UI and touches count them (origin top-left), and
    /// back: the one y flip between a camera's screen and the UI. z is dropped, and comes back as 0.
    static Vec2 ScreenToTopLeft(Vec3 screen);
    static Vec3 TopLeftToScreen(Vec2 topLeft);
    /// The main camera of the current engine (tagged "MainCamera", else the first), or null.
    static Camera* main();

    /// World point to screen pixels (origin bottom-left); z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels (origin bottom-left) to a world point; `screen.z` is the distance from the camera
    /// (perspective) and is ignored by orthographic cameras, which answer on the plane z = 0.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// World units per pixel at the plane z = 0.
    float WorldUnitsPerPixel() const;
    float aspect() const;

    /// Image effects on this camera run after it draws (the order of their components).
    void CollectEffects(std::vector<ImageEffect*>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }
};

/// A component on a camera that post-processes its image (blur, colour, edges).
class ImageEffect : public Behaviour {
public:
    /// Called after the camera drew into `source`; fills `destination` (same size).
    virtual void OnRenderImage(const Image& source, Image& destination) = 0;
    /// Called before the camera draws (an effect may draw a second camera here).
    virtual void OnPreRender() {}
    /// Whether this effect, as set now, has a form that `gpu` runs (render
    /// targets, or its shaders where it has them). The camera runs its effects
    /// on the GPU only when every one of them has.
    virtual bool HasGpuForm(const GpuPasses& gpu) const {
        (void)gpu;
        return false;
    }
    /// The GPU form of OnRenderImage: `source` and `destination` are targets
    /// of the screen's size; it fills `destination`.
    virtual void OnRenderImageGpu(GpuPasses& gpu, GpuImage source, GpuImage destination);
};

}  // namespace engine
