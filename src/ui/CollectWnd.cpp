/*
 * Draws the album from two sources: the pairing table gives the full list of babies, the saved
 * record tells which were found. Each opening rebuilds the list and goes through ShowStage, which
 * works out the page's flags and then refills the list, so that RenderListItem can draw each cell
 * from them. The arrows only call ShowStage with a neighbouring page. mBabies and mHave share one
 * index and must keep the same length.
 */
#include "ui/CollectWnd.h"

#include <algorithm>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "data/Merge_Config.h"
#include "data/Person_Config.h"
#include "data/Texts.h"
#include "flow/GameControl.h"
#include "platform/ui/GImage.h"
#include "platform/ui/tween/GTween.h"
#include "ui/FguiManager.h"

using namespace engine;

namespace {
// A missing baby: its shape alone, one see-through dark colour (black times
// the picture leaves no detail).
constexpr Color kSilhouette{0.0f, 0.0f, 0.0f, 0.42f};
// White multiplies the picture by one, so its own colours show.
constexpr Color kInColour{1, 1, 1, 1};
}  // namespace

std::vector<std::string> CollectWnd::AllBabies() {
    Merge_Config::Load();
    std::vector<std::string> out;
    // Rows without a baby are skipped; rows giving A, B, A yield A, B.
    for (const auto& [id, row] : Merge_Config::GetAll())
        if (!row.BabyID.empty() && std::find(out.begin(), out.end(), row.BabyID) == out.end())
            out.push_back(row.BabyID);
    return out;
}

std::vector<std::string> CollectWnd::FoundBabies() {
    const AssetbundleResource record = LocalData::Instance().ReadBabyList();
    std::vector<std::string> found;
    for (const std::string& id : AllBabies())
        for (const StageBaby& stage : record.stageBabyFiles)
            if (std::find(stage.babyId.begin(), stage.babyId.end(), id) != stage.babyId.end()) {
                found.push_back(id);
                // One stage is enough: without the break, a baby recorded in stages 2 and 5 would
                // be listed twice.
                break;
            }
    return found;
}

void CollectWnd::OnInit() {
    UIBase::OnInit();
    BindSome();
}

void CollectWnd::BindSome() {
    GComponent* panel = AnimCom.Get();
    // Without a panel the pointers stay null, which is why ShowStage tests each one before use.
    if (!panel) return;
    auto button = [panel](const char* name) {
        GObject* o = panel->GetChild(name);
        return o ? o->asButton() : nullptr;
    };
    closeBtn = button("n2");
    prevBtn = button("n3");
    nextBtn = button("n4");
    if (GObject* o = panel->GetChild("n5")) stageTxt = o->asTextField();
    if (GObject* o = panel->GetChild("n7")) countTxt = o->asTextField();
    if (GObject* o = panel->GetChild("n6")) babyList = o->asList();
    if (closeBtn) closeBtn->onClick.Add([this](UIEvent&) { OnClickCloseBtn(); });
    if (prevBtn) prevBtn->onClick.Add([this](UIEvent&) { OnClickPrevBtn(); });
    if (nextBtn) nextBtn->onClick.Add([this](UIEvent&) { OnClickNextBtn(); });
    if (babyList) babyList->itemRenderer = [this](int i, GObject& item) { RenderListItem(i, item); };
}

void CollectWnd::DoShowAnimation() {
    // Must come before ShowStage, which sizes the flags and the list from mBabies.
    mBabies = AllBabies();
    ShowStage(0);
    UIBase::DoShowAnimation();
}

int CollectWnd::LastStage() const {
    const int reached = GameControl::Instance().GetStage();
    const int recorded = static_cast<int>(LocalData::Instance().ReadBabyList().stageBabyFiles.size());
    // The 1 keeps a first stage page even with nothing saved; stage 3 reached with 5 records gives
    // 5.
    return std::max({1, reached, recorded});
}

