#pragma once
// Every text a player reads, by key, in one table (Config/Texts.json): the
// windows' authored texts (a package text "@menu.play" names its key) and the
// lines the code writes.
// Each row holds the English text and room for more languages; a language
// without its own text for a key falls back to English.
//
// Texts may hold "{name}" placeholders that Format fills in.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Texts {

/// Chooses the language by code ("en"); false (and no change) for one the table does not have.
bool SetLanguage(std::string_view code);
std::string_view Language();

/// Whether the table has `key`.
bool Has(std::string_view key);
/// The text of `key` in the current language. A key the table lacks gives
/// the key itself (so the gap shows on screen), with one log line per key.
std::string Get(std::string_view key);
/// Get, with every "{name}" of `vars` replaced by its value.
std::string Format(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string>> vars);
/// Every key, in table order (tests check that each is used and each text is set).
std::vector<std::string_view> Keys();

/// Reads the table in `assets`; false with `error` naming the file, the row and the fault.
bool CheckTable(const std::filesystem::path& assets, std::string& error);

/// A package text: "@key" names a row of the table; any other text is kept as it is.
std::string ResolvePackageText(std::string_view authored);

}  // namespace Texts
