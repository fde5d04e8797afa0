/*
 * Reaches the switches through the service owner of the current engine.
 */
#include "flow/GamesManager.h"

#include "game/GameServices.h"

GamesManager& GamesManager::Instance() { return GameServices::Current().Get<GamesManager>(); }
