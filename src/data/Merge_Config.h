#pragma once
// The pairing table: which two characters make which baby. 21 rows, built in
// code at first use and never changed. Play control walks it in row order and
// takes the first row holding the pair, in either order.

#include <string>
#include <string_view>

#include "data/OrderedMap.h"

struct Merge_ConfigData {
    std::string ID;       ///< row key; the last row's key is the empty text
    std::string ManID;    ///< character ID of one parent
    std::string WomenID;  ///< character ID of the other parent
    std::string BabyID;   ///< character ID of the baby
};

class Merge_Config {
public:
    using Map = OrderedMap<std::string, Merge_ConfigData>;

    /// Fills the rows on the first call; later calls do nothing.
    static void Load();
    /// The row keyed `id` ("" is a real key), or null when no row has that key.
    static const Merge_ConfigData* Get(std::string_view id);
    /// Every row, in table order. Shared: read only.
    static const Map& GetAll();

    /// Back to not loaded (for tests).
    static void ResetForTests();

private:
    static inline Map mDatas;
    static inline bool mLoaded = false;
};
