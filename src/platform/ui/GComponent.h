#pragma once
// Components: display objects with ordered children, controllers and
// timelines; and the concrete kinds (graph, image, text, button, list,
// progress bar).

#include <map>

#include "platform/ui/GObject.h"
#include "platform/ui/tween/GTween.h"

namespace engine {

class Transition;

/// A page switch: its selected index drives its children's visibility, position or look.
class Controller {
public:
    std::string name;
    std::vector<std::string> pages;
    int selectedIndex() const { return mSelected; }
    /// Selects a page (clamped to the pages there are); the owner's gears follow at once.
    void SetSelectedIndex(int index);
    std::string selectedPage() const;
    void SetSelectedPage(std::string_view page);
    int pageCount() const { return static_cast<int>(pages.size()); }
    GComponent* owner = nullptr;
    std::function<void()> onChanged;

private:
    int mSelected = 0;
};

class GComponent : public GObject {
public:
    GComponent();
    ~GComponent() override;
    GComponent* asCom() override { return this; }

    /// Adds `child` last (drawn on top), taking it from its old parent.
    GObject* AddChild(std::shared_ptr<GObject> child);
    GObject* AddChildAt(std::shared_ptr<GObject> child, int index);
    /// Removes a child; returns it (the caller may keep it to add again).
    std::shared_ptr<GObject> RemoveChild(GObject* child);
    void RemoveChildren();
    int numChildren() const { return static_cast<int>(mChildren.size()); }
    GObject* GetChildAt(int index) const;
    /// A direct child by name, or null.
    GObject* GetChild(std::string_view name) const;
    /// A descendant by a dotted or slashed path of names ("AnimCom/n2"), or null.
    GObject* GetChildByPath(std::string_view path) const;
    int GetChildIndex(const GObject* child) const;
    const std::vector<std::shared_ptr<GObject>>& children() const { return mChildren; }
    std::shared_ptr<GObject> SharedChild(const GObject* child) const;

    Controller* GetController(std::string_view name) const;
    Controller* AddController(std::string name, std::vector<std::string> pages, int selected = 0);
    const std::vector<std::unique_ptr<Controller>>& controllers() const { return mControllers; }
    Transition* GetTransition(std::string_view name) const;
    Transition* AddTransition(std::unique_ptr<Transition> t);

    /// An opaque component catches touches on its whole rectangle; otherwise
    /// only its children can be hit and touches pass through its empty area.
    bool opaque = false;
    /// Clips children to the rectangle.
    bool clip = false;

    bool HitTestLocal(Vec2 local) const override;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;
    void Advance(float dt) override;
    /// Re-applies every child's gear (a controller changed).
    void ApplyGears();

    /// The package and component this was made from ("" when built in code).
    std::string packageName, resourceName;

protected:
    std::vector<std::shared_ptr<GObject>> mChildren;
    std::vector<std::unique_ptr<Controller>> mControllers;
    std::vector<std::unique_ptr<Transition>> mTransitions;
};

enum class GraphShape { Rect, RoundRect, Ellipse };

/// A filled shape.
class GGraph : public GObject {
public:
    GraphShape shape = GraphShape::Rect;
    Color color{1, 1, 1, 1};
    float cornerRadius = 0;
    Color lineColor{0, 0, 0, 0};
    float lineSize = 0;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;
    bool HitTestLocal(Vec2 local) const override;
};

/// A picture (SVG or PNG) stretched over its rectangle.
class GImage : public GObject {
public:
    std::string src;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;
};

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
    /// The text as authored, before variables are filled in.
    const std::string& templateText() const { return mTemplate; }
    void SetTemplate(std::string t) {
        mTemplate = std::move(t);
        FlushVars();
    }

    void DrawSelf(RenderModule& module, const UIDrawState& state) override;

private:
    std::string mText;
    std::string mTemplate;
    std::map<std::string, std::string, std::less<>> mVars;
};

/// A button: a component with a click handler and a pressed look (its
/// "button" controller switches to the "down" page while pressed, and it
/// shrinks a little when it has no such controller).
class GButton : public GComponent {
public:
    GButton();
    GButton* asButton() override { return this; }
    /// The title text (the child "title" when it exists).
    std::string title() const;
    void SetTitle(std::string t);
    bool pressed() const { return mPressed; }
    void SetPressed(bool p);
    float pressedScale = 0.92f;
    bool HitTestLocal(Vec2 local) const override;
    void DrawSelf(RenderModule& module, const UIDrawState& state) override;

private:
    bool mPressed = false;
};

enum class ListLayout { Row, Column, Flow };

/// A list of items made from one resource; setting numItems makes exactly
/// that many items and calls the item renderer for every one of them.
class GList : public GComponent {
public:
    GList* asList() override { return this; }
    /// "Package/Component" or "Component" (same package as the list).
    std::string defaultItem;
    std::function<void(int index, GObject& item)> itemRenderer;
    ListLayout layout = ListLayout::Row;
    float columnGap = 0, lineGap = 0;
    int numItems() const { return numChildren(); }
    void SetNumItems(int n);
    /// Lays the items out again (after their sizes changed).
    void Layout();
};

/// A progress bar: value 0..max drives the width of its "bar" child.
class GProgressBar : public GComponent {
public:
    GProgressBar* asProgress() override { return this; }
    float value() const { return mValue; }
    void SetValue(float v);
    float max = 100;
    std::string barName = "bar";

private:
    float mValue = 0;
    float mBarFullWidth = -1;
};

/// A timeline of keyframed changes to a component's children, played once with a completion handler.
class Transition {
public:
    enum class Kind { XY, Alpha, Scale, Visible, Rotation };
    struct Item {
        std::string target;  ///< child name; empty: the owner itself
        Kind kind = Kind::Alpha;
        float time = 0;      ///< start, seconds from the beginning
        float duration = 0;  ///< 0: jump at `time`
        Vec2 from, to;       ///< x for one-value kinds
        EaseType ease = EaseType::QuadOut;
    };
    std::string name;
    std::vector<Item> items;
    GComponent* owner = nullptr;

    /// Plays once from the start; ignored while already playing (the running play goes on).
    void Play(std::function<void()> onComplete = {});
    void Stop(bool setToEnd = false);
    bool playing() const { return mPlaying; }
    float totalDuration() const;
    /// Advanced by the owner each frame.
    void Advance(float dt);

private:
    void ApplyAt(float t);
    bool mPlaying = false;
    float mTime = 0;
    std::function<void()> mOnComplete;
};

}  // namespace engine
