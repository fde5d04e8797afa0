#pragma once
// A text field with template variables.

#include <map>
#include <string>
#include <string_view>

#include "platform/ui/GObject.h"

namespace engine {

enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };

/// A text field: UTF-8 text in a font, size (UI units), colour, alignment,
/// optional outline. "{name}" in a template text is replaced by the value
/// set with SetVar, once FlushVars runs.
class GTextField : public GObject {
public:
    GTextField* asTextField() override { return this; }
    const std::string& text() const { return mText; }
    void SetText(std::string text);
    std::string font;  ///< asset path of a TTF; empty: the UI's default font
    float fontSize = 40;
    Color color{0, 0, 0, 1};
    AlignType align = AlignType::Left;
    VertAlignType verticalAlign = VertAlignType::Top;
    Color outlineColor{0, 0, 0, 1};
    float outline = 0;  ///< outline width in UI units; 0: none
    bool bold = false;

    /// Template variables: SetVar("stage", "3") then FlushVars() re-renders the template.
    GTextField& SetVar(std::string_view name, std::string_view value);
    void FlushVars();

    void DrawSelf(RenderModule& module, const UIDrawState& state) override;

private:
    std::string mText;
    std::string mTemplate;
    std::map<std::string, std::string, std::less<>> mVars;
};

}  // namespace engine
