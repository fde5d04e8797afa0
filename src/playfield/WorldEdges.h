#pragma once
// The edges of a level's world. Animals meet a wall just beyond each side of
// the screen and turn back, so none walks out of sight; everything else (a
// crate flung away, a stone) may leave the screen but meets walls and a floor
// further out, below the lowest pit, where it comes to rest. Arrows fly
// through all of them (they leave the screen and retire as before), and
// aiming and walking scans do not see them. An animal that falls below
// `kLostBelow` (into a chasm) is lost to the level. What the floor cannot
// hold (a cut rope's loose pieces are triggers) is taken out of the physics
// once it has fallen through, so it costs no more frames.

#include <vector>

#include "platform/core/Component.h"

namespace engine {
class Rigidbody2D;
}

class WorldEdges : public engine::Behaviour {
public:
    /// The inner faces of the animals' walls (world x); the screen shows ±4.92 at every shape.
    static constexpr float kSideX = 5.0f;
    /// The inner faces of the outer walls, off the screen, that hold everything else.
    static constexpr float kOuterX = 8.0f;
    /// The top of the floor under every pit (world y), below the bottom of the tallest phone screen.
    static constexpr float kFloorTop = -12.5f;
    /// Below this an animal is out of sight for good, whatever the screen.
    static constexpr float kLostBelow = -11.0f;

    /// Whether `layer` is one of the edges' (what an animal that touches it turns back from).
    static bool IsEdgeLayer(int layer);

    /// Below this a body has fallen through the floor (only what collides with nothing does).
    static constexpr float kGoneBelow = kFloorTop - 2.0f;

    void Awake() override;
    void FixedUpdate() override;

private:
    int mSteps = 0;
    std::vector<engine::Rigidbody2D*> mGone;
};
