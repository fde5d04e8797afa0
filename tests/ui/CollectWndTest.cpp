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

TEST_F(Album, ShowsEveryBabyOfTheStageCollectedOrAsASilhouette) {
    LocalData::Instance().SetLevel(12);  // stage 2
    LocalData::Instance().SetBabyList(R"({"stageBabyFiles":[{"babyId":["13","14"]},{"babyId":["14"]}]})");
    CollectWnd* w = Open();
    ASSERT_NE(w, nullptr);
    const auto all = CollectWnd::AllBabies();
    ASSERT_GE(all.size(), 10u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "13"), 1);  // each baby once
    ASSERT_EQ(w->babyList->numItems(), static_cast<int>(all.size()));
    EXPECT_EQ(w->shownStage(), 2);  // opens on the current stage
    EXPECT_EQ(w->countTxt->text(), "1 of " + std::to_string(all.size()) + " babies");
    for (int i = 0; i < w->babyList->numItems(); ++i) {
        SCOPED_TRACE(all[static_cast<std::size_t>(i)]);
        const bool have = all[static_cast<std::size_t>(i)] == "14";
        EXPECT_EQ(w->Collected(static_cast<std::size_t>(i)), have);
        EXPECT_EQ(Marked(*w, i), !have);
        EXPECT_EQ(Icon(*w, i)->color.a == 1.0f && Icon(*w, i)->color.r == 1.0f, have);
        EXPECT_NE(Icon(*w, i)->src.find("Sprites/babies/"), std::string::npos);
    }
    // Back to stage 1: two babies; no stage before it, none after stage 2.
    EXPECT_FALSE(w->nextBtn->visible());
    w->OnClickPrevBtn();
    EXPECT_EQ(w->shownStage(), 1);
    EXPECT_FALSE(w->prevBtn->visible());
    EXPECT_TRUE(w->nextBtn->visible());
    EXPECT_EQ(w->countTxt->text(), "2 of " + std::to_string(all.size()) + " babies");
    w->OnClickPrevBtn();
    EXPECT_EQ(w->shownStage(), 1);
    w->OnClickCloseBtn();
    Seconds(0.5);
    EXPECT_FALSE(FguiManager::Instance().WndIsShowing(FGUIWndName::CollectUI));
}

TEST_F(Album, ADamagedRecordShowsAnEmptyAlbum) {
    LocalData::Instance().SetBabyList("{not json");
    CollectWnd* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownStage(), 1);
    for (int i = 0; i < w->babyList->numItems(); ++i) EXPECT_TRUE(Marked(*w, i));
    EXPECT_EQ(LocalData::Instance().BabyList(), "{not json");  // nothing is overwritten
}
