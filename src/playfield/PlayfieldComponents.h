#pragma once
// Registers the play field's behaviours (cupid, arrow, animal, props, their effects).

namespace engine {
class ComponentRegistry;
}

void RegisterPlayfieldComponents(engine::ComponentRegistry& registry);
