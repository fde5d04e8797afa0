/*
 * Looks up display texts by key and language in a config table and fills in their placeholders.
 * Get finds the row, then picks the column gLanguage selects, or column 0 when that text is empty.
 * Format and ResolvePackageText go through Get, so a missing key comes back as the key itself from
 * them too. CheckTable reads into a map of its own and leaves the current language alone.
 */
#include "data/Texts.h"

#include <array>
#include <mutex>
#include <set>

#include "data/ConfigTable.h"
#include "platform/core/Debug.h"

namespace {

// The languages, in column order. A second language adds its code here and
// its texts as a column of that name in Config/Texts.json (an empty text
// falls back to English).
constexpr std::array<std::string_view, 1> kLanguages = {"en"};

struct TextRow {
    std::string key;
    std::array<std::string, kLanguages.size()> text;
};

// The table of texts: Config/Texts.json, a row a key ({"Key": "menu.play", "en": "Tap to play"}).
class TextTable : public ConfigTable<TextTable, TextRow> {
private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/Texts";
    static constexpr const char* kWhat = "text table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error) {
        TextRow r;
        r.key = row.Text("Key");
        for (std::size_t i = 0; i < kLanguages.size(); ++i) r.text[i] = row.Text(std::string(kLanguages[i]).c_str());
        if (!row.Finish(error)) return false;
        // The key is copied first because r is moved from in the same call, and argument
        // evaluation order is unspecified.
        std::string id = r.key;
        return Add(rows, std::move(id), std::move(r), error);
    }
};

// Indexes both kLanguages and each row's text. SetLanguage stores only an index it has matched, so
// it stays in range.
std::size_t gLanguage = 0;

const TextRow* Find(std::string_view key) { return TextTable::Get(key); }

}  // namespace

namespace Texts {

bool SetLanguage(std::string_view code) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i] == code) {
            gLanguage = i;
            return true;
        }
    return false;
}

std::string_view Language() { return kLanguages[gLanguage]; }

bool Has(std::string_view key) { return Find(key) != nullptr; }

std::string Get(std::string_view key) {
    const TextRow* row = Find(key);
    if (!row) {
        static std::mutex lock;
        static std::set<std::string, std::less<>> told;
        std::lock_guard<std::mutex> hold(lock);
        if (told.insert(std::string(key)).second) engine::Debug::Log("Texts: no text \"" + std::string(key) + "\"");
        return std::string(key);
    }
    const std::string& own = row->text[gLanguage];
    return own.empty() ? row->text[0] : own;
}

std::string Format(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string>> vars) {
    std::string text = Get(key);
    for (const auto& [name, value] : vars) {
        const std::string mark = "{" + std::string(name) + "}";
        // The search resumes after the inserted value: "12" put in at 5 continues from 7. A value
        // containing its own mark is therefore not expanded again, which would otherwise loop
        // forever. Later vars do scan values inserted earlier.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::vector<std::string_view> Keys() {
    std::vector<std::string_view> keys;
    for (const auto& [key, row] : TextTable::GetAll()) keys.push_back(key);
    return keys;
}

bool CheckTable(const std::filesystem::path& assets, std::string& error) {
    TextTable::Map rows;
    return TextTable::Read(assets, rows, error);
}

std::string ResolvePackageText(std::string_view authored) {
    // A lone "@" has no key after it and stays literal text.
    if (authored.size() > 1 && authored.front() == '@') return Get(authored.substr(1));
    return std::string(authored);
}

}  // namespace Texts
