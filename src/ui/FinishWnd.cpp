/*
 * Drives the card that shows up to four found babies, the found/total count, and the buttons for
 * playing on and for the album. OnInit looks up the panel's children and hooks the callbacks. Each
 * show then takes a new snapshot of the found names into mBabies and only afterwards sizes the
 * list, because RenderListItem reads the names from mBabies by index. isClicked is cleared on each
 * show and set by the first press of go, so one showing starts one level.
 */
#include "ui/FinishWnd.h"

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/Person_Config.h"
#include "data/Texts.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/ui/GImage.h"
#include "platform/ui/tween/GTween.h"
#include "ui/CollectWnd.h"
#include "ui/FguiManager.h"
#include "ui/SucWnd.h"

using namespace engine;

namespace {
// The card shows this many of the babies found, side by side.
constexpr std::size_t kShownBabies = 4;
constexpr float kBabyItemWidth = 300.0f;
constexpr float kBabyGap = 20.0f;
}  // namespace

void FinishWnd::Open() {
    FguiManager::Instance().OpenWnd<FinishWnd>(FGUIPkgName::EndPkg, FGUIWndName::FinishUI, WndLayer::Midle);
}

void FinishWnd::OnInit() {
    AnimType = 2;
    UIBase::OnInit();
    // Read after the base's OnInit. Without a panel nothing is bound, and the later methods skip
    // the null members.
    GComponent* panel = AnimCom.Get();
    if (!panel) return;
    if (GObject* o = panel->GetChild("go")) goBtn = o->asButton();
    if (GObject* o = panel->GetChild("album")) albumBtn = o->asButton();
    if (GObject* o = panel->GetChild("family")) familyList = o->asList();
    if (GObject* o = panel->GetChild("count")) countTxt = o->asTextField();
    if (goBtn) goBtn->onClick.Add([this](UIEvent&) { OnClickGoBtn(); });
    if (albumBtn) albumBtn->onClick.Add([this](UIEvent&) { OnClickAlbumBtn(); });
    if (familyList) familyList->itemRenderer = [this](int i, GObject& item) { RenderListItem(i, item); };
}

void FinishWnd::DoShowAnimation() {
    UIBase::DoShowAnimation();
    isClicked = false;
    const std::vector<std::string> all = CollectWnd::AllBabies();
    const std::vector<std::string> found = CollectWnd::FoundBabies();
    // Takes the first names in FoundBabies' order: with 6 found the first 4, with 2 both, with
    // none an empty list.
    mBabies.assign(found.begin(), found.begin() + static_cast<long>(std::min(found.size(), kShownBabies)));
    if (familyList) {
        familyList->SetNumItems(static_cast<int>(mBabies.size()));
        const float n = static_cast<float>(mBabies.size());
        // Centres the row by its scaled width: 3 babies give 3 * 300 + 2 * 20 = 940, at scale 0.5
        // that is 470, so a panel 1000 wide puts x at 265. The test on n keeps an empty list from
        // getting a width of -20.
        const float width = (n * kBabyItemWidth + (n > 0 ? (n - 1) * kBabyGap : 0.0f)) * familyList->scaleX();
        if (GComponent* panel = AnimCom.Get())
            familyList->SetPosition((panel->width() - width) * 0.5f, familyList->y());
    }
    // Counts all the babies found, not just the ones shown on the card.
    if (countTxt)
        countTxt->SetText(Texts::Format(
            "finish.album", {{"got", std::to_string(found.size())}, {"total", std::to_string(all.size())}}));
    MusicManager::Instance().PlaySound(Audio::Success);
}

void FinishWnd::RenderListItem(int index, GObject& item) {
    if (index < 0 || static_cast<std::size_t>(index) >= mBabies.size()) return;
    const Person_ConfigData* row = Person_Config::Get(mBabies[static_cast<std::size_t>(index)]);
    if (GComponent* c = item.asCom(); c && row)
        if (auto* icon = dynamic_cast<GImage*>(c->GetChild("icon")))
            icon->src = "Sprites/babies/" + row->PreabName + ".svg";
}

void FinishWnd::OnClickGoBtn() {
    // A second press while the card is still leaving must not start another level.
    if (isClicked) return;
    isClicked = true;
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::FinishUI);
    // Read before LevelStart, so the advertisement request gets the level that was current before
    // the new start.
    const int passed = LevelManager::Instance().GetCurLevel();
    GameControl::Instance().LevelStart();
    // As after the success window: the next level stands behind the advertisement.
    SucWnd::AskForInterstitial(passed);
}

void FinishWnd::OnClickAlbumBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    // The Guide layer (900) sorts above this card's Midle layer (300), so the album opens over the
    // card, which stays open beneath.
    FguiManager::Instance().OpenWnd<CollectWnd>(FGUIPkgName::CollectPkg, FGUIWndName::CollectUI, WndLayer::Guide);
}
