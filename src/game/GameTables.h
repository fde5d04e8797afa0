#pragma once
// Every table the game reads from assets/Config/, checked in one call: the
// game runs this before its first scene and stops with the first fault
// rather than play with a table missing.

#include <filesystem>
#include <string>

namespace GameTables {

/// Reads each table of the assets folder `assets`; false with the first
/// broken table's error (the file, the row and what is wrong).
bool CheckAll(const std::filesystem::path& assets, std::string& error);

}  // namespace GameTables
