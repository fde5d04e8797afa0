#pragma once
// The window that ends a passed level: the stars earned against the level's
// par, the babies the level gave (or the line that it gave none), then next
// or retry, then an interstitial.

#include <string>
#include <vector>
#include "platform/core/Handle.h"

#include "platform/ui/GButton.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GTextField.h"
#include "ui/UIBase.h"

namespace engine {
class GRendererView;
class ParticleSystem;
}  // namespace engine

class SucWnd : public UIBase {
public:
    engine::GButton* nextBtn = nullptr;
    engine::GButton* retryBtn = nullptr;
    /// Back to the menu with the level map open (no interstitial).
    engine::GButton* mapBtn = nullptr;
    engine::GList* babyList = nullptr;
    bool isClicked = false;
    engine::Handle<engine::ParticleSystem> FxJiesuan;
    /// Draws the celebration between the dim layer "bg" and the panel, so the
    /// hearts keep their colours (the scene's own drawing lies under the dim).
    engine::GRendererView* fxView = nullptr;

    void ShowUI();
    void OnClickNextBtn();
    void OnClickRetryBtn();
    void OnClickMapBtn();
    /// Asks the ad service for an interstitial as the player leaves the
    /// card of `passedLevel`: from the level the ad settings' first
    /// interstitial level names on (the first level when unset).
    static void AskForInterstitial(int passedLevel);
    /// Shows the level's baby number `index` in a list item ("BabyItem": its picture "icon").
    void RenderListItem(int index, engine::GObject& item);

protected:
    void OnInit() override;
    void DoShowAnimation() override;

private:
    void BindSome();
    void Leave(bool next);
    /// The earned stars pop in one after another; the others stay as pale slots.
    void ShowStars();
    /// The babies of this level in the list, centred, and the caption under them.
    void ShowBabies();

    engine::GImage* mStars[3] = {nullptr, nullptr, nullptr};  // left, centre, right
    engine::GObject* mHeart = nullptr;                        // the big heart, shown when no baby came
    engine::GTextField* mCaption = nullptr;
    engine::GTextField* mShots = nullptr;
    std::vector<std::string> mBabies;  // the babies shown, in list order
};
