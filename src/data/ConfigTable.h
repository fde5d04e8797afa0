#pragma once
// What the three configuration tables share: rows built in code on first use,
// kept in table order under their text keys, and never changed afterwards.
// A table derives from ConfigTable and supplies the rows:
//
//     class Level_Config : public ConfigTable<Level_Config, Level_ConfigData> {
//         friend ConfigTable;
//         static void Build(Map& rows);
//     };
//
// The rows are constant data, the same for every engine of the process.

#include <string>
#include <string_view>

#include "data/OrderedMap.h"

template <class Table, class Row>
class ConfigTable {
public:
    using Map = OrderedMap<std::string, Row>;

    /// Fills the rows on the first call; later calls do nothing.
    static void Load() { Rows(); }
    /// The row keyed `id`, or null when no row has that key.
    static const Row* Get(std::string_view id) { return Rows().Find(id); }
    /// Every row, in table order. Shared: read only.
    static const Map& GetAll() { return Rows(); }

private:
    static const Map& Rows() {
        static const Map rows = [] {
            Map m;
            Table::Build(m);
            return m;
        }();
        return rows;
    }
};
