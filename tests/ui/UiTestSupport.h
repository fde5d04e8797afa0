#pragma once
// Shared pieces of the window tests: an engine on the fixed clock whose
// assets are the game's own plus a small package of test windows
// ("WindowKit"), window classes that record their steps, and helpers that
// read what is on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestEngine.h"
#include "flow/EventManager.h"
#include "platform/ui/GRoot.h"
#include "ui/FguiManager.h"
#include "ui/UIBase.h"

namespace uitest {

/// Test windows: full-screen panes with a dimmed "bg" and a panel "AnimCom".
inline constexpr const char* kKit = "WindowKit";
inline constexpr const char* kWindowKitJson = R"({
  "name": "WindowKit",
  "components": {
    "WndA": {"size": [1080, 1920], "children": [
      {"type": "graph", "name": "bg", "width": 1080, "height": 1920, "color": "#00000080"},
      {"type": "component", "name": "AnimCom", "x": 240, "y": 760, "width": 600, "height": 400,
       "children": [{"type": "graph", "name": "n0", "width": 600, "height": 400, "shape": "roundRect", "radius": 40}]}]},
    "WndB": {"size": [1080, 1920], "children": [
      {"type": "graph", "name": "bg", "width": 1080, "height": 1920, "color": "#00000080"},
      {"type": "component", "name": "AnimCom", "x": 240, "y": 760, "width": 600, "height": 400}]},
    "WndC": {"size": [1080, 1920], "children": [
      {"type": "graph", "name": "bg", "width": 1080, "height": 1920, "color": "#00000080"},
      {"type": "component", "name": "AnimCom", "x": 240, "y": 760, "width": 600, "height": 400}]},
    "WndD": {"size": [1080, 1920], "children": [
      {"type": "graph", "name": "bg", "width": 1080, "height": 1920, "color": "#00000080"},
      {"type": "component", "name": "AnimCom", "x": 240, "y": 760, "width": 600, "height": 400}]}
  }
})";

/// A window that writes each of its steps ("init", "showAnim", "shown", "hideAnim", "hidden").
class LoggedWnd : public UIBase {
public:
    std::vector<std::string> steps;
    int Count(std::string_view step) const { return static_cast<int>(std::count(steps.begin(), steps.end(), step)); }

protected:
    void OnInit() override {
        steps.emplace_back("init");
        UIBase::OnInit();
    }
    void OnShown() override {
        UIBase::OnShown();
        steps.emplace_back("shown");
    }
    void OnHide() override {
        UIBase::OnHide();
        steps.emplace_back("hidden");
    }
    void DoShowAnimation() override {
        steps.emplace_back("showAnim");
        UIBase::DoShowAnimation();
    }
    void DoHideAnimation() override {
        steps.emplace_back("hideAnim");
        UIBase::DoHideAnimation();
    }
};

/// A logged window with fixed flags, set in its creation step as the game's windows do.
template <bool Anim, int Type, bool Opcity>
class FlagWnd : public LoggedWnd {
protected:
    void OnInit() override {
        IsAnim = Anim;
        AnimType = Type;
        isOpcity = Opcity;
        LoggedWnd::OnInit();
    }
};
using PlainWnd = FlagWnd<false, 1, false>;   ///< shows and leaves at once, alone
using CoveredWnd = FlagWnd<false, 1, true>;  ///< shows at once under the transition
using PopWnd = FlagWnd<true, 1, true>;       ///< pops its panel
using FadeWnd = FlagWnd<true, 2, true>;      ///< fades its panel

/// A fresh engine (1080 × 1920 unless restarted with another size) with the
/// window manager initialised, and clean singletons before and after.
class UiTest : public testutil::EngineTest {
protected:
    UiTest() {
        WriteAssets();
        Restart(1080, 1920);
    }

    /// A new engine with the screen `w` × `h` pixels: a new game, so the manager starts over.
    void Restart(int w, int h) {
        EngineTest::Restart(w, h, assets.path());
        root = engine::GRoot::inst();
        root->followPointer = false;
        Mgr().Init();
    }

    static FguiManager& Mgr() { return FguiManager::Instance(); }

    template <class T = PlainWnd>
    LoggedWnd* Open(const char* name, WndLayer layer = WndLayer::Midle, FguiManager::Param param = std::nullopt) {
        return static_cast<LoggedWnd*>(Mgr().OpenWnd<T>(kKit, name, layer, std::move(param)));
    }
    static LoggedWnd* Logged(std::string_view name) {
        return static_cast<LoggedWnd*>(FguiManager::Instance().GetWndByResName(name));
    }

    /// Names of the windows on the root, bottom to top.
    std::vector<std::string> OnScreen() const {
        std::vector<std::string> names;
        for (const engine::Window* w : root->windows()) names.push_back(w->name);
        return names;
    }
    bool IsOnScreen(std::string_view name) const {
        auto names = OnScreen();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    /// Names in the Top waiting line, first first.
    static std::vector<std::string> Waiting() {
        std::vector<std::string> names;
        for (const UIBase* w : FguiManager::Instance().topWaitingList()) names.push_back(w->name);
        return names;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    /// Frames until `seconds` of game time have passed (rounded to whole frames).
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    engine::LogSink& Log() { return engine->Log(); }

    testutil::TempDir assets;
    engine::GRoot* root = nullptr;

private:
    // Copies of the game's assets (the game refuses links that lead out of its assets folder), plus the test package.
    void WriteAssets() {
        namespace fs = std::filesystem;
        const fs::path game = CUPID_ASSETS_DIR;
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "Fgui")
                fs::copy(e.path(), assets.path() / e.path().filename(), fs::copy_options::recursive);
        fs::create_directories(assets.path() / "Fgui");
        for (const auto& e : fs::directory_iterator(game / "Fgui"))
            fs::copy(e.path(), assets.path() / "Fgui" / e.path().filename(), fs::copy_options::recursive);
        std::ofstream(assets.path() / "Fgui" / "WindowKit.json") << kWindowKitJson;
    }
};

}  // namespace uitest
