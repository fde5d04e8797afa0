/*
 * Turns one character row into a Person_ConfigData keyed by its ID; the BabyIcon column must be
 * present even when its text is empty.
 */
#include "data/Person_Config.h"

bool Person_Config::ReadRow(table::RowReader& row, Map& rows, std::string& error) {
    Person_ConfigData d;
    d.ID = row.Text("ID");
    d.PreabName = row.Text("PreabName");
    d.BabyIcon = row.Text("BabyIcon");  // empty for adults
    if (!row.Finish(error)) return false;
    std::string id = d.ID;
    return Add(rows, std::move(id), std::move(d), error);
}
