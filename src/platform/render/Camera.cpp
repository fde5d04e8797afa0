/*
 * Maps points between world space and screen pixels by way of the camera's own frame and a -1..1
 * view range, and ties cameras to the render module. Screen size is read from the current engine
 * on each call, so results follow a resize; without an engine it is 0 and the conversions fall
 * back instead of dividing by zero. Enabling a camera registers it for drawing and disabling
 * removes it.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/GpuPasses.h"
#include "platform/render/RenderModule.h"

namespace engine {

int Camera::ScreenWidth() {
    Engine* e = Engine::Current();
    return e ? e->screenWidth() : 0;
}
int Camera::ScreenHeight() {
    Engine* e = Engine::Current();
    return e ? e->screenHeight() : 0;
}

Vec2 Camera::ScreenToTopLeft(Vec3 screen) { return {screen.x, static_cast<float>(ScreenHeight()) - screen.y}; }
Vec3 Camera::TopLeftToScreen(Vec2 topLeft) { return {topLeft.x, static_cast<float>(ScreenHeight()) - topLeft.y, 0}; }

Camera* Camera::main() {
    RenderModule* m = RenderModule::Current();
    return m ? m->MainCamera() : nullptr;
}

float Camera::aspect() const {
    const int h = ScreenHeight();
    return h > 0 ? static_cast<float>(ScreenWidth()) / static_cast<float>(h) : 1.0f;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = gameObject().transform();
    Vec3 d = t.rotation().Inverse() * (world - t.position());
    const float w = static_cast<float>(ScreenWidth());
    const float h = static_cast<float>(ScreenHeight());
    float halfH, halfW;
    if (orthographic) {
        halfH = orthographicSize;
    } else {
        // Points level with or behind the camera use a tiny positive depth, which avoids dividing
        // by zero; they land far off screen, and the returned z keeps the real, possibly negative,
        // depth.
        float depthz = d.z > 1e-6f ? d.z : 1e-6f;
        halfH = std::tan(fieldOfView * 0.5f * kDeg2Rad) * depthz;
    }
    halfW = halfH * aspect();
    float nx = halfW > 0 ? d.x / halfW : 0.0f;
    float ny = halfH > 0 ? d.y / halfH : 0.0f;
    // With orthographicSize 5 and a 1000 pixel high screen, a point 2.5 above the camera has ny
    // 0.5 and lands at y 750.
    return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, d.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Transform& t = gameObject().transform();
    const float w = static_cast<float>(ScreenWidth());
    const float h = static_cast<float>(ScreenHeight());
    float nx = w > 0 ? screen.x / w * 2.0f - 1.0f : 0.0f;
    float ny = h > 0 ? screen.y / h * 2.0f - 1.0f : 0.0f;
    Vec3 d;
    if (orthographic) {
        d = {nx * orthographicSize * aspect(), ny * orthographicSize, 0.0f};
        Vec3 p = t.position() + t.rotation() * d;
        // On the plane z = 0 for a camera looking straight along +z.
        return {p.x, p.y, 0.0f};
    }
    // The view widens with distance, so screen.z 0 yields the camera's own position for every
    // pixel.
    float halfH = std::tan(fieldOfView * 0.5f * kDeg2Rad) * screen.z;
    d = {nx * halfH * aspect(), ny * halfH, screen.z};
    return t.position() + t.rotation() * d;
}

float Camera::WorldUnitsPerPixel() const {
    const float h = static_cast<float>(ScreenHeight());
    if (h <= 0) return 0.0f;
    if (orthographic) return orthographicSize * 2.0f / h;
    // Taking |z| as the distance to the plane z = 0 assumes a camera looking straight along z.
    float dist = std::fabs(gameObject().transform().position().z);
    return std::tan(fieldOfView * 0.5f * kDeg2Rad) * dist * 2.0f / h;
}

// Appends without clearing `out`; disabled effects are skipped.
void Camera::CollectEffects(std::vector<ImageEffect*>& out) const {
    for (const auto& c : gameObject().components())
        if (auto* e = dynamic_cast<ImageEffect*>(c.get()); e && e->isActiveAndEnabled()) out.push_back(e);
}

void Camera::OnEnable() {
    if (RenderModule* m = RenderModule::Current()) m->AddCamera(*this);
}
void Camera::OnDisable() {
    if (Engine* e = Engine::Current())
        if (auto* m = e->GetModule<RenderModule>()) m->RemoveCamera(*this);
}

// By default the image passes through unchanged, so `destination` is still filled.
void ImageEffect::OnRenderImageGpu(GpuPasses& gpu, GpuImage source, GpuImage destination) {
    gpu.Copy(source, destination);
}

}  // namespace engine
