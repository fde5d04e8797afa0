#pragma once
// The baby family album, opened from the main menu: every baby the pairs can
// make, from the saved collection, the ones found in colour and the missing
// ones as silhouettes with a "?", with how many are left to find. It opens on
// the whole family (found in any stage); the arrows step through the stages
// reached, each with the babies of its own record.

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

    /// Every baby found in any stage, in AllBabies() order.
    static std::vector<std::string> FoundBabies();

    /// Shows `stage` (clamped to 0 .. the last stage reached); 0 is the whole family.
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

    int mStage = 0;
    std::vector<std::string> mBabies;
    std::vector<bool> mHave;
};
