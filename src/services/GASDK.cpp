/*
 * Publishes the latest component to wake through a static pointer; destroying an older one leaves
 * it alone.
 */
#include "services/GASDK.h"

#include "platform/core/GameObject.h"

GASDK* GASDK::Instance = nullptr;

void GASDK::Awake() {
    Instance = this;
    engine::DontDestroyOnLoad(&gameObject());
}

void GASDK::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
