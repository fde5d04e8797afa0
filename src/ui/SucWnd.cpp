#include "ui/SucWnd.h"

#include <algorithm>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/Level_Config.h"
#include "data/LocalData.h"
#include "data/Person_Config.h"
#include "data/Stars.h"
#include "data/Texts.h"
#include "flow/GameControl.h"
#include "flow/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/GRendererView.h"
#include "platform/ui/tween/GTween.h"
#include "services/AppLovinSDK.h"
#include "ui/FguiManager.h"
#include "ui/FinishWnd.h"
#include "ui/MapWnd.h"
#include "ui/SettingWnd.h"

using namespace engine;

namespace {
// How far above the screen's top edge the celebration starts (world units).
constexpr float kFxAboveTop = 0.45f;
// Seconds the card takes to fade in (and half the time it takes to leave).
constexpr float kCardFadeIn = 0.1f;
}  // namespace

void SucWnd::OnInit() {
    AnimType = 2;
    // The card's buttons answer as soon as they show: the fade in is short.
    mSpeed = kCardFadeIn;
    UIBase::OnInit();
    BindSome();
}

void SucWnd::BindSome() {
    if (GComponent* pane = contentPane()) {
        auto view = std::make_shared<GRendererView>();
        view->name = "fx";
        view->SetTouchable(false);
        fxView = view.get();
        GObject* bg = pane->GetChild("bg");
        pane->AddChildAt(std::move(view), bg ? pane->GetChildIndex(bg) + 1 : 0);
    }
    GComponent* panel = AnimCom.Get();
    if (!panel) return;
    if (GObject* o = panel->GetChild("n2")) nextBtn = o->asButton();
    if (GObject* o = panel->GetChild("n7")) retryBtn = o->asButton();
    if (GObject* o = panel->GetChild("n6")) babyList = o->asList();
    const char* stars[3] = {"n22", "n24", "n23"};
    for (int i = 0; i < 3; ++i) mStars[i] = dynamic_cast<GImage*>(panel->GetChild(stars[i]));
    mHeart = panel->GetChild("n28");
    if (GObject* o = panel->GetChild("n34")) mCaption = o->asTextField();
    if (GObject* o = panel->GetChild("n35")) mShots = o->asTextField();
    if (GObject* o = panel->GetChild("map")) mapBtn = o->asButton();
    if (mapBtn) mapBtn->onClick.Add([this](UIEvent&) { OnClickMapBtn(); });
    if (nextBtn) nextBtn->onClick.Add([this](UIEvent&) { OnClickNextBtn(); });
    if (retryBtn) retryBtn->onClick.Add([this](UIEvent&) { OnClickRetryBtn(); });
    if (babyList) babyList->itemRenderer = [this](int i, GObject& item) { RenderListItem(i, item); };
}

// The content is filled in the same call that starts the fade, not after it, so the delays of the
// stars and babies count from the start of the fade.
void SucWnd::DoShowAnimation() {
    UIBase::DoShowAnimation();
    ShowUI();
}

void SucWnd::ShowUI() {
    if (FguiManager::Instance().WndIsShowing(FGUIWndName::GuideUI))
        FguiManager::Instance().CloseWnd(FGUIWndName::GuideUI);
    SettingWnd::CloseIfOpen();
    // A stored value of 0 is the one that lets the haptic play.
    if (LocalData::Instance().Virabe() == 0) Sdk::Haptics().Play(HapticPattern::Success);
    // Leave left this true on the last showing; without the reset both buttons would stay dead.
    isClicked = false;
    if (babyList) babyList->SetNumItems(0);
    ShowStars();
    ShowBabies();
    // The effect belongs to the scene, so it is searched by path only while the handle is empty. A
    // scene without it just shows no effect.
    if (!FxJiesuan)
        if (Engine* e = Engine::Current())
            if (GameObject* fx = e->GetWorld().Find("FxCanvas/jiesuan")) FxJiesuan = fx->GetComponent<ParticleSystem>();
    if (ParticleSystem* fx = FxJiesuan.Get()) {
        // The hearts start just above the top of the screen, however tall it is.
        if (const Camera* camera = Camera::main(); camera && camera->orthographic) {
            Vec3 at = fx->transform().position();
            // orthographicSize is half the view's height, so a camera at y 0 with size 5 has its
            // top edge at 5 and the effect starts at 5.45. x and z stay as they were.
            at.y = camera->transform().position().y + camera->orthographicSize + kFxAboveTop;
            fx->transform().SetPosition(at);
        }
        if (fxView) fxView->SetRenderer(fx);
        fx->Play();
    }
    MusicManager::Instance().PlaySound(Audio::Success);
}

namespace {
// An unearned star: a pale, see-through slot.
constexpr Color kStarSlot{0.55f, 0.42f, 0.5f, 0.45f};
constexpr Color kStarLit{1, 1, 1, 1};
constexpr float kBabyItemWidth = 300.0f;
constexpr float kBabyGap = 20.0f;
}  // namespace

