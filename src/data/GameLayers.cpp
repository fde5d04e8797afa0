/*
 * Reads the layer table into rows keyed by name, then passes each row's number and name to the
 * engine's LayerMask. No layer is named until the whole table has been read, but naming stops at
 * the first refusal, when earlier rows have already been passed on.
 */
#include "data/GameLayers.h"

#include "platform/core/Layers.h"

bool GameLayers::ReadRow(table::RowReader& row, Map& rows, std::string& error) {
    GameLayerData d;
    d.Layer = row.Int("Layer", 0, engine::LayerMask::kNamedLayers - 1);
    d.Name = row.Text("Name");
    if (!row.Finish(error)) return false;
    if (d.Name.empty()) {
        error = "layer " + std::to_string(d.Layer) + " has an empty name";
        return false;
    }
    // Rows are keyed by name, so a number used twice has to be looked for here.
    for (const auto& [name, other] : rows)
        if (other.Layer == d.Layer) {
            error = "layer " + std::to_string(d.Layer) + " is named twice (\"" + name + "\" and \"" + d.Name + "\")";
            return false;
        }
    std::string id = d.Name;
    return Add(rows, std::move(id), std::move(d), error);
}

bool GameLayers::Register(const std::filesystem::path& assets, std::string& error) {
    Map rows;
    if (!Read(assets, rows, error)) return false;
    for (const auto& [name, row] : rows)
        if (!engine::LayerMask::NameLayer(row.Layer, name, error)) {
            error = "the layer table (Config/Layers.json): " + error;
            return false;
        }
    return true;
}
