#include "platform/core/Layers.h"

#include <array>

namespace engine {

namespace {
// The game's layer table.
constexpr std::array<std::string_view, 16> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "Floor",  "Water",  "UI",      "Box", "Arrow",
    "Stone",   "Reflector",     "Rope",           "Animal", "Seesaw", "Trigger", "Edge", ""};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < kLayerNames.size(); ++i)
        if (kLayerNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= static_cast<int>(kLayerNames.size())) return "";
    return std::string(kLayerNames[static_cast<std::size_t>(layer)]);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

}  // namespace engine
