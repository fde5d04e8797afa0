#include "platform/render/Renderer.h"

#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"

namespace engine {

namespace {
unsigned long long gNextSerial = 1;
}

void Renderer::OnEnable() {
    // Numbered once, at the first enable, so a renderer switched off and on keeps its place among
    // equals.
    if (mSerial == 0) mSerial = gNextSerial++;
    if (RenderModule* m = RenderModule::Current()) m->AddRenderer(*this);
}

void Renderer::OnDisable() {
    if (Engine* e = Engine::Current())
        if (auto* m = e->GetModule<RenderModule>()) m->RemoveRenderer(*this);
}

Vec2 ToScreenTopLeft(const Camera& camera, Vec3 world) {
    return Camera::ScreenToTopLeft(camera.WorldToScreenPoint(world));
}

}  // namespace engine
