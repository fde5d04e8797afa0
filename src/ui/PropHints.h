#pragma once
// The kinds of prop a level holds, for the HUD's one-time hints: the first
// level with a mirror, a rope, a switch, a seesaw, a crate or a hinged plank
// shows what that prop does, pointing at it.

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
}

struct PropSighting {
    std::string kind;    ///< "mirror", "rope", "switch", "seesaw", "crate", "hinge"
    engine::Vec3 where;  ///< world position of the first prop of that kind
};

/// Every prop kind in the list order of the hints.
const std::vector<std::string>& HintKinds();

/// The prop kinds under `root` (active objects only), each once, in
/// HintKinds() order, with where the first of each kind stands.
std::vector<PropSighting> FindProps(const engine::GameObject& root);
