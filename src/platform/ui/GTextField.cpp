/*
 * Fills "{name}" placeholders in a text and draws the result line by line as textured quads.
 * SetText stores the string as both shown text and template; SetVar only records a value, which
 * shows once FlushVars rebuilds the text from the template. Drawing renders glyphs at their
 * on-screen pixel size, then measures them in field units for alignment.
 */
#include "platform/ui/GTextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

void GTextField::SetText(std::string t) {
    mText = std::move(t);
    mTemplate = mText;
}

GTextField& GTextField::SetVar(std::string_view n, std::string_view value) {
    mVars[std::string(n)] = std::string(value);
    return *this;
}

// Reads the template and leaves it intact, so it can run again after new SetVar calls. Unknown
// names and unclosed braces are copied as they stand, and inserted values are not scanned again:
// with only stage = 3 set, "{stage}/{n}" becomes "3/{n}".
void GTextField::FlushVars() {
    std::string out;
    const std::string& t = mTemplate;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '{') {
            std::size_t close = t.find('}', i);
            if (close != std::string::npos) {
                std::string_view key(t.data() + i + 1, close - i - 1);
                auto it = mVars.find(key);
                if (it != mVars.end()) {
                    out += it->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += t[i++];
    }
    mText = std::move(out);
}

void GTextField::DrawSelf(RenderModule& module, const UIDrawState& s) {
    if (mText.empty()) return;
    // Length of the transformed x axis, so rotation does not change the font size: at scale 0.5 a
    // fontSize of 40 renders at 20 pixels.
    const float scale = std::hypot(s.a, s.b);
    const int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    const int outlinePx = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * scale))) : 0;
    // A text of several lines ("\n" between them) stacks them, each placed by the alignment.
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t nl = mText.find('\n', from);
        parts.push_back(std::string_view(mText).substr(from, nl == std::string::npos ? std::string::npos : nl - from));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    const float lineHeight = fontSize * 1.25f;
    std::vector<UIText::Line> lines;
    lines.reserve(parts.size());
    float blockHeight = 0;
    for (std::string_view part : parts) {
        // An empty line keeps a textureless entry, so it still takes up its line height below.
        lines.push_back(part.empty() ? UIText::Line{}
                                     : UIText::Render(module, part, font, px, bold, color, outlinePx, outlineColor));
        const UIText::Line& line = lines.back();
        const float th = line.texture ? static_cast<float>(line.texture->height()) * line.scale / scale : 0.0f;
        // A single line is aligned by its real texture height, several by fixed steps: three lines
        // at fontSize 40 make 150 units, so Middle in a field 200 high starts at 25.
        blockHeight += parts.size() == 1 ? th : lineHeight;
    }
    float oy = 0;
    if (verticalAlign == VertAlignType::Middle) oy = (mHeight - blockHeight) * 0.5f;
    if (verticalAlign == VertAlignType::Bottom) oy = mHeight - blockHeight;
    for (const UIText::Line& line : lines) {
        if (line.texture) {
            // Place the rendered text inside the field by its alignment (in field units).
            const float tw = static_cast<float>(line.texture->width()) * line.scale / scale;
            const float th = static_cast<float>(line.texture->height()) * line.scale / scale;
            float ox = 0;
            if (align == AlignType::Center) ox = (mWidth - tw) * 0.5f;
            if (align == AlignType::Right) ox = mWidth - tw;
            const float ly = lines.size() == 1 ? oy : oy + (lineHeight - th) * 0.5f;
            Vec2 c[4] = {s.Apply({ox, ly}), s.Apply({ox + tw, ly}), s.Apply({ox + tw, ly + th}),
                         s.Apply({ox, ly + th})};
            module.DrawQuad(line.texture.get(), c, {1, 1, 1, s.alpha});
        }
        oy += lineHeight;
    }
}

}  // namespace engine
