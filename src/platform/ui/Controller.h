#pragma once
// A page switch of a component.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GComponent;

/// A page switch: its selected index drives its children's visibility, position or look.
class Controller {
public:
    std::string name;
    std::vector<std::string> pages;
    int selectedIndex() const { return mSelected; }
    /// Selects a page (clamped to the pages there are); the owner's gears follow at once.
    void SetSelectedIndex(int index);
    void SetSelectedPage(std::string_view page);
    int pageCount() const { return static_cast<int>(pages.size()); }
    GComponent* owner = nullptr;
    std::function<void()> onChanged;

private:
    int mSelected = 0;
};

}  // namespace engine
