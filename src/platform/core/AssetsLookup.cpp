/*
 * Picks the folder the game loads its assets from. On the desktop the installed folder is tried
 * before the source tree, and the first that holds Scenes wins; the browser build returns its one
 * fixed folder without checking it.
 */
#include "platform/core/AssetsLookup.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {

#ifndef __EMSCRIPTEN__
namespace {
bool HoldsAssets(const std::filesystem::path& dir) {
    // With an error code, a missing or unreadable folder gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(dir / "Scenes", ec);
}

bool SourceAssetsAllowed() {
    const char* v = std::getenv("CUPID_NO_SOURCE_ASSETS");
    return !v || !*v || std::strcmp(v, "0") == 0;
}

std::filesystem::path ProgramDir() {
    char* base = SDL_GetBasePath();  // the program's folder (on Linux from /proc/self/exe), with a slash
    // An empty path makes FindAssetsDirFrom skip the installed folder.
    if (!base) return {};
    std::filesystem::path dir(base);
    SDL_free(base);
    return dir;
}
}  // namespace
#endif

std::filesystem::path InstalledAssetsFromProgram() { return CUPID_INSTALLED_ASSETS; }

std::filesystem::path FindAssetsDirFrom(const std::filesystem::path& programDir,
                                        std::vector<std::filesystem::path>* looked) {
#ifdef __EMSCRIPTEN__
    // The page's package holds them at one place.
    (void)programDir;
    if (looked) looked->push_back(CUPID_ASSETS_DIR);
    return CUPID_ASSETS_DIR;
#else
    if (!programDir.empty()) {
        // Normalising is purely textual: /opt/bin/ joined with ../share/cupid/assets becomes
        // /opt/share/cupid/assets.
        const std::filesystem::path installed = (programDir / InstalledAssetsFromProgram()).lexically_normal();
        // Noted before the test, so a failed search still lists this folder.
        if (looked) looked->push_back(installed);
        if (HoldsAssets(installed)) return installed;
    }
    if (SourceAssetsAllowed()) {
        const std::filesystem::path source = CUPID_ASSETS_DIR;
        if (looked) looked->push_back(source);
        if (HoldsAssets(source)) return source;
    }
    return {};
#endif
}

std::filesystem::path FindAssetsDir(std::vector<std::filesystem::path>* looked) {
#ifdef __EMSCRIPTEN__
    return FindAssetsDirFrom({}, looked);
#else
    return FindAssetsDirFrom(ProgramDir(), looked);
#endif
}

}  // namespace engine
