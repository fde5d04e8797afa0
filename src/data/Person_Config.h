#pragma once
// The character table: the resource template of each character and a baby's
// icon name. 30 rows, built in code at first use and never changed. Only
// babies are instantiated from it ("Prefab/" + PreabName); adults come with
// the level templates.

#include <string>
#include <string_view>

#include "data/OrderedMap.h"

struct Person_ConfigData {
    std::string ID;         ///< row key: the character ID
    std::string PreabName;  ///< name of the character's template under "Prefab/"
    std::string BabyIcon;   ///< icon name; empty for adults
};

class Person_Config {
public:
    using Map = OrderedMap<std::string, Person_ConfigData>;

    /// Fills the rows on the first call; later calls do nothing.
    static void Load();
    /// The row keyed `id`, or null when no row has that key.
    static const Person_ConfigData* Get(std::string_view id);
    /// Every row, in table order. Shared: read only.
    static const Map& GetAll();

    /// Back to not loaded (for tests).
    static void ResetForTests();

private:
    static inline Map mDatas;
    static inline bool mLoaded = false;
};
