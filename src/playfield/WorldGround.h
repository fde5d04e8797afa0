#pragma once
// A ground piece (a floor, the earth under it) dresses for the world its
// level stands in: levels on the second world's background ("bg2", a
// lavender dusk) show `secondWorld` in place of the mesh's own texture
// (green grass on brown earth), so the same templates serve both worlds.

#include <string>

#include "platform/core/Component.h"

class WorldGround : public engine::Behaviour {
public:
    std::string secondWorld;  ///< texture asset for levels on "bg2"; empty: the own texture everywhere

    /// Runs once the level's tree is built, before its first frame is drawn.
    void Awake() override;
    bool WantsUpdates() const override { return false; }
};
