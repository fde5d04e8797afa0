/*
 * Declares the look of a shape; its size and placement come from GObject.
 */
#pragma once
// A filled shape.

#include "platform/ui/GObject.h"

namespace engine {

enum class GraphShape { Rect, RoundRect, Ellipse };

/// A filled shape.
class GGraph : public GObject {
public:
    GraphShape shape = GraphShape::Rect;
    Color color{1, 1, 1, 1};
    float cornerRadius = 0;
    Color lineColor{0, 0, 0, 0};
    // Thickness in the object's own units, taken inward; at 0 lineColor is unused.
    float lineSize = 0;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;
    bool HitTestLocal(Vec2 local) const override;
};

}  // namespace engine
