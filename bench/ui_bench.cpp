// The UI's cost in a frame with the game's window set on screen: a
// full-screen touch layer, the tips window with tips rising (a new one every
// half second, so three or four float at once) and the loading window with
// its bar half full. Update (timelines, tweens, the root's frame work) and
// drawing at 1080 x 1920 headless are measured apart.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/Constants.h"
#include "flow/EventManager.h"
#include "game/GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/tween/GTween.h"
#include "ui/FguiManager.h"
#include "ui/LoadingWnd.h"
#include "ui/TipsWnd.h"

namespace {

// Stands in for the touch window: an invisible full-screen catcher with a button.
class TouchLikeWnd : public UIBase {
protected:
    void OnInit() override {
        IsAnim = false;
        UIBase::OnInit();
    }
};

struct UiScene {
    std::filesystem::path save = std::filesystem::temp_directory_path() / "cupid-ui-bench";
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<TouchLikeWnd> touch;
    int frame = 0;

    UiScene() {
        std::filesystem::create_directories(save);
        engine::EngineConfig c;
        c.saveDir = save;
        c.echoLog = false;
        engine::BootOptions boot;
        boot.openAudio = false;
        engine = BootGame(c, boot);
        engine::GRoot::inst()->followPointer = false;
        FguiManager& ui = FguiManager::Instance();
        ui.Init();

        auto pane = std::make_shared<engine::GComponent>();
        pane->SetSize(engine::GRoot::inst()->width(), engine::GRoot::inst()->height());
        pane->opaque = true;
        if (auto button = engine::UIPackage::CreateComponent("RepublicPackage", "PinkButton")) {
            button->SetPosition(40, 60);
            pane->AddChild(button);
        }
        touch = std::make_shared<TouchLikeWnd>();
        touch->SetContentPane(pane);
        touch->name = FGUIWndName::TouchUI;
        touch->sortingOrder = SortingOrderOf(WndLayer::Midle);
        touch->Show();

        ui.OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip);
        auto* loading = static_cast<LoadingWnd*>(
            ui.OpenWnd<LoadingWnd>(FGUIPkgName::LoadingPkg, LoadingWnd::kWndName, WndLayer::Tip));
        engine::GTween::Kill(loading);  // hold the bar where it is
        loading->SetProgress(50.0f);
        // Past the transition, and into the steady stream of tips.
        for (int i = 0; i < 180; ++i) Step();
    }
    ~UiScene() {
        touch->HideImmediately();
        engine.reset();  // the game's services and windows go with it
    }
    void Step() {
        if (frame++ % 30 == 0)
            EventManager::Instace().EmitEvent(EventKey::OpenTips, EventParam{std::string("They fell in love!")});
        engine->Frame();
    }
};

void BM_UiFrameUpdate(benchmark::State& state) {
    UiScene scene;
    for (auto _ : state) scene.Step();
    state.counters["windows"] = static_cast<double>(engine::GRoot::inst()->windows().size());
    if (UIBase* tips = FguiManager::Instance().GetWndByResName(FGUIWndName::TipsUI))
        state.counters["tips"] = tips->contentPane()->numChildren();
}
BENCHMARK(BM_UiFrameUpdate)->Unit(benchmark::kMicrosecond);

// Drawing only: the scene stands still (the textures are warm).
void BM_UiDraw(benchmark::State& state) {
    UiScene scene;
    engine::RenderModule& render = engine::RenderModule::Of(*scene.engine);
    render.DrawFrame();  // rasterise the art once
    for (auto _ : state) render.DrawFrame();
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMillisecond);

// A frame on screen: the update, then the drawing.
void BM_UiFrameUpdateAndDraw(benchmark::State& state) {
    UiScene scene;
    engine::RenderModule& render = engine::RenderModule::Of(*scene.engine);
    render.DrawFrame();
    for (auto _ : state) {
        scene.Step();
        render.DrawFrame();
    }
}
BENCHMARK(BM_UiFrameUpdateAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
