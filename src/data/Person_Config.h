#pragma once
// The character table: the resource template of each character and a baby's
// icon name. 30 rows, read from Config/Person.json at first use and never changed. Only
// babies are instantiated from it ("Prefab/" + PreabName); adults come with
// the level templates.

#include <string>
#include <string_view>

#include "data/ConfigTable.h"

struct Person_ConfigData {
    std::string ID;         ///< row key: the character ID
    std::string PreabName;  ///< name of the character's template under "Prefab/"
    std::string BabyIcon;   ///< icon name; empty for adults
};

class Person_Config : public ConfigTable<Person_Config, Person_ConfigData> {
private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/Person";
    static constexpr const char* kWhat = "character table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error);
};
