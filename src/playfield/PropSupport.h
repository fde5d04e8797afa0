#pragma once
// Small lookups shared by the props' sources.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody2D.h"

namespace prop {

inline engine::Rigidbody2D* BodyOf(const engine::Handle<engine::GameObject>& o) {
    return o ? o->GetComponent<engine::Rigidbody2D>() : nullptr;
}

// The animation player of an object, found by its registered name so props need no animation header.
inline engine::Component* AnimatorOf(engine::GameObject* o) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (c->typeName() == "Animator") return c.get();
    return nullptr;
}

}  // namespace prop
