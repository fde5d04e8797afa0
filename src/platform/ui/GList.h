#pragma once
// A list of items made from one resource.

#include <functional>
#include <string>

#include "platform/ui/GComponent.h"

namespace engine {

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

}  // namespace engine
