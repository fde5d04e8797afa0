// A UI package: added, every component it names built, then forgotten.
// The game's own packages sit beside it, so it may use their components.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "platform/ui/GObject.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"

namespace {
// Copies the asset tree into a scratch directory, so the package written for each input never
// lands in CUPID_ASSETS_DIR itself. Files left there by an earlier run are overwritten.
std::filesystem::path AssetsWithGamePackages() {
    const std::filesystem::path dir = fuzz::ScratchDir("uipackage-assets");
    std::filesystem::copy(std::filesystem::path(CUPID_ASSETS_DIR), dir,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both statics are built on the first input and reused by later ones. The assets come first
    // because the game is given their path.
    static const std::filesystem::path assets = AssetsWithGamePackages();
    static const std::unique_ptr<engine::Engine> game = fuzz::QuietGame(fuzz::ScratchDir("uipackage"), assets);
    fuzz::WriteFile(assets / "Fgui" / "FuzzPackage.json", data, size);
    engine::GRoot& root = engine::GRoot::Of(*game);
    if (engine::UIPackage::AddPackage("Fgui/FuzzPackage")) {
        // With exceptions off, bad JSON gives a discarded value whose is_object() is false, so
        // nothing is built from it.
        const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
        // Caps the work of one input at 16 components.
        int built = 0;
        if (doc.is_object() && doc.contains("components") && doc["components"].is_object())
            for (auto it = doc["components"].begin(); it != doc["components"].end() && built < 16; ++it, ++built)
                engine::UIPackage::CreateObject("FuzzPackage", it.key());
    }
    // Runs even when AddPackage failed, since every input uses the same package name.
    root.RemovePackage("FuzzPackage");
    game->Frame();
    game->Log().Clear();
    return 0;
}
