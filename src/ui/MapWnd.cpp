/*
 * Shows the levels as pages of cells and starts the one tapped. OnInit builds the cells once;
 * ShowPage only relabels and recolours them, so a cell's level follows from mPage and its position
 * in the grid. DoShowAnimation first turns to the page of the furthest level reached. PlayLevel
 * checks that the level is open, hands the choice to the level manager and replaces the menu
 * windows with the HUD.
 */
#include "ui/MapWnd.h"

#include <algorithm>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "data/Texts.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GImage.h"
#include "platform/ui/UIPackage.h"
#include "ui/FguiManager.h"
#include "ui/GameWnd.h"

using namespace engine;

namespace {
constexpr float kCellGapX = 15.0f, kCellGapY = 20.0f;
constexpr Color kReached{1.0f, 0.48f, 0.65f, 1.0f};  // a level to play again
constexpr Color kCurrent{1.0f, 0.72f, 0.2f, 1.0f};   // the furthest level reached
constexpr Color kLocked{0.72f, 0.66f, 0.7f, 1.0f};
constexpr Color kMapStarLit{1, 1, 1, 1};
constexpr Color kMapStarSlot{0.55f, 0.42f, 0.5f, 0.45f};
}  // namespace

void MapWnd::Open() {
    FguiManager::Instance().OpenWnd<MapWnd>(FGUIPkgName::MainPkg, FGUIWndName::MapUI, WndLayer::Midle);
}

void MapWnd::OnInit() {
    UIBase::OnInit();
    GComponent* panel = AnimCom.Get();
    // Without the panel nothing is bound: the widget fields stay null and cells stays empty, which
    // ShowPage copes with.
    if (!panel) return;
    auto button = [panel](const char* name) {
        GObject* o = panel->GetChild(name);
        return o ? o->asButton() : nullptr;
    };
    closeBtn = button("close");
    prevBtn = button("prev");
    nextBtn = button("next");
    if (GObject* o = panel->GetChild("page")) pageTxt = o->asTextField();
    if (GObject* o = panel->GetChild("grid")) grid = o->asCom();
    if (closeBtn) closeBtn->onClick.Add([this](UIEvent&) { OnClickCloseBtn(); });
    if (prevBtn)
        prevBtn->onClick.Add([this](UIEvent&) {
            MusicManager::Instance().PlaySound(Audio::Button);
            ShowPage(mPage - 1);
        });
    if (nextBtn)
        nextBtn->onClick.Add([this](UIEvent&) {
            MusicManager::Instance().PlaySound(Audio::Button);
            ShowPage(mPage + 1);
        });
    BuildCells();
}

void MapWnd::BuildCells() {
    if (!grid) return;
    for (int i = 0; i < kPerPage; ++i) {
        std::shared_ptr<GObject> cell = UIPackage::CreateObject(FGUIPkgName::MainPkg, "LevelCell");
        GButton* b = cell ? cell->asButton() : nullptr;
        // A cell that can't be made ends the build. ShowPage loops over cells.size(), so it works
        // with a shorter page.
        if (!b) return;
        b->name = "c" + std::to_string(i + 1);
        // The remainder gives the column and the quotient the row: with five columns, i = 7 lands
        // in column 2 of row 1, both counted from zero.
        b->SetXY({static_cast<float>(i % kColumns) * (b->width() + kCellGapX),
                  static_cast<float>(i / kColumns) * (b->height() + kCellGapY)});
        // mPage is read at the tap, not when the cell is built: on page 1 the cell with i = 4
        // plays level 25 + 4 + 1 = 30.
        b->onClick.Add([this, i](UIEvent&) { PlayLevel(mPage * kPerPage + i + 1); });
        // cells holds bare pointers, so an entry is valid only as long as the grid keeps its
        // child.
        cells.push_back(b);
        grid->AddChild(cell);
    }
}

// The page index counts from zero. Taking 1 off first keeps level 25 on page 0 and puts 26 on page
// 1; a saved level below 1 counts as 1.
int MapWnd::LastPage() const { return (std::max(1, LocalData::Instance().Level()) - 1) / kPerPage; }

void MapWnd::DoShowAnimation() {
    // Filled before the animation starts, so the panel doesn't pop in with the page left from last
    // time.
    ShowPage(LastPage());
    UIBase::DoShowAnimation();
}

void MapWnd::ShowPage(int page) {
    // The clamp lets the page buttons ask for mPage - 1 or mPage + 1 without checking the ends.
    mPage = std::clamp(page, 0, LastPage());
    const LocalData& saved = LocalData::Instance();
    const int furthest = saved.Level();
    const int first = mPage * kPerPage + 1;
    if (pageTxt)
        pageTxt->SetText(
            Texts::Format("map.page", {{"from", std::to_string(first)}, {"to", std::to_string(first + kPerPage - 1)}}));
    if (prevBtn) prevBtn->SetVisible(mPage > 0);
    if (nextBtn) nextBtn->SetVisible(mPage < LastPage());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        GButton* cell = cells[i];
        const int level = first + static_cast<int>(i);
        const bool reached = level <= furthest;
        const int stars = saved.BestStars(level);
        if (GObject* o = cell->GetChild("num"); o && o->asTextField()) o->asTextField()->SetText(std::to_string(level));
        if (auto* plate = dynamic_cast<GGraph*>(cell->GetChild("plate")))
            plate->color = !reached ? kLocked : level == furthest ? kCurrent : kReached;
        for (int s = 0; s < 3; ++s)
            if (auto* star = dynamic_cast<GImage*>(cell->GetChild("s" + std::to_string(s)))) {
                // Stars show only below the furthest level: with 12 as the furthest, levels 1 to
                // 11 have them, and a best result of 2 lights the first two.
                star->SetVisible(reached && level < furthest);
                star->color = s < stars ? kMapStarLit : kMapStarSlot;
            }
        cell->SetAlpha(reached ? 1.0f : 0.55f);
    }
}

bool MapWnd::PlayLevel(int level) {
    // Locked cells take clicks too; this test is what turns them down, without a sound.
    if (level < 1 || level > LocalData::Instance().Level()) return false;
    MusicManager::Instance().PlaySound(Audio::Button);
    // The choice comes before LevelStart, which is given no level number of its own.
    LevelManager::Instance().ChooseLevel(level);
    FguiManager& ui = FguiManager::Instance();
    ui.CloseWnd(FGUIWndName::MapUI);
    GameControl::Instance().LevelStart();
    ui.OpenWnd<GameWnd>(FGUIPkgName::GamePkg, FGUIWndName::GameUI, WndLayer::Midle);
    if (ui.WndIsShowing(FGUIWndName::MainUI)) ui.CloseWnd(FGUIWndName::MainUI);
    return true;
}

void MapWnd::OnClickCloseBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::MapUI);
}
