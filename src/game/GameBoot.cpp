#include "game/GameBoot.h"

#include "data/GameLayers.h"
#include "data/Texts.h"
#include "flow/PlayHud.h"
#include "game/GameComponents.h"
#include "platform/core/Debug.h"
#include "platform/core/Resources.h"
#include "platform/ui/UIPackage.h"
#include "ui/GameWnd.h"

std::unique_ptr<engine::Engine> BootGame(engine::EngineConfig config, const engine::BootOptions& options) {
    // The game's answers to the hooks below it: windows' texts, and the HUD play control opens.
    PlayHud::SetOpener(&GameWnd::OpenForLevel);
    engine::UIPackage::SetTextSource(&Texts::ResolvePackageText);
    std::unique_ptr<engine::Engine> e = engine::Boot(std::move(config), options);
    if (!e) return e;
    RegisterGameComponents(e->Components());
    // The game's layer names, before any template names one (a broken table stops the program
    // at its check of the tables; here it leaves a line in the log).
    std::filesystem::path tables = e->GetResources().root();
    std::error_code ec;
    // A folder of a few test assets has no tables of its own: the game's own names go.
    if (!std::filesystem::exists(tables / "Config" / "Layers.json", ec)) tables = engine::EngineConfig{}.assetsDir;
    if (std::string error; !GameLayers::Register(tables, error)) engine::Debug::Log("Game: " + error);
    return e;
}
