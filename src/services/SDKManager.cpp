#include "services/SDKManager.h"

SDKManager& SDKManager::Instance() {
    static SDKManager instance;
    return instance;
}
