// Headless pictures of the tips and loading windows for a look by eye
// (written to $CUPID_UI_SHOTS, default /tmp/ui-shots). The checks here are
// only that the pictures could be taken, never what they look like.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UiTestSupport.h"
#include "data/Constants.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/tween/GTween.h"
#include "ui/GuideWnd.h"
#include "ui/LoadingWnd.h"
#include "ui/TipsWnd.h"

using namespace uitest;

namespace {

std::filesystem::path ShotDir() {
    const char* env = std::getenv("CUPID_UI_SHOTS");
    std::filesystem::path dir = env && *env ? env : "/tmp/ui-shots";
    std::filesystem::create_directories(dir);
    return dir;
}

// A stand-in for the play field under the windows: sky, hills and ground.
// Like the game's full-screen windows, it arrives under the transition.
class FieldWnd : public UIBase {
protected:
    void OnInit() override {
        IsAnim = false;
        UIBase::OnInit();
    }
};

std::shared_ptr<FieldWnd> Backdrop(float w, float h) {
    auto pane = std::make_shared<engine::GComponent>();
    pane->SetSize(w, h);
    auto add = [&](engine::GraphShape shape, float x, float y, float gw, float gh, engine::Color c) {
        auto g = std::make_shared<engine::GGraph>();
        g->shape = shape;
        g->color = c;
        g->SetPosition(x, y);
        g->SetSize(gw, gh);
        pane->AddChild(g);
    };
    add(engine::GraphShape::Rect, 0, 0, w, h, {0.56f, 0.82f, 0.98f, 1});
    add(engine::GraphShape::Ellipse, 80, 260, 360, 140, {1, 1, 1, 0.9f});
    add(engine::GraphShape::Ellipse, 640, 420, 320, 120, {1, 1, 1, 0.9f});
    add(engine::GraphShape::Ellipse, -300, h - 700, 1100, 600, {0.55f, 0.80f, 0.38f, 1});
    add(engine::GraphShape::Ellipse, 400, h - 640, 1100, 600, {0.48f, 0.74f, 0.33f, 1});
    add(engine::GraphShape::Rect, 0, h - 420, w, 420, {0.43f, 0.70f, 0.29f, 1});
    add(engine::GraphShape::RoundRect, 160, h - 520, 280, 60, {0.62f, 0.42f, 0.27f, 1});
    add(engine::GraphShape::RoundRect, 640, h - 620, 300, 60, {0.62f, 0.42f, 0.27f, 1});
    auto wnd = std::make_shared<FieldWnd>();
    wnd->SetContentPane(pane);
    wnd->name = "PlayField";
    wnd->sortingOrder = 300;
    return wnd;
}

class TipsLoadingScreenshots : public UiTest {
protected:
    void Save(const char* file) {
        std::string error;
        const auto path = ShotDir() / file;
        EXPECT_TRUE(engine::RenderModule::Of(*engine).SaveScreenshot(path, error)) << path << ": " << error;
    }
};

}  // namespace

TEST_F(TipsLoadingScreenshots, TwoTipsUnderTheTransitionAndTheLoadingBarHalfway) {
    auto field = Backdrop(root->width(), root->height());
    field->Show();
    Mgr().OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip);
    EventManager::Instace().EmitEvent(EventKey::OpenTips, EventParam{std::string("They fell in love!")});
    Frames(30);
    EventManager::Instace().EmitEvent(EventKey::OpenTips, EventParam{std::string("No baby this time")});
    Frames(3);
    // The field comes back (as after a level) under a new transition.
    field->HideImmediately();
    field->Show();
    Frames(12);  // the transition is mid-way
    Save("tips_transition.png");
    Frames(15);  // the transition is over; the tips still rise
    Save("tips.png");
    field->HideImmediately();

    Restart(1080, 1920);
    auto* loading = static_cast<LoadingWnd*>(
        Mgr().OpenWnd<LoadingWnd>(FGUIPkgName::LoadingPkg, LoadingWnd::kWndName, WndLayer::Tip));
    ASSERT_NE(loading, nullptr);
    Frames(18);  // about half way, under the transition
    Save("loading_transition.png");
    engine::GTween::Kill(loading);  // hold the count for a still picture
    Seconds(0.5);
    loading->SetProgress(50.0f);
    Save("loading_50.png");

    // The tutorial's hints where the layout puts them (no camera to pin them to).
    Restart(1080, 1920);
    field = Backdrop(root->width(), root->height());
    field->Show();
    Seconds(0.5);
    for (int step : {1, 4}) {
        Mgr().OpenWnd<GuideWnd>(FGUIPkgName::GuidePkg, FGUIWndName::GuideUI, WndLayer::Guide,
                                std::vector<engine::UIValue>{step, engine::Vec3{}});
        Seconds(0.45);
        Save(step == 1 ? "guide_1.png" : "guide_4.png");
        Mgr().CloseWnd(FGUIWndName::GuideUI);
    }
    field->HideImmediately();
}
