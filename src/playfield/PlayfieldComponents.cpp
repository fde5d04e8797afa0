/*
 * Binds component names and field names to the play field's classes and member pointers, through
 * one public entry point that also hands over to the animal, prop and effect registrations. The
 * names are string literals, so renaming a C++ member leaves the registered name as it was.
 */
#include "playfield/PlayfieldComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/BowPose.h"
#include "playfield/Cupid.h"
#include "playfield/Fx.h"
#include "playfield/Jiedian.h"
#include "playfield/MTrigger.h"
#include "playfield/Rope.h"
#include "playfield/SandboxLauncher.h"
#include "playfield/Seesaw.h"
#include "playfield/SetMatOffset.h"
#include "playfield/WorldGround.h"

namespace {

void RegisterPropComponents(engine::ComponentRegistry& reg) {
    // An uncut rope whose EndPos is empty is passed over by DeadEndWatch when it looks for
    // something left to shoot.
    reg.Register<Rope>("Rope")
        .Field("StartPos", &Rope::StartPos)
        .Field("EndPos", &Rope::EndPos)
        .Field("IsTrigger", &Rope::IsTrigger)
        .Field("IsFall", &Rope::IsFall)
        .Field("IsKinematic", &Rope::IsKinematic)
        .Field("Rate", &Rope::Rate);
    // Without a target, a seesaw never counts in DeadEndWatch as a way for a falling stone to help
    // a pair.
    reg.Register<Seesaw>("Seesaw").Field("target", &Seesaw::target).Field("direction", &Seesaw::direction);
    reg.Register<MTrigger>("MTrigger").Field("Triggers", &MTrigger::Triggers);
    reg.Register<SetMatOffset>("SetMatOffset").Field("time", &SetMatOffset::time);
    reg.Register<Jiedian>("Jiedian");
    reg.Register<WorldGround>("WorldGround").Field("secondWorld", &WorldGround::secondWorld);
}

}  // namespace

void RegisterPlayfieldComponents(engine::ComponentRegistry& reg) {
    // These values set the launch speed together: with the defaults, a 100 pixel drag gives 100 *
    // 0.5 = 50, and drags beyond 600 stay at 300. isTouch is left out because it is per-drag state
    // that ShootArrow resets.
    reg.Register<Cupid>("Cupid")
        .Field("minDis", &Cupid::minDis)
        .Field("maxDis", &Cupid::maxDis)
        .Field("mSpeed", &Cupid::mSpeed)
        .Field("mOffsetZ", &Cupid::mOffsetZ);
    reg.Register<Arrow>("Arrow");
    reg.Register<BowPose>("BowPose")
        .Field("maxPull", &BowPose::maxPull)
        .Field("recoil", &BowPose::recoil)
        .Field("recoilTime", &BowPose::recoilTime)
        .Field("reloadTime", &BowPose::reloadTime);
    reg.Register<SandboxLauncher>("SandboxLauncher")
        .Field("interval", &SandboxLauncher::interval)
        .Field("speed", &SandboxLauncher::speed)
        .Field("fromAngle", &SandboxLauncher::fromAngle)
        .Field("toAngle", &SandboxLauncher::toAngle)
        .Field("steps", &SandboxLauncher::steps);
    RegisterAnimalComponents(reg);
    RegisterPropComponents(reg);
    RegisterFxComponents(reg);
}
