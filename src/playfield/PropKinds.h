#pragma once
// The kinds of props, as data: Config/Props.json holds one row a kind with
// its layer, what an arrow does on touching it, what a walking animal does,
// the sound of an arrow's touch, the templates of the kind and a line about
// it. `Arrow` and `Animal` act by the row of the layer they touch; the level
// checker takes the kind names from it (a level's "needs"), the prefab
// generator the templates' layers and docs/assets.md its table of kinds.
//
// A new kind whose arrow and animal do what an existing kind's do (stick,
// ride, drop, bounce at some speed, cut; turn, spring up at some speed) is a
// row here, its templates and its art.

#include <string>
#include <vector>

#include "data/ConfigTable.h"

enum class ArrowAction {
    None,    ///< "": the prop's own component reacts (a switch, a knot)
    Stick,   ///< "stick": stops in it for good
    Ride,    ///< "ride": sticks and rides along, nudging a loose prop by a tenth of its speed
    Drop,    ///< "drop": stops dead and falls
    Bounce,  ///< "bounce": leaves mirrored about the surface, at `Speed` times its speed
    Cut,     ///< "cut": cuts the rope segment it passes and flies on
};

enum class AnimalAction {
    None,    ///< "": stands and walks on it as on any body
    Turn,    ///< "turn": a walker meeting it turns back
    Spring,  ///< "spring": an animal landing or walking on it is thrown up at `Jump` units/s
};

struct PropKindData {
    std::string Kind;                  ///< row key: the kind's name in reports and a level's "needs"
    std::string Layer;                 ///< the layer its props are on ("" for none of its own)
    int layer = -1;                    ///< that layer's number
    std::vector<std::string> Prefabs;  ///< its templates under "Prefab/"
    ArrowAction arrow = ArrowAction::None;
    AnimalAction animal = AnimalAction::None;
    std::string Sound;  ///< played when an arrow touches it ("" for none)
    float Speed = 0;    ///< Bounce: the arrow's speed after, as a share of its speed before
    float Jump = 0;     ///< Spring: the animal's upward speed after (world units per second)
    std::string About;  ///< one line for the docs
};

class PropKinds : public ConfigTable<PropKinds, PropKindData> {
public:
    /// The kind whose props are on `layer`, or null.
    static const PropKindData* OnLayer(int layer);

private:
    friend ConfigTable;
    static constexpr const char* kFile = "Config/Props";
    static constexpr const char* kWhat = "prop kinds table";
    static bool ReadRow(table::RowReader& row, Map& rows, std::string& error);
    /// The kinds name layers: the game's layer names come first.
    static bool Prepare(const std::filesystem::path& assets, std::string& error);
};
