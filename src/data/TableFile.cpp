/*
 * Opens a table's JSON file inside the assets folder and reads its rows column by column.
 * ReadDocument yields the parsed document; a RowReader then handles one row, and its getters go
 * through Take, which notes each column asked for. A fault does not stop the reading: the getter
 * returns a fallback and the first message is kept. Finish has to come last, since it compares the
 * row's keys with the columns taken and tells whether the values may be used.
 */
#include "data/TableFile.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"

namespace table {

std::filesystem::path AssetsRoot() {
    if (engine::Engine* e = engine::Engine::Current()) return e->GetResources().root();
    return engine::EngineConfig{}.assetsDir;
}

bool ReadDocument(const std::filesystem::path& root, std::string_view path, nlohmann::json& doc, std::string& error) {
    // Resolved as a template path is: a link out of the assets folder is refused.
    std::error_code ec;
    const std::filesystem::path file = root / (std::string(path) + ".json");
    const std::filesystem::path realRoot = std::filesystem::weakly_canonical(root, ec);
    if (!ec) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
        const std::filesystem::path inside = ec ? std::filesystem::path() : real.lexically_relative(realRoot);
        // The relative path is empty when none can be formed and starts with ".." when the file is
        // not under the root: /a/x.json seen from /a/assets is ../x.json.
        if (!ec && (inside.empty() || *inside.begin() == "..")) {
            error = file.string() + ": resolves outside the assets folder (to " + real.string() + ")";
            return false;
        }
    }
    const engine::ReadStatus status = engine::ReadJsonFile(file, engine::FileKind::Asset, doc, error);
    if (status == engine::ReadStatus::Missing) error = file.string() + ": file not found";
    return status == engine::ReadStatus::Ok;
}

// Keeps a reference to the row, so the JSON document must outlive the reader.
RowReader::RowReader(const nlohmann::json& row, std::string where) : mRow(row), mWhere(std::move(where)) {
    if (!mRow.is_object()) Fail("is not an object of columns");
}

void RowReader::Fail(std::string text) {
    // The first fault wins; later ones cannot replace the text Finish reports.
    if (mError.empty()) mError = mWhere + " " + std::move(text);
}

const nlohmann::json* RowReader::Take(const char* column, bool required) {
    // The constructor has already recorded the fault for such a row.
    if (!mRow.is_object()) return nullptr;
    // Noted before the lookup, so an absent optional column still appears among the known columns
    // Finish lists.
    mTaken.emplace_back(column);
    auto it = mRow.find(column);
    if (it == mRow.end()) {
        if (required) Fail(std::string("has no \"") + column + "\"");
        return nullptr;
    }
    return &*it;
}

std::string RowReader::Text(const char* column) {
    const nlohmann::json* v = Take(column, true);
    if (!v) return {};
    if (!v->is_string()) {
        Fail(std::string("has a \"") + column + "\" that is not a text (" + v->dump() + ")");
        return {};
    }
    return v->get<std::string>();
}

// The cast loses nothing: Whole returns a number from lo to hi, and both bounds are ints.
int RowReader::Int(const char* column, int lo, int hi) { return static_cast<int>(Whole(column, lo, hi)); }

long long RowReader::Whole(const char* column, long long lo, long long hi) {
    const nlohmann::json* v = Take(column, true);
    if (!v) return lo;
    if (auto n = engine::CheckedInt(*v, lo, hi)) return *n;
    Fail(std::string("has a \"") + column + "\" that is not a whole number from " + std::to_string(lo) + " to " +
         std::to_string(hi) + " (" + v->dump() + ")");
    // A placeholder inside the range; the recorded fault makes Finish return false.
    return lo;
}

float RowReader::Number(const char* column, float lo, float hi) {
    const nlohmann::json* v = Take(column, true);
    if (!v) return lo;
    if (auto n = engine::CheckedFloat(*v, lo, hi)) return *n;
    Fail(std::string("has a \"") + column + "\" that is not a number from " + nlohmann::json(lo).dump() + " to " +
         nlohmann::json(hi).dump() + " (" + v->dump() + ")");
    return lo;
}

bool RowReader::Flag(const char* column) {
    const nlohmann::json* v = Take(column, true);
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(std::string("has a \"") + column + "\" that is not true or false (" + v->dump() + ")");
        return false;
    }
    return v->get<bool>();
}

std::vector<std::string> RowReader::Texts(const char* column) {
    const nlohmann::json* v = Take(column, true);
    std::vector<std::string> out;
    if (!v) return out;
    bool ok = v->is_array() && v->size() <= kMaxRows;
    if (ok)
        for (const auto& t : *v) {
            if (!t.is_string()) {
                ok = false;
                break;
            }
            out.push_back(t.get<std::string>());
        }
    // Items copied before a wrong one are dropped, so the caller gets the full list or an empty
    // one.
    if (!ok) {
        Fail(std::string("has a \"") + column + "\" that is not a list of texts (" + v->dump() + ")");
        out.clear();
    }
    return out;
}

const nlohmann::json* RowReader::Optional(const char* column) { return Take(column, false); }

bool RowReader::Finish(std::string& error) {
    // Each column, optional ones included, must have been asked for by now, or a row holding it is
    // refused: a reader that skips "Target" fails a row with that column. An earlier fault skips
    // this search, as its message would be kept anyway.
    if (mError.empty() && mRow.is_object())
        for (const auto& [key, value] : mRow.items())
            if (std::find(mTaken.begin(), mTaken.end(), key) == mTaken.end()) {
                std::string known;
                for (const auto& t : mTaken) known += (known.empty() ? "\"" : ", \"") + t + "\"";
                Fail("has a column \"" + key + "\" the table does not have (its columns: " + known + ")");
                break;
            }
    if (mError.empty()) return true;
    error = mError;
    return false;
}

}  // namespace table
