// The baby album: every baby of the pairing table per stage, from the saved
// record, collected ones in colour and missing ones as silhouettes; the
// arrows step through the stages reached; a damaged record shows an empty album.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "platform/core/World.h"
#include "platform/ui/GImage.h"
#include "ui/CollectWnd.h"
#include "ui/FguiManager.h"

using namespace engine;

namespace {

// Stores a baby record and a level in LocalData, opens the album window through FguiManager and
// checks what each list item shows. Every test writes its record before Open, which creates the
// scene objects, starts the manager, opens the window and runs half a second. Open yields null if
// the window is missing or of another type, so tests assert on it first. Icon and Marked then
// reach into one list item by index, in the order AllBabies gives.
class Album : public testutil::EngineTest {
protected:
    CollectWnd* Open() {
        World& w = engine->GetWorld();
        w.CreateGameObject("GameLevel");
        w.CreateGameObject("Points");
        FguiManager::Instance().Init();
        FguiManager::Instance().OpenWnd<CollectWnd>(FGUIPkgName::CollectPkg, FGUIWndName::CollectUI, WndLayer::Midle);
        Seconds(0.5);
        return dynamic_cast<CollectWnd*>(FguiManager::Instance().GetWndByResName(FGUIWndName::CollectUI));
    }
    static GImage* Icon(CollectWnd& w, int i) {
        return dynamic_cast<GImage*>(w.babyList->GetChildAt(i)->asCom()->GetChild("icon"));
    }
    static bool Marked(CollectWnd& w, int i) { return w.babyList->GetChildAt(i)->asCom()->GetChild("mark")->visible(); }
};

}  // namespace

TEST_F(Album, ShowsTheWholeFamilyFoundOrAsSilhouettesAndEachStagesRecord) {
    LocalData::Instance().SetLevel(12);  // stage 2
    // Baby 14 is in both stages but counts once: 13, 14 and 25 make 3 of 17, which leaves 14 to
    // find.
    LocalData::Instance().SetBabyList(R"({"stageBabyFiles":[{"babyId":["13","14"]},{"babyId":["14","25"]}]})");
    const std::string stored = LocalData::Instance().BabyList();
    CollectWnd* w = Open();
    ASSERT_NE(w, nullptr);
    const auto all = CollectWnd::AllBabies();
    ASSERT_EQ(all.size(), 17u);                              // every baby the pairing table gives
    EXPECT_EQ(std::count(all.begin(), all.end(), "13"), 1);  // each baby once
    ASSERT_EQ(w->babyList->numItems(), 17);
    // It opens on the whole family: found in any stage.
    EXPECT_EQ(w->shownStage(), 0);
    EXPECT_EQ(w->stageTxt->text(), "All stages");
    EXPECT_EQ(w->countTxt->text(), "3 of 17 babies  ·  14 still to find");
    // Goes through the items by index and expects the window's own answer, the mark and the icon's
    // tint to agree for each baby.
    auto check = [&](std::initializer_list<const char*> have) {
        for (int i = 0; i < w->babyList->numItems(); ++i) {
            const std::string& id = all[static_cast<std::size_t>(i)];
            SCOPED_TRACE(id);
            const bool in = std::find(have.begin(), have.end(), id) != have.end();
            EXPECT_EQ(w->Collected(static_cast<std::size_t>(i)), in);
            EXPECT_EQ(Marked(*w, i), !in);
            // Full colour means red and alpha both exactly 1; a missing baby must differ in at
            // least one of them.
            EXPECT_EQ(Icon(*w, i)->color.a == 1.0f && Icon(*w, i)->color.r == 1.0f, in);
            EXPECT_NE(Icon(*w, i)->src.find("Sprites/babies/"), std::string::npos);
        }
    };
    check({"13", "14", "25"});
    EXPECT_FALSE(w->prevBtn->visible());
    // The stages' own records, as stored.
    w->OnClickNextBtn();
    EXPECT_EQ(w->shownStage(), 1);
    EXPECT_EQ(w->stageTxt->text(), "Stage 1");
    check({"13", "14"});
    w->OnClickNextBtn();
    EXPECT_EQ(w->shownStage(), 2);
    EXPECT_EQ(w->countTxt->text(), "2 of 17 babies  ·  15 still to find");
    check({"14", "25"});
    EXPECT_FALSE(w->nextBtn->visible());
    // The handler is called directly although the button is hidden, so the last stage has to hold
    // by itself.
    w->OnClickNextBtn();
    EXPECT_EQ(w->shownStage(), 2);
    EXPECT_EQ(LocalData::Instance().BabyList(), stored);  // the record is only read
    w->OnClickCloseBtn();
    // Gives the closing time to finish before the manager is asked.
    Seconds(0.5);
    EXPECT_FALSE(FguiManager::Instance().WndIsShowing(FGUIWndName::CollectUI));
}

TEST_F(Album, EveryBabyFoundSaysSo) {
    std::string ids;
    // The first id gets no comma before it, so two ids would give "13","14".
    for (const std::string& id : CollectWnd::AllBabies()) ids += (ids.empty() ? "\"" : ",\"") + id + "\"";
    LocalData::Instance().SetBabyList(R"({"stageBabyFiles":[{"babyId":[)" + ids + "]}]}");
    CollectWnd* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->countTxt->text(), "17 of 17 babies  ·  Every baby found!");
}

TEST_F(Album, ADamagedRecordShowsAnEmptyAlbum) {
    // The text does not parse as JSON, yet the window must still open on page 0.
    LocalData::Instance().SetBabyList("{not json");
    CollectWnd* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownStage(), 0);
    for (int i = 0; i < w->babyList->numItems(); ++i) EXPECT_TRUE(Marked(*w, i));
    EXPECT_EQ(LocalData::Instance().BabyList(), "{not json");  // nothing is overwritten
}
