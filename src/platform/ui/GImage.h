#pragma once
// A picture stretched over its rectangle.

#include <string>

#include "platform/ui/GObject.h"

namespace engine {

/// A picture (SVG or PNG) stretched over its rectangle.
class GImage : public GObject {
public:
    std::string src;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;
};

}  // namespace engine
