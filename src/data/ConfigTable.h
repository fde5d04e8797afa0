#pragma once
// What the configuration tables share: rows read from a JSON file under
// assets/Config/ on first use (see data/TableFile.h for the file's form),
// kept in table order under their text keys, and never changed afterwards.
// A table derives from ConfigTable and reads one row:
//
//     class Level_Config : public ConfigTable<Level_Config, Level_ConfigData> {
//         friend ConfigTable;
//         static constexpr const char* kFile = "Config/Level";
//         static constexpr const char* kWhat = "level table";
//         static bool ReadRow(table::RowReader& row, Map& rows, std::string& error);
//     };
//
// Each assets folder's tables are read once and shared by every engine of
// the process on that folder. A table whose file is missing or broken is
// empty, and one log line says why; the game checks its tables at start-up
// and stops with that line rather than play without them.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "data/OrderedMap.h"
#include "data/TableFile.h"
#include "platform/core/Debug.h"

template <class Table, class Row>
class ConfigTable {
public:
    using Map = OrderedMap<std::string, Row>;

    /// Reads the rows on the first call; later calls do nothing.
    static void Load() { Rows(); }
    /// The row keyed `id`, or null when no row has that key.
    static const Row* Get(std::string_view id) { return Rows().Find(id); }
    /// Every row, in table order. Shared: read only.
    static const Map& GetAll() { return Rows(); }
    /// The rows of the tables in `assets` (read once per folder).
    static const Map& GetAllIn(const std::filesystem::path& assets) { return RowsIn(assets); }

    /// Reads the table from `assets` into `rows`; false with `error` (naming
    /// the file and the row) when the file is missing or any row is wrong.
    static bool Read(const std::filesystem::path& assets, Map& rows, std::string& error) {
        rows.clear();
        nlohmann::json doc;
        std::string why;
        // A table that refers to another (the prop kinds name the game's layers) readies it first.
        if constexpr (requires(std::string & e) { Table::Prepare(assets, e); })
            if (!Table::Prepare(assets, why)) {
                error = why;
                return false;
            }
        if (!table::ReadDocument(assets, Table::kFile, doc, why)) {
            error = "the " + std::string(Table::kWhat) + " cannot be read: " + why;
            return false;
        }
        bool ok = table::ForEachRow(
            doc,
            [&rows](const nlohmann::json& j, std::string where, std::string& e) {
                table::RowReader row(j, std::move(where));
                return Table::ReadRow(row, rows, e);
            },
            why);
        if (ok && rows.empty()) {
            ok = false;
            why = "the table has no rows";
        }
        if (ok) return true;
        rows.clear();
        // Appended piece by piece: GCC 12 sees a false out-of-bounds copy in the one-expression form
        // when this header is compiled on its own (-Warray-bounds, an error in the file-by-file build).
        std::string file(Table::kFile);
        file += ".json";
        error = "the ";
        error += Table::kWhat;
        error += " is wrong: ";
        error += (assets / file).string();
        error += ": ";
        error += why;
        return false;
    }

protected:
    /// For ReadRow: adds the row under `id`; a key seen before fails the table.
    static bool Add(Map& rows, std::string id, Row row, std::string& error) {
        if (rows.Add(id, std::move(row))) return true;
        error = "row " + std::to_string(rows.size() + 1) + " repeats the key \"" + id + "\"";
        return false;
    }

private:
    static const Map& Rows() { return RowsIn(table::AssetsRoot()); }
    static const Map& RowsIn(const std::filesystem::path& assets) {
        static std::mutex lock;
        static std::map<std::filesystem::path, std::unique_ptr<Map>> byFolder;
        std::lock_guard<std::mutex> hold(lock);
        auto& slot = byFolder[assets];
        if (!slot) {
            slot = std::make_unique<Map>();
            std::string error;
            if (!Read(assets, *slot, error)) engine::Debug::Log("Tables: " + error);
        }
        return *slot;
    }
};
