/*
 * Reaches the switches through GameServices, so each engine has its own set.
 */
#include "flow/GamesManager.h"

#include "flow/GameServices.h"

GamesManager& GamesManager::Instance() { return GameServices::Current().Get<GamesManager>(); }
