#pragma once
// A scene renderer drawn inside the UI.

#include "platform/core/Handle.h"
#include "platform/ui/GObject.h"

namespace engine {

class Renderer;

/// Draws a scene renderer (a particle effect, a sprite) at this object's
/// place in the UI's drawing order, through the main camera: the UI objects
/// before it are drawn under it and those after it over it (a celebration
/// between a window's dim layer and its panel, say). The renderer keeps its
/// world placement; this object only chooses when it is drawn. Put the
/// renderer's object on a layer the cameras leave out ("UI"), or it is drawn
/// twice. Holds the renderer weakly: a destroyed one draws nothing.
class GRendererView : public GObject {
public:
    void SetRenderer(Renderer* renderer);
    Renderer* renderer() const;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;
    /// Never hit: the view only draws.
    bool HitTestLocal(Vec2) const override { return false; }

private:
    Handle<Renderer> mRenderer;
};

}  // namespace engine
