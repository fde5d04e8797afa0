#pragma once
// Where the game finds its assets when the command line names no folder.
//
// An installed game keeps them in PREFIX/share/cupid/assets beside
// PREFIX/bin/cupid, so a copied or moved installation finds its own; a game
// run from its build folder falls back on the source tree it was built from.

#include <filesystem>
#include <vector>

namespace engine {

/// The assets of an installation, relative to the program's folder ("../share/cupid/assets").
std::filesystem::path InstalledAssetsFromProgram();

/// The folder of the game's assets: the installed one where the program's
/// folder has it, else the source tree's (unless the environment sets
/// CUPID_NO_SOURCE_ASSETS to anything but "0", as a test of an installation
/// does). A folder counts when it holds Scenes/. Empty when neither is there;
/// `looked` (when given) receives every folder looked at, in order.
std::filesystem::path FindAssetsDir(std::vector<std::filesystem::path>* looked = nullptr);

/// The same search from a given program folder (the tests' entry).
std::filesystem::path FindAssetsDirFrom(const std::filesystem::path& programDir,
                                        std::vector<std::filesystem::path>* looked = nullptr);

}  // namespace engine
