#pragma once
// The archer of a level: turns the bow to the aim, mirrors itself so it never
// stands upside down, previews the flight as dots while the finger is down,
// and on release launches an arrow with a speed proportional to the drag.

#include <vector>

#include "flow/EventParam.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Cupid : public engine::Behaviour {
public:
    float minDis = 100.0f;  ///< shortest drag (pixels) that fires; the preview never uses less
    float maxDis = 600.0f;  ///< longest drag (pixels) that counts
    float mSpeed = 0.5f;    ///< launch speed per pixel of drag (world units per second per pixel)
    float mOffsetZ = 90.0f;
    bool isTouch = false;

    void OnEnable() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

    void UpdateArcherAngle(const EventParam& param);
    void Draw(const EventParam& param);
    void ShootArrow(const EventParam& param);

    /// The preview of a drag of `length` pixels toward `direction`: the points
    /// the dots stand on, from the bow on. True when the arc ends where it
    /// would hit something (its last point). The HUD's hint draws the
    /// recorded solution's next shot with it.
    bool PreviewPoints(engine::Vec3 direction, float length, std::vector<engine::Vec2>& points) const;

private:
    void AddEvent();
    void RemveEvent();
    std::vector<engine::Vec2> mPoints;  // reused every frame of a press
};
