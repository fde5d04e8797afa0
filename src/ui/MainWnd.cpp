/*
 * Fills the start menu and wires its buttons. OnInit looks up the widgets and attaches their
 * clicks; ShowUI then refreshes money, stage and stars from the saved data at each showing, asks
 * play control for the background and the Cupid, and prefetches the coming level. A tap on the
 * background starts that level and swaps this window for the HUD. Widgets the layout lacks stay
 * null and are skipped, but the content pane itself must exist.
 */
#include "ui/MainWnd.h"

#include <algorithm>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "data/Stars.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "ui/CollectWnd.h"
#include "ui/FguiManager.h"
#include "ui/GameWnd.h"
#include "ui/MapWnd.h"
#include "ui/SettingWnd.h"

using namespace engine;

void MainWnd::OnInit() {
    // Cleared before the base init, so UIBase::OnInit already runs with the animation off.
    IsAnim = false;
    UIBase::OnInit();
    BindSome();
}

void MainWnd::BindSome() {
    GComponent* pane = contentPane();
    if (GObject* o = pane->GetChild("n0")) setBtn = o->asButton();
    // The name n3 occurs twice: inside n1 it is the money text, directly on the pane it is the
    // stage text.
    if (GObject* n1 = pane->GetChild("n1"); n1 && n1->asCom())
        if (GObject* n3 = n1->asCom()->GetChild("n3")) goldTxt = n3->asTextField();
    if (GObject* o = pane->GetChild("n3")) stageTxt = o->asTextField();
    if (GObject* o = pane->GetChild("n9")) starsTxt = o->asTextField();
    if (GObject* o = pane->GetChild("n7")) collectBtn = o->asButton();
    if (GObject* o = pane->GetChild("map"); o && o->asButton())
        o->asButton()->onClick.Add([](UIEvent&) {
            MusicManager::Instance().PlaySound(Audio::Button);
            MapWnd::Open();
        });
    if (setBtn) setBtn->onClick.Add([this](UIEvent&) { OnClickSetBtn(); });
    if (collectBtn) collectBtn->onClick.Add([this](UIEvent&) { OnClickCollectBtn(); });
    if (GObject* bg = pane->GetChild("bg")) bg->onClick.Add([this](UIEvent&) { OnClickStartBtn(); });
}

void MainWnd::OnShown() {
    UIBase::OnShown();
    ShowUI();
    // "Tap to play" breathes while the menu is up.
    if (engine::Transition* pulse = contentPane()->GetTransition("t0")) pulse->Play();
}

void MainWnd::OnHide() {
    UIBase::OnHide();
    if (engine::Transition* pulse = contentPane()->GetTransition("t0")) pulse->Stop(true);
}

// The map's choice is cleared first because the prefetch at the end is meant for the level the
// play button will start.
void MainWnd::ShowUI() {
    // The menu plays the furthest level reached; a level chosen on the map is forgotten.
    LevelManager::Instance().ChooseLevel(0);
    SetBabyList();
    if (goldTxt) goldTxt->SetText(std::to_string(LocalData::Instance().Money()));
    const int stage = GameControl::Instance().GetStage();
    if (stageTxt) stageTxt->SetVar("stage", std::to_string(stage)).FlushVars();
    if (starsTxt) {
        // The stage's levels: 1 to 9 in the first stage, ten in every later one.
        int stars = 0, levels = 0;
        // max lifts the first stage's start from 0 to 1; stage 3 runs from 20 to 29. Counting the
        // levels along the way gives the most stars possible: 9 * kMaxStars in stage 1, 10 *
        // kMaxStars afterwards.
        for (int n = std::max(1, (stage - 1) * 10); n < stage * 10; ++n, ++levels)
            stars += LocalData::Instance().BestStars(n);
        starsTxt->SetVar("stars", std::to_string(stars)).SetVar("max", std::to_string(levels * kMaxStars)).FlushVars();
    }
    GameControl::Instance().CreateBg();
    GameControl::Instance().CreateCupid();
    MusicManager::Instance().PlayBGM(Audio::BgmMenu);
    // The level the play button starts gets its pictures made while the menu shows.
    LevelManager::Instance().PrefetchLevel();
}

// Called at each showing, so it relies on the list being created only while it is empty.
void MainWnd::SetBabyList() { LocalData::Instance().CreateBabyListIfEmpty(); }

void MainWnd::OnClickSetBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().OpenWnd<SettingWnd>(FGUIPkgName::SetPkg, FGUIWndName::SetUI, WndLayer::Midle);
}

void MainWnd::OnClickCollectBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().OpenWnd<CollectWnd>(FGUIPkgName::CollectPkg, FGUIWndName::CollectUI, WndLayer::Midle);
}

void MainWnd::OnClickStartBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    // Start the level, open the HUD, then close the menu: MapWnd::PlayLevel keeps the same order,
    // so change both together.
    GameControl::Instance().LevelStart();
    FguiManager::Instance().OpenWnd<GameWnd>(FGUIPkgName::GamePkg, FGUIWndName::GameUI, WndLayer::Midle);
    FguiManager::Instance().CloseWnd(FGUIWndName::MainUI);
}
