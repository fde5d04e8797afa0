/*
 * Sells the next shot of a level's recorded solution and draws it as a row of dots. Use picks the
 * drag by the number of arrows already shot, takes the payment, lets the Cupid preview the flight
 * and builds the dots under one ghost object. The queries and Hide reach that object through
 * Ghost, which accepts it only while it hangs under the present level root. gShownFor means
 * something only while such a ghost exists.
 */
#include "ui/LevelHint.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "data/Constants.h"
#include "data/Level_Config.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "playfield/Cupid.h"

using namespace engine;

namespace {

constexpr const char* kGhostName = "HintArc";
// The ghost's dots: gold, a little see-through, drawn under the aiming dots.
constexpr Color kGhostColour{1.0f, 0.84f, 0.3f, 0.85f};
constexpr Vec2 kGhostDotSize{0.3f, 0.3f};
constexpr int kGhostOrder = 45;

GameObject* LevelRoot() {
    Engine* e = Engine::Current();
    return e ? e->GetWorld().Find(SceneNames::GameLevel) : nullptr;
}

// The ghost on show: made only by Use, under the level root. The HUD asks every
// frame, and a lookup by name would walk every arrow the level keeps.
Handle<GameObject> gGhost;

GameObject* Ghost() {
    // A ghost under a replaced level counts as none. The separate parent check matters when there
    // is no level root: without it, a ghost with no parent would match null against null.
    GameObject* ghost = gGhost.Get();
    return ghost && ghost->parentObject() && ghost->parentObject() == LevelRoot() ? ghost : nullptr;
}

int gShownFor = -1;

// The drags of the level's recorded solution, in design pixels (y down).
std::vector<std::array<float, 4>> SolutionDrags() {
    std::vector<std::array<float, 4>> drags;
    const Level_ConfigData* row = Level_Config::Get(LevelManager::Instance().curLevelId());
    if (!row) return drags;
    auto tmpl = Resources::Load(std::string(LoadResUrl::Level) + row->Level);
    if (!tmpl) return drags;
    const auto it = tmpl->extras().find("solution");
    if (it == tmpl->extras().end() || !it->is_array()) return drags;
    for (const auto& step : *it) {
        if (!step.is_object()) continue;
        const auto d = step.find("drag");
        if (d == step.end() || !d->is_array() || d->size() != 4) continue;
        std::array<float, 4> v{};
        bool ok = true;
        for (std::size_t i = 0; i < 4; ++i) {
            // After the first bad number ok stays false and the rest are not read, so a
            // half-filled drag never reaches the list.
            ok = ok && (*d)[i].is_number() && std::isfinite((*d)[i].get<double>());
            if (ok) v[i] = static_cast<float>((*d)[i].get<double>());
        }
        if (ok) drags.push_back(v);
    }
    return drags;
}

}  // namespace

// Taking the free hint stores the level's number, which turns this false: with 7 stored, level 7
// costs coins and level 8 is free.
bool LevelHint::NextIsFree() { return LevelManager::Instance().GetCurLevel() > LocalData::Instance().FreeHintLevel(); }

int LevelHint::ShownFor() { return Ghost() ? gShownFor : -1; }

int LevelHint::DotsShown() {
    GameObject* ghost = Ghost();
    if (!ghost || !ghost->activeSelf()) return 0;
    return ghost->transform().childCount();
}

bool LevelHint::GhostEnd(float& x, float& y) {
    GameObject* ghost = Ghost();
    if (!ghost || ghost->transform().childCount() == 0) return false;
    // Use adds the dots in the order of the flight, so the last child is its far end.
    const Vec3 p = ghost->transform().GetChild(ghost->transform().childCount() - 1)->position();
    x = p.x;
    y = p.y;
    return true;
}

void LevelHint::Hide() {
    if (GameObject* ghost = Ghost()) DestroyImmediate(ghost);
    gShownFor = -1;
}

LevelHint::Result LevelHint::Use() {
    GameControl& control = GameControl::Instance();
    GameObject* level = LevelRoot();
    Cupid* cupid = level ? level->GetComponentInChildren<Cupid>() : nullptr;
    if (!cupid || control.levelPassed()) return Result::NotNow;
    const int shot = control.arrowsUsed();
    if (Ghost() && gShownFor == shot) return Result::Already;
    const auto drags = SolutionDrags();
    // Shots count from zero: after two arrows the third drag is due, and with three drags a count
    // of 3 leaves none.
    if (shot >= static_cast<int>(drags.size())) return Result::NoneLeft;
    // The refusals above return before the save is touched. With 29 coins the hint is refused here
    // as well; with 30 it leaves 0.
    LocalData& saved = LocalData::Instance();
    if (NextIsFree()) {
        saved.SetFreeHintLevel(LevelManager::Instance().GetCurLevel());
    } else {
        if (saved.Money() < kPrice) return Result::NoCoins;
        saved.SetMoney(saved.Money() - kPrice);
    }
    // The drag as the finger makes it on the 1080 x 1920 design screen; its flight is the
    // same with either aiming gesture (pulling back, the finger goes the other way).
    const auto& d = drags[static_cast<std::size_t>(shot)];
    // The recorded y grows downward, the preview's upward, so y changes sign: a drag from (500,
    // 900) to (400, 1100) becomes (-100, -200).
    const Vec3 drag{d[2] - d[0], -(d[3] - d[1]), 0};
    std::vector<Vec2> points;
    cupid->PreviewPoints(drag, drag.Magnitude(), points);
    // The old ghost has to go before gGhost is overwritten, since that handle is the way to reach
    // it. Hide also resets gShownFor, which is why it is set at the end.
    Hide();
    GameObject* ghost = Engine::Current()->GetWorld().CreateGameObject(kGhostName, &level->transform());
    gGhost = ghost;
    // Point 0 gets no dot, so 20 points make 19 dots at most.
    for (std::size_t i = 1; i < points.size(); ++i) {
        GameObject* dot = Instantiate(LoadResUrl::Point, &ghost->transform());
        if (!dot) break;
        dot->transform().SetPosition({points[i].x, points[i].y, 0});
        if (auto* r = dot->GetComponent<SpriteRenderer>()) {
            r->color = kGhostColour;
            r->size = kGhostDotSize;
            r->sortingOrder = kGhostOrder;
        }
    }
    gShownFor = shot;
    return Result::Shown;
}
