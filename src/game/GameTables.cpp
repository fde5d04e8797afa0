/*
 * Parses the tables one after another before play; for five of them the rows land in a temporary
 * map that is dropped on return, so only the verdict and the error text come out.
 */
#include "game/GameTables.h"

#include "data/GameLayers.h"
#include "data/Level_Config.h"
#include "data/Merge_Config.h"
#include "data/Person_Config.h"
#include "data/Texts.h"
#include "data/ToolsManager.h"
#include "playfield/PropKinds.h"

namespace {

template <class Table>
bool CheckTable(const std::filesystem::path& assets, std::string& error) {
    typename Table::Map rows;
    return Table::Read(assets, rows, error);
}

}  // namespace

bool GameTables::CheckAll(const std::filesystem::path& assets, std::string& error) {
    // The first failure ends the chain, so no later table can overwrite its error.
    return CheckTable<GameLayers>(assets, error) && CheckTable<Level_Config>(assets, error) &&
           CheckTable<Merge_Config>(assets, error) && CheckTable<Person_Config>(assets, error) &&
           CheckTable<PropKinds>(assets, error) && Texts::CheckTable(assets, error) &&
           ToolsManager::CheckUnitTable(assets, error);
}
