#include "app/StateReport.h"

#include "audio/MusicManager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"
#include "playfield/Animal.h"
#include "playfield/Arrow.h"
#include "playfield/Cupid.h"
#include "ui/LevelHint.h"

namespace app {

namespace {
// Rounds to six decimals so the same run prints the same text and sums of
// 1/60 s do not show their last bits.
double Tidy(double v) { return std::round(v * 1e6) / 1e6; }

// The same vector is passed for each root object, so the result spans the whole world; callers
// start with an empty one.
template <class T>
void Collect(engine::World& world, std::vector<T*>& out) {
    for (const auto& root : world.roots()) root->GetComponentsInChildren<T>(out, false);
}

// The screen rectangle [x, y, width, height] (pixels, origin top-left) that
// holds an object's four corners as drawn.
nlohmann::ordered_json ScreenRect(const engine::GRoot& root, const engine::GObject& o) {
    // The corners are converted one by one, since a rotated or scaled object need not stay aligned
    // with the screen. The result is then the box around it.
    const engine::Vec2 corners[] = {{0, 0}, {o.width(), 0}, {o.width(), o.height()}, {0, o.height()}};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 p = root.LocalToGlobal(o.LocalToRoot(corners[i]));
        // The first corner sets the bounds. Starting from the zeros instead would pull the screen
        // origin into the box: an object from x 100 to 340 would report x 0 and width 340 rather
        // than 100 and 240.
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    return {Tidy(x0), Tidy(y0), Tidy(x1 - x0), Tidy(y1 - y0)};
}

// Each window on screen and its named children two levels down, by the paths
// tap-ui takes ("WinUI", "WinUI/AnimCom", "WinUI/AnimCom/n2"); objects not on
// screen are left out, and of two with one path the first, as tap-ui finds it.
// Each window on screen and its named children two levels down, by the paths `tap-ui` takes,
// windows from the bottom up.
template <class Visit>
void ForEachNamed(const engine::GRoot& root, Visit&& visit) {
    for (const engine::Window* w : root.windows()) {
        visit(w->name, *w);
        const engine::GComponent* pane = w->contentPane();
        if (!pane) continue;
        for (const auto& child : pane->children()) {
            if (child->name.empty()) continue;
            const std::string path = w->name + "/" + child->name;
            visit(path, *child);
            if (const engine::GComponent* c = child->asCom())
                for (const auto& grand : c->children())
                    if (!grand->name.empty()) visit(path + "/" + grand->name, *grand);
        }
    }
}

nlohmann::ordered_json UiRects(const engine::GRoot& root) {
    nlohmann::ordered_json ui = nlohmann::ordered_json::object();
    ForEachNamed(root, [&](const std::string& path, const engine::GObject& o) {
        if (!o.onStage() || ui.contains(path)) return;
        ui[path] = ScreenRect(root, o);
    });
    return ui;
}

// The text of each text field among those objects, by the same paths: what a
// player reads on screen now.
nlohmann::ordered_json UiTexts(const engine::GRoot& root) {
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    ForEachNamed(root, [&](const std::string& path, const engine::GObject& o) {
        const auto* t = dynamic_cast<const engine::GTextField*>(&o);
        if (!t || !o.onStage() || texts.contains(path)) return;
        texts[path] = t->text();
    });
    return texts;
}

// Brings an angle into the range above -180 up to and including 180. After fmod the value lies
// strictly between -360 and 360, so one correction is enough: 270 becomes -90, -190 becomes 170,
// and -180 becomes 180.
float SignedAngle(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}
}  // namespace

std::string BuildStateLine(engine::Engine& engine) {
    using json = nlohmann::ordered_json;
    json j;
    j["frame"] = engine.GetTime().frameCount();
    j["time"] = Tidy(engine.GetTime().timeAsDouble());
    // The game clock stands still while the play is paused (settings open over a level).
    j["paused"] = engine.GetTime().timeScale() == 0.0f;

    json windows = json::array();
    if (auto* root = engine.GetModule<engine::GRoot>())
        for (const engine::Window* w : root->windows()) windows.push_back(w->name);
    j["windows"] = windows;

    LocalData& data = LocalData::Instance();
    json saved;
    saved["Level"] = data.Level();
    saved["Money"] = data.Money();
    saved["ArrowState"] = data.ArrowState();
    saved["ActiveBgm"] = data.ActiveBgm();
    saved["ActiveSound"] = data.ActiveSound();
    saved["Virabe"] = data.Virabe();
    saved["BabyList"] = data.BabyList();
    saved["PropHintsSeen"] = data.PropHintsSeen();
    saved["FreeHintLevel"] = data.FreeHintLevel();

    LevelManager& levels = LevelManager::Instance();
    GameControl& control = GameControl::Instance();
    // The best stars of the levels of the current stage that have been passed, by level number.
    json stars = json::object();
    const int stage = control.GetStage();
    for (int n = std::max(1, (stage - 1) * 10); n < stage * 10; ++n)
        if (const int best = data.BestStars(n)) stars[std::to_string(n)] = best;
    saved["Stars"] = stars;
    j["saved"] = saved;

    json level;
    level["id"] = levels.curLevelId();
    level["number"] = levels.GetCurLevel();
    level["chosen"] = levels.chosenLevel();  // a level picked on the map (0: the saved one)
    level["target"] = levels.GetLevelTargetCount();
    level["pairs"] = control.matchNum() / 2;
    level["arrows"] = control.arrowsUsed();
    level["par"] = levels.GetPar() > 0 ? json(levels.GetPar()) : json(nullptr);
    level["stars"] = control.levelPassed() ? levels.lastStars() : 0;
    if (engine::Transform* w = control.StayMatchTrans())
        level["waiting"] = w->gameObject().name();
    else
        level["waiting"] = nullptr;
    j["level"] = level;

    engine::World& world = engine.GetWorld();
    std::vector<Animal*> animals;
    Collect(world, animals);
    json animalList = json::array();
    for (const Animal* a : animals) {
        const engine::Vec3 p = a->transform().position();
        animalList.push_back({{"name", a->gameObject().name()},
                              {"id", a->ID},
                              {"state", a->stateName()},
                              {"x", Tidy(p.x)},
                              {"y", Tidy(p.y)}});
        // Only an animal that fell out of the level says so.
        if (a->lost()) animalList.back()["lost"] = true;
    }
    j["animals"] = animalList;

    std::vector<Cupid*> cupids;
    Collect(world, cupids);
    if (!cupids.empty()) {
        const Cupid* c = cupids.front();
        const engine::Vec3 p = c->transform().position();
        j["cupid"] = {{"x", Tidy(p.x)},
                      {"y", Tidy(p.y)},
                      {"angle", Tidy(SignedAngle(c->transform().localEulerAngles().z))},
                      {"mirrored", c->transform().localScale().y < 0}};
    } else {
        j["cupid"] = nullptr;
    }

    std::vector<Arrow*> arrows;
    Collect(world, arrows);
    json arrowList = json::array();
    for (const Arrow* a : arrows) {
        const engine::Vec3 p = a->transform().position();
        arrowList.push_back({{"x", Tidy(p.x)}, {"y", Tidy(p.y)}, {"state", a->stateName()}});
    }
    j["arrows"] = arrowList;

    int dots = 0;
    json arcEnd = nullptr;  // the last dot shown: where the arc ends (on what it would hit, if anything)
    if (engine::GameObject* points = world.Find(SceneNames::Points))
        for (int i = 0; i < points->transform().childCount(); ++i) {
            const engine::GameObject& dot = points->transform().GetChild(i)->gameObject();
            if (!dot.activeSelf()) continue;
            ++dots;
            const engine::Vec3 p = dot.transform().position();
            arcEnd = {Tidy(p.x), Tidy(p.y)};
        }
    j["dots"] = dots;
    j["arcEnd"] = arcEnd;
    // The bought hint: the ghost arc's dots on screen, and whether the next one is free.
    json hint = {{"dots", LevelHint::DotsShown()}, {"free", LevelHint::NextIsFree()}, {"price", LevelHint::kPrice}};
    float hx = 0, hy = 0;
    hint["end"] = LevelHint::GhostEnd(hx, hy) ? json{Tidy(hx), Tidy(hy)} : json(nullptr);
    j["hint"] = hint;

    json sounds = json::array();
    if (auto* audio = engine.GetModule<engine::AudioModule>())
        for (auto& s : audio->TakeStartedSounds()) sounds.push_back(s);
    j["sounds"] = sounds;

    json analytics = json::array();
    json ads = json::array();
    if (auto* sdk = engine.GetModule<engine::SdkModule>()) {
        for (const auto& e : sdk->recorder().TakeAnalytics()) {
            json ev;
            ev["name"] = e.name;
            for (const auto& p : e.params) ev[p.name] = p.value;
            analytics.push_back(ev);
        }
        for (auto& a : sdk->recorder().TakeAds()) ads.push_back(a);
    }
    j["analytics"] = analytics;
    j["ads"] = ads;

    json log = json::array();
    for (const auto& line : engine.Log().TakeNew()) log.push_back(line.text);
    j["log"] = log;
    const std::string music = MusicManager::Instance().PlayingBGM();
    j["music"] = music.empty() ? json(nullptr) : json(music);

    if (auto* root = engine.GetModule<engine::GRoot>()) {
        j["ui"] = UiRects(*root);
        j["texts"] = UiTexts(*root);
    } else {
        j["ui"] = json::object();
        j["texts"] = json::object();
    }
    // Invalid UTF-8 in a log line must not break the line: replace it.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace app
