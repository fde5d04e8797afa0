#pragma once
// The game's layers: Config/Layers.json names the layers the game's props,
// arrows and animals stand on ({"Layer": 3, "Name": "Floor"}, ...). The
// engine names only its own (Default, TransparentFX, Ignore Raycast, UI);
// the game names the rest at its boot, before any template is read.

#include <filesystem>
#include <string>

#include "data/ConfigTable.h"

struct GameLayerData {
    std::string Name;  ///< row key: the layer's name in templates
    int Layer = -1;    ///< its number (below 16: physics gives each a filter bit)
};

class GameLayers : public ConfigTable<GameLayers, GameLayerData> {
public:
    /// Names the layers of the table in `assets` with the engine; false with
    /// `error` when the table is broken or a name clashes with one named before.
    static bool Register(const std::filesystem::path& assets, std::string& error);

private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/Layers";
    static constexpr const char* kWhat = "layer table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error);
};
