/*
 * Counts a timer down each frame and launches an arrow when it runs out, stepping the aim evenly
 * from fromAngle to toAngle and then starting over.
 */
#include "playfield/SandboxLauncher.h"

#include <cmath>

#include "data/Constants.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Arrow.h"

using namespace engine;

void SandboxLauncher::Update() {
    mTimer -= Time::deltaTime();
    if (mTimer > 0.0f) return;
    mTimer += interval;
    const int n = steps > 1 ? steps : 2;
    // With the defaults, mShot 3 gives t = 3/6, an aim of 20 degrees.
    const float t = static_cast<float>(mShot % n) / static_cast<float>(n - 1);
    ++mShot;
    const float a = (fromAngle + (toAngle - fromAngle) * t) * kDeg2Rad;
    const Vec3 dir{std::cos(a), std::sin(a), 0};
    Arrow::Launch(transform().parent(), transform().position(), dir, {dir.x * speed, dir.y * speed});
}