void SucWnd::ShowStars() {
    const LevelManager& levels = LevelManager::Instance();
    const int earned = std::clamp(levels.lastStars(), 1, 3);
    for (int i = 0; i < 3; ++i) {
        GImage* star = mStars[i];
        if (!star) continue;
        GTween::Kill(star);
        star->SetPivot(0.5f, 0.5f);
        if (i >= earned) {
            star->color = kStarSlot;
            star->SetScale(0.85f, 0.85f);
            continue;
        }
        star->color = kStarLit;
        star->SetScale(0.0f, 0.0f);
        Handle<GObject> h(star);
        GTween::To(0.0f, 1.0f, 0.4f)
            .SetDelay(0.15f + 0.18f * static_cast<float>(i))
            .SetEase(EaseType::BackOut)
            .SetTarget(star)
            .OnUpdate([h](GTweener& t) {
                if (h) h->SetScale(t.floatValue(), t.floatValue());
            });
    }
    if (mShots) {
        const int used = GameControl::Instance().arrowsUsed();
        std::string line =
            Texts::Format(used == 1 ? "end.arrows.1" : "end.arrows.n", {{"count", std::to_string(used)}});
        if (levels.GetPar() > 0) line += "  ·  " + Texts::Format("end.par", {{"par", std::to_string(levels.GetPar())}});
        if (levels.lastStarsNewBest()) line += "  ·  " + Texts::Get("end.best");
        if (levels.lastCoins() > 0)
            line += "  ·  " + Texts::Format("end.coins", {{"coins", std::to_string(levels.lastCoins())}});
        mShots->SetText(line);
    }
}

void SucWnd::ShowBabies() {
    const GameControl& control = GameControl::Instance();
    mBabies.clear();
    bool anyNew = false;
    for (std::size_t i = 0; i < control.levelBabies().size(); ++i) {
        if (control.levelBabies()[i].empty()) continue;
        // A baby made twice in one level is shown once.
        if (std::find(mBabies.begin(), mBabies.end(), control.levelBabies()[i]) != mBabies.end()) continue;
        mBabies.push_back(control.levelBabies()[i]);
        anyNew = anyNew || control.levelBabiesNew()[i];
    }
    if (mBabies.size() > 3) mBabies.resize(3);  // the panel holds three side by side
    if (babyList) {
        babyList->SetNumItems(static_cast<int>(mBabies.size()));
        // Centred in the panel whatever the count.
        const float n = static_cast<float>(mBabies.size());
        const float width = n * kBabyItemWidth + (n > 0 ? (n - 1) * kBabyGap : 0.0f);
        if (GComponent* panel = AnimCom.Get()) babyList->SetPosition((panel->width() - width) * 0.5f, babyList->y());
    }
    if (mHeart) mHeart->SetVisible(mBabies.empty());
    if (mCaption) {
        if (mBabies.empty())
            mCaption->SetText(Texts::Get("end.nobaby"));
        else if (anyNew)
            mCaption->SetText(Texts::Get(mBabies.size() == 1 ? "end.newbaby" : "end.newbabies"));
        else
            mCaption->SetText(Texts::Get(mBabies.size() == 1 ? "end.oldbaby" : "end.oldbabies"));
    }
}

void SucWnd::RenderListItem(int index, GObject& item) {
    if (index < 0 || static_cast<std::size_t>(index) >= mBabies.size()) return;
    const Person_ConfigData* row = Person_Config::Get(mBabies[static_cast<std::size_t>(index)]);
    GComponent* c = item.asCom();
    if (!row || !c) return;
    if (auto* icon = dynamic_cast<GImage*>(c->GetChild("icon")))
        icon->src = "Sprites/babies/" + row->PreabName + ".svg";
    // Each baby bounces in after the stars.
    item.SetPivot(0.5f, 0.5f);
    item.SetScale(0.0f, 0.0f);
    Handle<GObject> h(&item);
    GTween::Kill(&item);
    GTween::To(0.0f, 1.0f, 0.45f)
        .SetDelay(0.55f + 0.12f * static_cast<float>(index))
        .SetEase(EaseType::BackOut)
        .SetTarget(&item)
        .OnUpdate([h](GTweener& t) {
            if (h) h->SetScale(t.floatValue(), t.floatValue());
        });
}

void SucWnd::Leave(bool next) {
    if (isClicked) return;
    isClicked = true;
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().CloseWnd(FGUIWndName::WinUI);
    LevelManager& levels = LevelManager::Instance();
    // A level played again from the map: Next goes on to the level after it
    // (the saved level once it gets there).
    if (next && levels.chosenLevel() > 0) levels.ChooseLevel(levels.chosenLevel() + 1);
    if (next && levels.chosenLevel() == 0 && levels.curLevelId() == std::to_string(Level_Config::GetAll().size())) {
        // The last of the 25: before the cycle starts again, the card that says so
        // (its own button plays on and asks for the interstitial).
        FinishWnd::Open();
        return;
    }
    const int passed = LevelManager::Instance().GetCurLevel();
    if (next)
        GameControl::Instance().LevelStart();
    else
        GameControl::Instance().RetryStart();
    AskForInterstitial(passed);
}

void SucWnd::AskForInterstitial(int passedLevel) {
    // New players get a few levels in peace first, when the ad settings say so.
    if (passedLevel >= static_cast<int>(Sdk::Settings().firstInterstitialLevel))
        AppLovinSDK::Instance().ShowInterstitialAd();
}

void SucWnd::OnClickMapBtn() {
    if (isClicked) return;
    isClicked = true;
    MusicManager::Instance().PlaySound(Audio::Button);
    // Back to the start screen, with the map over it to pick the next level.
    GameControl::Instance().ResetData();
    FguiManager::Instance().OpenStartScreen();
    MapWnd::Open();
}

void SucWnd::OnClickNextBtn() { Leave(true); }
void SucWnd::OnClickRetryBtn() { Leave(false); }
