#include "playfield/PlayfieldComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/Cupid.h"
#include "playfield/Rope.h"
#include "playfield/SandboxLauncher.h"

void RegisterPlayfieldComponents() {
    auto& reg = engine::ComponentRegistry::Global();
    reg.Register<Cupid>("Cupid")
        .Field("minDis", &Cupid::minDis)
        .Field("maxDis", &Cupid::maxDis)
        .Field("mSpeed", &Cupid::mSpeed)
        .Field("mOffsetZ", &Cupid::mOffsetZ);
    reg.Register<Arrow>("Arrow");
    reg.Register<SandboxLauncher>("SandboxLauncher")
        .Field("interval", &SandboxLauncher::interval)
        .Field("speed", &SandboxLauncher::speed)
        .Field("fromAngle", &SandboxLauncher::fromAngle)
        .Field("toAngle", &SandboxLauncher::toAngle)
        .Field("steps", &SandboxLauncher::steps);
    RegisterAnimalComponents();
    RegisterPropComponents();
}
