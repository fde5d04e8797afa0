/*
 * Keeps the child count equal to the requested number, lets the renderer fill every item, then
 * places them. Items that stay are reused, so the renderer must set everything that differs
 * between items.
 */
#include "platform/ui/GList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

void GList::SetNumItems(int n) {
    // A negative count would keep the removal loop running past an empty list.
    n = std::max(0, n);
    while (numChildren() > n) RemoveChild(GetChildAt(numChildren() - 1));
    while (numChildren() < n) {
        std::string pkg = packageName, comp = defaultItem;
        // "Common/Row" gives package "Common" and component "Row".
        if (auto slash = defaultItem.find('/'); slash != std::string::npos) {
            pkg = defaultItem.substr(0, slash);
            comp = defaultItem.substr(slash + 1);
        }
        // A failed creation ends the loop, which would otherwise retry forever; the list stays
        // shorter than asked.
        std::shared_ptr<GObject> item = UIPackage::CreateObject(pkg, comp);
        if (!item) break;  // logged by the package
        AddChild(std::move(item));
    }
    if (itemRenderer)
        for (int i = 0; i < numChildren(); ++i) itemRenderer(i, *GetChildAt(i));
    // Runs after the renderer, which may have resized items.
    Layout();
}

void GList::Layout() {
    float x = 0, y = 0, rowH = 0;
    for (int i = 0; i < numChildren(); ++i) {
        GObject* c = GetChildAt(i);
        if (layout == ListLayout::Row) {
            c->SetPosition(x, 0);
            x += c->width() + columnGap;
        } else if (layout == ListLayout::Column) {
            c->SetPosition(0, y);
            y += c->height() + lineGap;
        } else {
            // With width 100, items 40 wide and a gap of 5, the third would end at 130 and wraps.
            // The x > 0 test keeps an overwide item from leaving an empty row.
            if (x > 0 && x + c->width() > mWidth) {
                x = 0;
                y += rowH + lineGap;
                rowH = 0;
            }
            c->SetPosition(x, y);
            x += c->width() + columnGap;
            rowH = std::max(rowH, c->height());
        }
    }
}

}  // namespace engine
