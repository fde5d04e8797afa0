#pragma once
// The game's tables are JSON files under assets/Config/ ("Config/Level" is
// assets/Config/Level.json), read with the same bounded reader and strict
// parser as every other asset. A table file is a list of rows, each an object
// holding exactly the table's columns:
//
//     [{"ID": "1", "Level": "001", "Target": 1, "PrefabBG": "bg3"}, ...]
//
// A row with a missing, unknown or mistyped column, a repeated key, or a file
// that is no such list, fails the whole table with one text naming the file,
// the row and what is wrong; nothing of it is used.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace table {

/// The assets folder the tables come from: the current engine's, or the
/// game's own folder when no engine runs (tools and tests before a boot).
std::filesystem::path AssetsRoot();

/// Reads and parses `<root>/<path>.json` (path like "Config/Level"), refusing a
/// file that resolves outside `root`. On failure `error` names the file.
bool ReadDocument(const std::filesystem::path& root, std::string_view path, nlohmann::json& doc, std::string& error);

/// The most rows a table may hold.
constexpr std::size_t kMaxRows = 1000;

/// One row's columns, read strictly: every Text/Int/... call names a column
/// the row must hold with a value of that kind; Finish fails on any other.
class RowReader {
public:
    RowReader(const nlohmann::json& row, std::string where);

    std::string Text(const char* column);
    /// A whole number within [lo, hi].
    int Int(const char* column, int lo, int hi);
    /// A whole number within [lo, hi], as large as a long long.
    long long Whole(const char* column, long long lo, long long hi);
    /// A finite number within [lo, hi].
    float Number(const char* column, float lo, float hi);
    bool Flag(const char* column);
    /// A list of texts (at most kMaxRows).
    std::vector<std::string> Texts(const char* column);
    /// The column's value when present (anything may follow), else null; the
    /// caller checks it. Optional columns use this.
    const nlohmann::json* Optional(const char* column);

    /// True when the row was an object and every column was there and right,
    /// and it held no other column; else `error` says the first fault.
    bool Finish(std::string& error);

private:
    const nlohmann::json* Take(const char* column, bool required);
    void Fail(std::string text);

    const nlohmann::json& mRow;
    std::string mWhere;
    std::vector<std::string> mTaken;
    std::string mError;
};

/// Walks the rows of a table document: calls `read(row, where)` for each row,
/// where `where` is "row N" (from 1). False, with `error`, when the document
/// is not a list of at most kMaxRows rows or `read` fails.
template <class ReadRow>
bool ForEachRow(const nlohmann::json& doc, ReadRow read, std::string& error) {
    if (!doc.is_array()) {
        error = "the table is not a list of rows";
        return false;
    }
    if (doc.size() > kMaxRows) {
        error = "the table has " + std::to_string(doc.size()) + " rows, more than " + std::to_string(kMaxRows);
        return false;
    }
    for (std::size_t i = 0; i < doc.size(); ++i)
        if (!read(doc[i], "row " + std::to_string(i + 1), error)) return false;
    return true;
}

}  // namespace table
