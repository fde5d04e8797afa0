/*
 * Finds which kinds of prop a level contains and one spot to point at for each. Walk goes down the
 * object tree, KindOf sorts each object by its layer and components, and FindProps puts the finds
 * into the order of HintKinds. A kind is listed at most once, at the place of the first object of
 * that kind the walk meets.
 */
#include "ui/PropHints.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Animal.h"
#include "playfield/MTrigger.h"
#include "playfield/Rope.h"
#include "playfield/Seesaw.h"

using namespace engine;

// The order here is the order of FindProps' result. A kind that KindOf returns but this list lacks
// would be dropped there.
const std::vector<std::string>& HintKinds() {
    static const std::vector<std::string> kinds = {"mirror", "rope", "switch", "seesaw", "crate", "hinge", "springboard"};
    return kinds;
}

namespace {

bool Dynamic(const GameObject& o) {
    const auto* body = o.GetComponent<Rigidbody2D>();
    return body && body->bodyType() == RigidbodyType2D::Dynamic;
}

// The kind of prop `o` is, or "" for none.
std::string KindOf(const GameObject& o, Vec3& where) {
    where = o.transform().position();
    // The layer numbers are looked up once and kept. The >= 0 tests below stop a negative number
    // from matching an object.
    static const int reflector = LayerMask::NameToLayer("Reflector");
    static const int box = LayerMask::NameToLayer("Box");
    static const int bouncy = LayerMask::NameToLayer("Bouncy");
    if (o.layer() == reflector && reflector >= 0) return "mirror";
    if (o.layer() == bouncy && bouncy >= 0) return "springboard";
    if (const auto* rope = o.GetComponent<Rope>()) {
        // The middle of the rope, between what it hangs from and what it holds.
        const GameObject* a = rope->StartPos.Get();
        const GameObject* b = rope->EndPos.Get();
        if (a && b) where = (a->transform().position() + b->transform().position()) * 0.5f;
        return "rope";
    }
    if (o.GetComponent<MTrigger>()) return "switch";
    if (o.GetComponent<Seesaw>()) return "seesaw";
    // Bodies that aren't dynamic, and animals, are no props even on the Box layer; a hinge joint
    // separates "hinge" from "crate".
    if (o.layer() == box && box >= 0 && Dynamic(o) && !o.GetComponent<Animal>())
        return o.GetComponent<HingeJoint2D>() ? "hinge" : "crate";
    return "";
}

void Walk(const GameObject& o, std::vector<PropSighting>& found) {
    // An inactive object ends its whole branch: its children aren't visited either.
    if (!o.activeInHierarchy()) return;
    Vec3 where;
    const std::string kind = KindOf(o, where);
    if (!kind.empty() &&
        std::none_of(found.begin(), found.end(), [&](const PropSighting& s) { return s.kind == kind; }))
        found.push_back({kind, where});
    for (int i = 0; i < o.transform().childCount(); ++i) Walk(o.transform().GetChild(i)->gameObject(), found);
}

}  // namespace

std::vector<PropSighting> FindProps(const GameObject& root) {
    std::vector<PropSighting> found;
    Walk(root, found);
    std::vector<PropSighting> ordered;
    for (const std::string& kind : HintKinds())
        for (const PropSighting& s : found)
            if (s.kind == kind) ordered.push_back(s);
    return ordered;
}
