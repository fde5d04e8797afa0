/*
 * Resolves the instance through the current GameServices, which owns it.
 */
#include "services/SDKManager.h"
#include "game/GameServices.h"

SDKManager& SDKManager::Instance() { return GameServices::Current().Get<SDKManager>(); }
