#pragma once
// Text rendering for the UI: SDL2_ttf lines rendered once per text, font,
// colour and outline, at the largest pixel size asked for, and cached on the
// render module's renderer.

#include <string>
#include <string_view>

#include "platform/render/RenderModule.h"

namespace engine {

class UIText {
public:
    struct Line {
        TextureRef texture;  ///< null when the text cannot be rendered
        /// Draw the texture at this fraction of its pixel size: a line keeps one raster, at
        /// the largest size asked for, and smaller sizes draw it scaled down.
        float scale = 1.0f;
    };
    /// Renders one line. `fontPath` is an asset path ("Fonts/x.ttf") or empty for the default UI font.
    static Line Render(RenderModule& module, std::string_view text, std::string_view fontPath, int pixelSize, bool bold,
                       Color color, int outlinePx, Color outlineColor);
    /// Width and height in pixels the text would take.
    static Vec2 Measure(std::string_view text, std::string_view fontPath, int pixelSize, bool bold);
    /// The font file used when a text names none.
    static std::string DefaultFontFile();
    /// Drops cached fonts and lines (the renderer changed, or at shutdown).
    static void ClearCache();
};

}  // namespace engine
