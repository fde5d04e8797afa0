/*
 * Passes a component's requests on to its object, the world and the current engine's routines.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace engine {

Transform& Component::transform() const { return mGameObject->transform(); }

// Once the component or its object is being destroyed, only the flag changes and the world is not
// asked to reconcile.
void Component::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    if (!mDestroyed && !mGameObject->mDestroying)
        mGameObject->world().ReconcileComponent(*this, mGameObject->activeInHierarchy());
}

bool Component::isActiveAndEnabled() const { return mEnabled && mGameObject->activeInHierarchy(); }

// Without a current engine the routine is not started.
void Behaviour::StartCoroutine(Routine&& routine) {
    if (Engine* e = Engine::Current()) e->Routines().Start(*this, std::move(routine));
}

void Behaviour::StopAllCoroutines() {
    if (Engine* e = Engine::Current()) e->Routines().StopAll(*this);
}

}  // namespace engine
