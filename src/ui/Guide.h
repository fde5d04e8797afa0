#pragma once
// The guide finger of the first level: a component of the authored content.
// On level 1 it shows its finger when it first runs; the HideFinger event
// hides it. It listens from its start until it is destroyed.

#include "flow/EventParam.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

class Guide : public engine::Behaviour {
public:
    /// The pointing finger (set in the authored content).
    engine::Handle<engine::GameObject> finger;

    /// HideFinger handler (payload ignored): deactivates the finger.
    void HideFinger(const EventParam& param);

    void Start() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

private:
    bool mListening = false;
};
