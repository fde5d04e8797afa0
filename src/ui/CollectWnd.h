#pragma once
// The baby family album, opened from the main menu: every baby the pairs can
// make, stage by stage, from the saved collection; the babies collected in
// the shown stage in colour, the missing ones as silhouettes with a "?".
// Arrows step through the stages that have been reached.

#include <string>
#include <vector>

#include "platform/ui/GButton.h"
#include "platform/ui/GList.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

class CollectWnd : public UIBase {
public:
    engine::GButton* closeBtn = nullptr;
    engine::GButton* prevBtn = nullptr;
    engine::GButton* nextBtn = nullptr;
    engine::GTextField* stageTxt = nullptr;
    engine::GTextField* countTxt = nullptr;
    engine::GList* babyList = nullptr;

    /// Every baby ID the pairing table can give, once each, in table order.
    static std::vector<std::string> AllBabies();

    /// Shows `stage` (clamped to 1 .. the last stage reached).
    void ShowStage(int stage);
    int shownStage() const { return mStage; }
    /// Whether baby `index` of AllBabies() is collected in the shown stage.
    bool Collected(std::size_t index) const { return index < mHave.size() && mHave[index]; }

    void OnClickCloseBtn();
    void OnClickPrevBtn();
    void OnClickNextBtn();
    void RenderListItem(int index, engine::GObject& item);

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    void BindSome();
    /// The highest stage with an entry in the record or reached by the saved level.
    int LastStage() const;

    int mStage = 1;
    std::vector<std::string> mBabies;
    std::vector<bool> mHave;
};
