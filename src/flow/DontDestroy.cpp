/*
 * Hands its object to the engine's keep-alive call on waking.
 */
#include "flow/DontDestroy.h"

#include "platform/core/GameObject.h"

void DontDestroy::Awake() { engine::DontDestroyOnLoad(&gameObject()); }
