/*
 * Switches a component's page by index or name; on a real change the owner's gears are applied
 * before onChanged runs.
 */
#include "platform/ui/Controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

void Controller::SetSelectedIndex(int index) {
    if (pages.empty()) return;
    // With three pages, 7 becomes 2 and -1 becomes 0.
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == mSelected) return;
    mSelected = index;
    if (owner) owner->ApplyGears();
    if (onChanged) onChanged();
}

void Controller::SetSelectedPage(std::string_view page) {
    for (int i = 0; i < pageCount(); ++i)
        if (pages[static_cast<std::size_t>(i)] == page) SetSelectedIndex(i);
}

}  // namespace engine