void CollectWnd::ShowStage(int stage) {
    mStage = std::clamp(stage, 0, LastStage());
    const AssetbundleResource record = LocalData::Instance().ReadBabyList();
    std::vector<std::string> got;
    if (mStage == 0) {
        got = FoundBabies();
    } else if (static_cast<std::size_t>(mStage - 1) < record.stageBabyFiles.size()) {
        // Stage 1 is stored at index 0. A stage reached but not yet recorded leaves the list
        // empty, so its babies all show as missing.
        got = record.stageBabyFiles[static_cast<std::size_t>(mStage - 1)].babyId;
    }
    mHave.assign(mBabies.size(), false);
    int count = 0;
    for (std::size_t i = 0; i < mBabies.size(); ++i) {
        // Going through mBabies means a saved ID that the table no longer gives is not counted.
        mHave[i] = std::find(got.begin(), got.end(), mBabies[i]) != got.end();
        count += mHave[i] ? 1 : 0;
    }
    if (stageTxt)
        stageTxt->SetText(mStage == 0 ? Texts::Get("album.all")
                                      : Texts::Format("album.stage", {{"stage", std::to_string(mStage)}}));
    if (countTxt) {
        // With 12 babies and 5 found, 7 are left; at 0 the line ends with the "done" text instead.
        const int left = static_cast<int>(mBabies.size()) - count;
        std::string line =
            Texts::Format("album.count", {{"got", std::to_string(count)}, {"total", std::to_string(mBabies.size())}});
        line += "  ·  " +
                (left > 0 ? Texts::Format("album.left", {{"left", std::to_string(left)}}) : Texts::Get("album.done"));
        countTxt->SetText(line);
    }
    if (prevBtn) prevBtn->SetVisible(mStage > 0);
    if (nextBtn) nextBtn->SetVisible(mStage < LastStage());
    if (babyList) {
        babyList->SetNumItems(0);  // every cell is drawn afresh for the page
        babyList->SetNumItems(static_cast<int>(mBabies.size()));
    }
}

void CollectWnd::RenderListItem(int index, GObject& item) {
    GComponent* cell = item.asCom();
    // The range check also protects the mHave lookup below, as both vectors have the same length.
    if (!cell || index < 0 || static_cast<std::size_t>(index) >= mBabies.size()) return;
    const bool have = mHave[static_cast<std::size_t>(index)];
    if (auto* icon = dynamic_cast<GImage*>(cell->GetChild("icon"))) {
        const Person_ConfigData* row = Person_Config::Get(mBabies[static_cast<std::size_t>(index)]);
        icon->src = row ? "Sprites/babies/" + row->PreabName + ".svg" : std::string();
        icon->color = have ? kInColour : kSilhouette;
    }
    if (GObject* mark = cell->GetChild("mark")) mark->SetVisible(!have);
    // The collected ones bounce in, one after another.
    GTween::Kill(&item);
    item.SetPivot(0.5f, 0.5f);
    if (!have) {
        // Killing a bounce can leave a cell part-way between sizes, so a missing baby's cell is
        // put back to full size.
        item.SetScale(1.0f, 1.0f);
        return;
    }
    item.SetScale(0.6f, 0.6f);
    // The tween runs on after this call, so it holds a handle and skips the update once the cell
    // is gone.
    Handle<GObject> h(&item);
    // Cell 0 starts at once and cell 10 half a second later; BackOut overshoots full size before
    // settling.
    GTween::To(0.6f, 1.0f, 0.35f)
        .SetDelay(0.05f * static_cast<float>(index))
        .SetEase(EaseType::BackOut)
        .SetTarget(&item)
        .OnUpdate([h](GTweener& t) {
            if (h) h->SetScale(t.floatValue(), t.floatValue());
        });
}

void CollectWnd::OnClickCloseBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::CollectUI);
}

void CollectWnd::OnClickPrevBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    ShowStage(mStage - 1);
}

void CollectWnd::OnClickNextBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    ShowStage(mStage + 1);
}
