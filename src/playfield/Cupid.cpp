#include "playfield/Cupid.h"

#include <cmath>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Arrow.h"

namespace {
// A hit closer than this to the last dot (world units) gets no dot of its own.
constexpr float kHitDotGap = 0.05f;
}  // namespace

using namespace engine;

void Cupid::OnEnable() { AddEvent(); }
void Cupid::OnDestroy() { RemveEvent(); }

void Cupid::AddEvent() {
    EventManager& bus = EventManager::Instace();
    bus.AddEvent(EventKey::UpdateArcherAngle, CallBack::Bind<&Cupid::UpdateArcherAngle>(this));
    bus.AddEvent(EventKey::DrawPos, CallBack::Bind<&Cupid::Draw>(this));
    bus.AddEvent(EventKey::ShootArrow, CallBack::Bind<&Cupid::ShootArrow>(this));
}

void Cupid::RemveEvent() {
    EventManager& bus = EventManager::Instace();
    bus.RemoveEvent(EventKey::UpdateArcherAngle, CallBack::Bind<&Cupid::UpdateArcherAngle>(this));
    bus.RemoveEvent(EventKey::DrawPos, CallBack::Bind<&Cupid::Draw>(this));
    bus.RemoveEvent(EventKey::ShootArrow, CallBack::Bind<&Cupid::ShootArrow>(this));
}

void Cupid::UpdateArcherAngle(const EventParam& param) {
    const float angle = param.GetFloat(0);
    if (std::isnan(angle)) return;
    Transform& t = transform();
    Vec3 e = t.localEulerAngles();
    t.SetLocalEulerAngles({e.x, e.y, angle});
    Vec3 s = t.localScale();
    // Past 90 degrees either way the bow is mirrored: 120 gives a negative y scale, 60 a positive
    // one. Taking the absolute value first keeps repeated events from flipping it back and forth.
    s.y = (angle > mOffsetZ || angle < -mOffsetZ) ? -std::fabs(s.y) : std::fabs(s.y);
    t.SetLocalScale(s);
    // isTouch limits the draw sound to once per press; ShootArrow clears it, even for a cancelled
    // shot.
    if (!isTouch) {
        isTouch = true;
        MusicManager::Instance().PlaySound(Audio::Lagong);
    }
}

void Cupid::Draw(const EventParam& param) {
    const bool endsOnHit = PreviewPoints(param.GetVec3(1), param.GetFloat(0), mPoints);
    // The dots of the last frame move to this frame's arc; the surplus hides.
    GameControl::Instance().CreatePoints(mPoints, endsOnHit);
}

bool Cupid::PreviewPoints(Vec3 direction, float length, std::vector<Vec2>& points) const {
    const Vec3 dir = direction.Normalized();
    float power = length;
    if (power < minDis) power = minDis;
    if (power > maxDis) power = maxDis;
    const Vec2 v{dir.x * mSpeed * power, dir.y * mSpeed * power};
    const Vec3 p = transform().position();
    const Vec2 p0{p.x, p.y};
    points.clear();
    points.push_back(p0);
    // Nothing moves between the casts: pick up transform changes once, not once a cast.
    Physics2D::SyncTransforms();
    const bool autoSync = Physics2D::autoSyncTransforms();
    bool endsOnHit = false;
    Physics2D::SetAutoSyncTransforms(false);
    for (int k = 1; k <= 49; ++k) {
        const float t = static_cast<float>(k) * 0.02f * 3.0f;
        const Vec2 c = Arrow::FlightPoint(p0, v, t);
        const Vec2 last = points.back();
        const Vec2 seg = c - last;
        if (const RaycastHit2D hit = Physics2D::Raycast(last, seg, seg.Magnitude())) {
            // The arc reaches what the arrow would hit first: one more dot where it touches.
            if ((hit.point - last).Magnitude() > kHitDotGap) points.push_back(hit.point);
            endsOnHit = true;
            break;
        }
        points.push_back(c);
    }
    Physics2D::SetAutoSyncTransforms(autoSync);
    return endsOnHit;
}

void Cupid::ShootArrow(const EventParam& param) {
    isTouch = false;
    const Vec3 dir = param.GetVec3(0).Normalized();
    const float length = param.GetFloat(1);
    // Every release twangs the bow, also one too short to fire an arrow.
    MusicManager::Instance().PlaySound(Audio::Shoot);
    if (length < minDis) return;
    float power = length;
    if (power > maxDis) power = maxDis;
    if (!Arrow::Launch(transform().parent(), transform().position(), dir,
                       {power * dir.x * mSpeed, power * dir.y * mSpeed}))
        return;
    GameControl::Instance().CountArrow();
}
