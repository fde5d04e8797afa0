#pragma once
// A plain sprite in the scene, for the tests that draw pictures.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"

namespace testutil {

/// A new object named after its picture, at `pos`, drawing `path` at `size` world units.
inline engine::SpriteRenderer* PlaceSprite(engine::Engine& game, const char* path, engine::Vec3 pos,
                                           engine::Vec2 size) {
    engine::GameObject* o = game.GetWorld().CreateGameObject(path);
    o->transform().SetPosition(pos);
    auto* s = o->AddComponent<engine::SpriteRenderer>();
    s->sprite = path;
    s->size = size;
    return s;
}

}  // namespace testutil
