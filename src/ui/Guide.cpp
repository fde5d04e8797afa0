/*
 * Ties the finger's visibility to the saved level and to one event, with mListening pairing the
 * subscription and its removal.
 */
#include "ui/Guide.h"

#include "data/LocalData.h"
#include "flow/EventManager.h"

void Guide::Start() {
    EventManager::Instace().AddEvent(EventKey::HideFinger, CallBack::Bind<&Guide::HideFinger>(this));
    mListening = true;
    if (LocalData::Instance().Level() == 1)
        if (engine::GameObject* f = finger.Get()) f->SetActive(true);
}

void Guide::OnDestroy() {
    // Destroyed before Start ran, the component has no handler to remove.
    if (!mListening) return;
    mListening = false;
    EventManager::Instace().RemoveEvent(EventKey::HideFinger, CallBack::Bind<&Guide::HideFinger>(this));
}

void Guide::HideFinger(const EventParam& /*param*/) {
    if (engine::GameObject* f = finger.Get()) f->SetActive(false);
}
