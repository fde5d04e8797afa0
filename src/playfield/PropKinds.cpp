/*
 * Turns rows of the prop kinds table into checked data and finds the kind that owns a layer.
 * ReadRow takes a row's texts, maps the action words and the layer name to values, and refuses the
 * row with a worded error at the first rule it breaks. Layer names must be registered through
 * Prepare by then, or their lookup fails. OnLayer relies on the rule, kept by ReadRow, that no two
 * kinds share a layer.
 */
#include "playfield/PropKinds.h"

#include <array>
#include <utility>

#include "data/GameLayers.h"
#include "platform/core/Layers.h"

namespace {

// Exact, case-sensitive match; `out` keeps its value when nothing matches. The empty text is
// itself an entry, so a blank cell means None and is no error.
template <class Action, std::size_t N>
bool ActionNamed(const std::array<std::pair<const char*, Action>, N>& names, const std::string& text, Action& out) {
    for (const auto& [name, action] : names)
        if (text == name) {
            out = action;
            return true;
        }
    return false;
}

// Quoted list for error messages; the animal actions give "", "turn", "spring".
template <class Action, std::size_t N>
std::string NamesOf(const std::array<std::pair<const char*, Action>, N>& names) {
    std::string all;
    for (const auto& [name, action] : names) all += (all.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return all;
}

constexpr std::array<std::pair<const char*, ArrowAction>, 6> kArrowActions = {{{"", ArrowAction::None},
                                                                               {"stick", ArrowAction::Stick},
                                                                               {"ride", ArrowAction::Ride},
                                                                               {"drop", ArrowAction::Drop},
                                                                               {"bounce", ArrowAction::Bounce},
                                                                               {"cut", ArrowAction::Cut}}};
constexpr std::array<std::pair<const char*, AnimalAction>, 3> kAnimalActions = {
    {{"", AnimalAction::None}, {"turn", AnimalAction::Turn}, {"spring", AnimalAction::Spring}}};

}  // namespace

bool PropKinds::ReadRow(table::RowReader& row, Map& rows, std::string& error) {
    PropKindData d;
    d.Kind = row.Text("Kind");
    d.Layer = row.Text("Layer");
    d.Prefabs = row.Texts("Prefabs");
    const std::string arrow = row.Text("Arrow");
    const std::string animal = row.Text("Animal");
    d.Sound = row.Text("Sound");
    d.Speed = row.Number("Speed", 0.0f, 10.0f);
    d.Jump = row.Number("Jump", 0.0f, 50.0f);
    d.About = row.Text("About");
    if (!row.Finish(error)) return false;
    const std::string where = "the kind \"" + d.Kind + "\"";
    if (d.Kind.empty()) {
        error = "a row has no kind name";
        return false;
    }
    // A row without a layer skips the lookup and keeps -1, which the checks below read as "no
    // layer".
    if (!d.Layer.empty() && (d.layer = engine::LayerMask::NameToLayer(d.Layer)) < 0) {
        error = where + " names the layer \"" + d.Layer + "\", which the game does not have";
        return false;
    }
    if (!ActionNamed(kArrowActions, arrow, d.arrow)) {
        error = where + " has the arrow action \"" + arrow + "\"; it is one of " + NamesOf(kArrowActions);
        return false;
    }
    if (!ActionNamed(kAnimalActions, animal, d.animal)) {
        error = where + " has the animal action \"" + animal + "\"; it is one of " + NamesOf(kAnimalActions);
        return false;
    }
    // Actions are found through the touched layer, so without one they could not be reached.
    if ((d.arrow != ArrowAction::None || d.animal != AnimalAction::None) && d.layer < 0) {
        error = where + " acts on arrows or animals but has no layer";
        return false;
    }
    // Compares with the rows accepted so far; kinds without a layer may be many.
    for (const auto& [kind, other] : rows)
        if (d.layer >= 0 && other.layer == d.layer) {
            error = where + " shares the layer \"" + d.Layer + "\" with \"" + kind + "\"";
            return false;
        }
    // Copied before `d` is moved from, since the order in which call arguments are evaluated is
    // not fixed.
    std::string id = d.Kind;
    return Add(rows, std::move(id), std::move(d), error);
}

bool PropKinds::Prepare(const std::filesystem::path& assets, std::string& error) {
    return GameLayers::Register(assets, error);
}

const PropKindData* PropKinds::OnLayer(int layer) {
    // Rows without a layer hold -1, so a negative argument would otherwise match one of them.
    if (layer < 0) return nullptr;
    for (const auto& [kind, row] : GetAll())
        if (row.layer == layer) return &row;
    return nullptr;
}
