#pragma once
// Components: display objects with ordered children, controllers and
// timelines.

#include <memory>

#include "platform/ui/Controller.h"
#include "platform/ui/GObject.h"
#include "platform/ui/Transition.h"

namespace engine {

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

    /// Resizes the component; its children follow by their relations.
    void SetSize(float w, float h) override;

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

}  // namespace engine
