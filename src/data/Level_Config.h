#pragma once
// The level table: which level template to load, how many pairs pass the
// level, and which background goes behind it. 25 rows, read from Config/Level.json at
// first use and never changed; the saved level number cycles through them.

#include <string>
#include <string_view>

#include "data/ConfigTable.h"

struct Level_ConfigData {
    std::string ID;        ///< row key: "1" to "25"
    std::string Level;     ///< three-digit name of the level template under "Level/" ("001")
    int Target = 0;        ///< pairs to match to pass the level
    std::string PrefabBG;  ///< name of the background template under "Prefab/" ("bg3")
};

class Level_Config : public ConfigTable<Level_Config, Level_ConfigData> {
private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/Level";
    static constexpr const char* kWhat = "level table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error);
};
