#include "playfield/PlayfieldComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/Cupid.h"
#include "playfield/Rope.h"

void RegisterPlayfieldComponents() {
    auto& reg = engine::ComponentRegistry::Global();
    reg.Register<Cupid>("Cupid")
        .Field("minDis", &Cupid::minDis)
        .Field("maxDis", &Cupid::maxDis)
        .Field("mSpeed", &Cupid::mSpeed)
        .Field("mOffsetZ", &Cupid::mOffsetZ);
    reg.Register<Arrow>("Arrow");
    RegisterAnimalComponents();
    RegisterPropComponents();
}
