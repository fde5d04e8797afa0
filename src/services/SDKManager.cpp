/*
 * Fetches the one instance from the current GameServices, which owns it.
 */
#include "services/SDKManager.h"
#include "flow/GameServices.h"

SDKManager& SDKManager::Instance() { return GameServices::Current().Get<SDKManager>(); }
