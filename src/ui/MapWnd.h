#pragma once
// The level map, opened from the main menu: the levels in pages of the 25
// authored ones, each with its best stars; every level reached so far can be
// played again (the saved progress stays the furthest level reached), the
// ones ahead are shown locked.

#include <vector>

#include "platform/ui/GButton.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

class MapWnd : public UIBase {
public:
    static constexpr int kPerPage = 25;
    static constexpr int kColumns = 5;

    engine::GButton* closeBtn = nullptr;
    engine::GButton* prevBtn = nullptr;
    engine::GButton* nextBtn = nullptr;
    engine::GTextField* pageTxt = nullptr;
    engine::GComponent* grid = nullptr;
    /// The cells of the page, level by level.
    std::vector<engine::GButton*> cells;

    static void Open();
    /// Shows page `page` (0: levels 1-25), clamped to the pages reached.
    void ShowPage(int page);
    int shownPage() const { return mPage; }
    /// Plays level number `level` when it has been reached; false (nothing happens) otherwise.
    bool PlayLevel(int level);

    void OnClickCloseBtn();

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    void BuildCells();
    int LastPage() const;
    int mPage = 0;
};
