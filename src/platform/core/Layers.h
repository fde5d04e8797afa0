#pragma once
// The layer table: 32 layer numbers, some of them named. Physics maps layers
// to Box2D filter bits, so every named layer is below 16. The engine names
// its own layers (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
// 5 "UI"); a game names the others at its boot (NameLayer).

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;  ///< skipped by ray casts with the default mask
    static constexpr int kUI = 5;
    static constexpr int kEdge = 14;  ///< skipped by ray casts with the default mask (a game's invisible walls)
    /// Layers that can be named (physics has a filter bit for each).
    static constexpr int kNamedLayers = 16;

    /// The layer number of a name, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// The name of a layer number, or "" when it has none.
    static std::string LayerToName(int layer);
    /// A mask with the bits of the named layers (unknown names add nothing).
    static int GetMask(std::initializer_list<std::string_view> names);
    /// Every layer except layers 2 and 14, the mask queries use when given none.
    static constexpr int kDefaultRaycastLayers = ~((1 << kIgnoreRaycast) | (1 << kEdge));

    /// Names `layer` for the whole process. Naming a layer as it is named
    /// already does nothing; false with `error` when `layer` is not below
    /// kNamedLayers, is named otherwise, or another layer has the name.
    static bool NameLayer(int layer, std::string_view name, std::string& error);
};

}  // namespace engine
