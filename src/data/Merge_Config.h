#pragma once
// The pairing table: which two characters make which baby. 21 rows, read from
// Config/Merge.json at first use and never changed. Play control walks it in row order and
// takes the first row holding the pair, in either order.

#include <string>
#include <string_view>

#include "data/ConfigTable.h"

struct Merge_ConfigData {
    std::string ID;       ///< row key; the last row's key is the empty text
    std::string ManID;    ///< character ID of one parent
    std::string WomenID;  ///< character ID of the other parent
    std::string BabyID;   ///< character ID of the baby
};

class Merge_Config : public ConfigTable<Merge_Config, Merge_ConfigData> {
    // Get("") finds the last row: its key really is the empty text.
private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/Merge";
    static constexpr const char* kWhat = "pairing table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error);
};
