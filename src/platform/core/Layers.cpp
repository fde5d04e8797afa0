/*
 * Keeps one process-wide table of layer names and answers lookups in both directions. NameToLayer,
 * LayerToName and NameLayer take the table's lock themselves, while GetMask gets its bits through
 * NameToLayer. An empty string marks a slot as unnamed, so the empty name is refused on the way in
 * and matches nothing in a search.
 */
#include "platform/core/Layers.h"

#include <array>
#include <mutex>

namespace engine {

namespace {

struct LayerNames {
    std::mutex lock;
    // The engine's own layers; a game names the rest.
    std::array<std::string, LayerMask::kNamedLayers> names = {
        "Default", "TransparentFX", "Ignore Raycast", "", "", "UI", "", "", "", "", "", "", "", "", "", ""};
};

LayerNames& Names() {
    static LayerNames n;
    return n;
}

// Reads the names without locking, so the caller must already hold n.lock. The mutex is not
// recursive, which is why NameLayer calls this and not NameToLayer.
int Find(const LayerNames& n, std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < n.names.size(); ++i)
        if (n.names[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    LayerNames& n = Names();
    std::lock_guard<std::mutex> hold(n.lock);
    return Find(n, name);
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kNamedLayers) return "";
    LayerNames& n = Names();
    std::lock_guard<std::mutex> hold(n.lock);
    return n.names[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto name : names) {
        int l = NameToLayer(name);
        // Slots end at 15, so the shift stays well within an int: "Default" and "UI" give 1 | 32 =
        // 33.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

bool LayerMask::NameLayer(int layer, std::string_view name, std::string& error) {
    if (layer < 0 || layer >= kNamedLayers || name.empty()) {
        error = "layer " + std::to_string(layer) + " \"" + std::string(name) + "\": only layers 0 to " +
                std::to_string(kNamedLayers - 1) + " can be named, each with a name";
        return false;
    }
    LayerNames& n = Names();
    std::lock_guard<std::mutex> hold(n.lock);
    std::string& slot = n.names[static_cast<std::size_t>(layer)];
    // Tested before the conflicts below, so that repeating a naming succeeds.
    if (slot == name) return true;
    if (!slot.empty()) {
        error = "layer " + std::to_string(layer) + " is \"" + slot + "\" already, not \"" + std::string(name) + "\"";
        return false;
    }
    if (const int other = Find(n, name); other >= 0) {
        error = "the name \"" + std::string(name) + "\" is layer " + std::to_string(other) + " already, not " +
                std::to_string(layer);
        return false;
    }
    slot = std::string(name);
    return true;
}

}  // namespace engine
