#pragma once
// The floating tips: on screen from start-up on the Tip layer; every OpenTips
// event shows its text on a tip item that plays its timeline "t0" (rise and
// fade) and then goes back to a pool. Several tips can float at once, each on
// its own item; the pool grows to the most shown together.

#include <deque>
#include <memory>

#include "flow/EventParam.h"
#include "ui/UIBase.h"

class TipsWnd : public UIBase {
public:
    TipsWnd();
    ~TipsWnd() override;

    /// Tip items not on screen, reused first in, first out.
    std::deque<std::shared_ptr<engine::GComponent>> tipsItemPool;

    /// OpenTips handler: [0] text, the tip to show. Shows it on an item centred
    /// across the root at 65 % of its height.
    void ShowWordsAnim(const EventParam& param);
    /// An item from the pool (oldest first) or a new one, added on top of the
    /// window's content and visible; null when the package lacks "TipsCom".
    engine::GComponent* GetOneWordsItem();
    /// Takes a finished item off the screen and back into the pool.
    void RecycleWordsItem(engine::GComponent* item);

protected:
    void OnInit() override;
    /// Listens to OpenTips from here...
    void OnShown() override;
    /// ...until the window leaves the screen.
    void OnHide() override;

private:
    void StopListening();
    bool mListening = false;
};
