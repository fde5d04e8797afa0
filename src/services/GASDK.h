#pragma once
// A placeholder analytics route: it registers itself as Instance when it
// wakes and keeps its object alive across scene loads; nothing more.

#include "platform/core/Component.h"

class GASDK : public engine::Behaviour {
public:
    /// The awake instance, or null (cleared again when that instance is destroyed).
    static GASDK* Instance;

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }
};
