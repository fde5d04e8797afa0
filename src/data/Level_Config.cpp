/*
 * Turns one row of the level table into a Level_ConfigData keyed by its ID, refusing a Target
 * outside 1 to 99.
 */
#include "data/Level_Config.h"

bool Level_Config::ReadRow(table::RowReader& row, Map& rows, std::string& error) {
    Level_ConfigData d;
    d.ID = row.Text("ID");
    d.Level = row.Text("Level");
    d.Target = row.Int("Target", 1, 99);
    d.PrefabBG = row.Text("PrefabBG");
    if (!row.Finish(error)) return false;
    std::string id = d.ID;
    return Add(rows, std::move(id), std::move(d), error);
}
