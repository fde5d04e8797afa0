#include "data/Merge_Config.h"

bool Merge_Config::ReadRow(table::RowReader& row, Map& rows, std::string& error) {
    Merge_ConfigData d;
    d.ID = row.Text("ID");  // the last row's key really is the empty text
    d.ManID = row.Text("ManID");
    d.WomenID = row.Text("WomenID");
    d.BabyID = row.Text("BabyID");
    if (!row.Finish(error)) return false;
    std::string id = d.ID;
    return Add(rows, std::move(id), std::move(d), error);
}
