#pragma once
// A rope built at start-up from segment templates joined by hinge joints,
// hanging from StartPos and holding EndPos; an arrow through a segment cuts it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Rope : public engine::Behaviour {
public:
    engine::Handle<engine::GameObject> StartPos;
    engine::Handle<engine::GameObject> EndPos;
    bool IsTrigger = true;
    bool IsFall = false;
    bool IsKinematic = false;
    float Rate = 0.3f;  ///< segment spacing, world units
    std::vector<engine::Handle<engine::GameObject>> ropes;

    void Start() override;
    bool WantsUpdates() const override { return false; }
    void ClearAll();
    void CreateRope();
    /// An arrow passed through `rope` (one of the segments).
    void OncollisionRope(engine::Transform& rope);
    /// An arrow has parted the rope somewhere.
    bool Cut() const { return mCut; }

private:
    /// Game time (seconds) of the last snap heard: an arrow parting two
    /// segments at once makes one snap, not two.
    float mLastSnap = -1.0f;
    bool mCut = false;
};
