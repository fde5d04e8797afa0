#include "flow/GamesManager.h"

namespace {
GamesManager* gGamesManager = nullptr;
}

GamesManager& GamesManager::Instance() {
    if (!gGamesManager) gGamesManager = new GamesManager();  // lives for the whole run
    return *gGamesManager;
}

void GamesManager::ResetForTests() {
    delete gGamesManager;
    gGamesManager = nullptr;
}
