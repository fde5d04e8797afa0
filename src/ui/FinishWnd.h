#pragma once
// The card after the 25th level, before the levels start again from the
// first: it says the player has finished them all, shows some of the family
// found so far with the count, opens the album, and plays on.

#include <string>
#include <vector>

#include "platform/ui/GButton.h"
#include "platform/ui/GList.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

class FinishWnd : public UIBase {
public:
    engine::GButton* goBtn = nullptr;
    engine::GButton* albumBtn = nullptr;
    engine::GList* familyList = nullptr;
    engine::GTextField* countTxt = nullptr;
    bool isClicked = false;

    /// Opens the card (the success window's Next after the last level of the cycle).
    static void Open();
    void OnClickGoBtn();
    void OnClickAlbumBtn();
    void RenderListItem(int index, engine::GObject& item);
    /// The babies the card shows (at most four of those found).
    const std::vector<std::string>& shownBabies() const { return mBabies; }

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    std::vector<std::string> mBabies;
};
