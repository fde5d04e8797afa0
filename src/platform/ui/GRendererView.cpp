/*
 * Draws the held renderer when the UI reaches this object, ignoring the UI transform and alpha.
 */
#include "platform/ui/GRendererView.h"

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace engine {

void GRendererView::SetRenderer(Renderer* renderer) { mRenderer = Handle<Renderer>(renderer); }

Renderer* GRendererView::renderer() const { return mRenderer.Get(); }

void GRendererView::DrawSelf(RenderModule& module, const UIDrawState&) {
    Renderer* r = mRenderer.Get();
    Camera* camera = Camera::main();
    // An inactive renderer or a missing main camera draws nothing.
    if (r && camera && r->isActiveAndEnabled()) r->Draw(module, *camera);
}

}  // namespace engine
