/*
 * Runs the display over a level: coins, level number, goal line, heart bar, hint button and the
 * one-time prop hints. Showing the window subscribes it to three bus events and resets it for the
 * current level; hiding undoes the subscriptions and stops the running hearts and hints. A
 * CreateHeart event sends a heart from the world to its slot in the bar, and its landing calls
 * GameControl::DelayCall, so the level's flow waits on this animation. Tween callbacks reach UI
 * objects through handles and test them first, since an object may be gone before its tween ends.
 */
#include "ui/GameWnd.h"

#include <algorithm>
#include <cmath>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "data/Texts.h"
#include "flow/Celebration.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "flow/GamesManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/tween/GTween.h"
#include "ui/FguiManager.h"
#include "ui/LevelHint.h"
#include "ui/SettingWnd.h"

using namespace engine;

void GameWnd::OnInit() {
    IsAnim = false;
    UIBase::OnInit();
    BindSome();
}

// Looks the controls up by their names in the UI package. A child that is absent or of another
// kind leaves its member null, and the methods that use it then skip that part.
void GameWnd::BindSome() {
    GComponent* pane = contentPane();
    if (GObject* n6 = pane->GetChild("n6"); n6 && n6->asCom())
        if (GObject* n3 = n6->asCom()->GetChild("n3")) goldTxt = n3->asTextField();
    if (GObject* o = pane->GetChild("fps")) fpsTxt = o->asTextField();
    if (GObject* o = pane->GetChild("n42")) tipCom = o->asCom();
    if (GObject* o = pane->GetChild("n41"); o && o->asCom()) levelTarg = o->asCom()->GetController("c1");
    heartBg = pane->GetChild("n45");
    if (GObject* o = pane->GetChild("n38")) retryBtn = o->asButton();
    if (GObject* o = pane->GetChild("n37")) setBtn = o->asButton();
    if (GObject* o = pane->GetChild("n43")) heartList = o->asList();
    if (retryBtn) retryBtn->onClick.Add([this](UIEvent&) { OnClickRetryBtn(); });
    if (setBtn) setBtn->onClick.Add([this](UIEvent&) { OnClickSetBtn(); });
    if (heartList) heartList->itemRenderer = [this](int i, GObject& item) { RenderListItem(i, item); };
    // The flag is read here, at binding; RefreshFPS changes only the text, not the visibility.
    if (fpsTxt) fpsTxt->SetVisible(GamesManager::Instance().isShowFps);
    if (GObject* o = pane->GetChild("level")) levelTxt = o->asTextField();
    if (GObject* o = pane->GetChild("hintBtn"); o && o->asButton()) {
        hintBtn = o->asButton();
        if (GObject* t = hintBtn->GetChild("price")) hintPriceTxt = t->asTextField();
        hintBtn->onClick.Add([this](UIEvent&) { OnClickHintBtn(); });
    }
    if (GObject* o = pane->GetChild("goal"); o && o->asCom()) {
        goalCom = o->asCom();
        if (GObject* t = goalCom->GetChild("text")) goalTxt = t->asTextField();
    }
    if (GObject* o = pane->GetChild("hint"); o && o->asCom()) {
        hintCom = o->asCom();
        if (GObject* t = hintCom->GetChild("text")) hintTxt = t->asTextField();
        hintArrow = hintCom->GetChild("arrow");
    }
}

void GameWnd::OnShown() {
    UIBase::OnShown();
    // Subscribed only while shown. Each AddEvent has a RemoveEvent in OnHide with the same key,
    // method and object, so change the two lists together.
    auto& bus = EventManager::Instace();
    bus.AddEvent(EventKey::RefreshFPS, CallBack::Bind<&GameWnd::RefreshFPS>(this));
    bus.AddEvent(EventKey::CreateHeart, CallBack::Bind<&GameWnd::CreateHeart>(this));
    bus.AddEvent(EventKey::ShowNewBabyTip, CallBack::Bind<&GameWnd::ShowNewBabyTip>(this));
    ResetData();
}

void GameWnd::OnHide() {
    UIBase::OnHide();
    auto& bus = EventManager::Instace();
    bus.RemoveEvent(EventKey::RefreshFPS, CallBack::Bind<&GameWnd::RefreshFPS>(this));
    bus.RemoveEvent(EventKey::CreateHeart, CallBack::Bind<&GameWnd::CreateHeart>(this));
    bus.RemoveEvent(EventKey::ShowNewBabyTip, CallBack::Bind<&GameWnd::ShowNewBabyTip>(this));
    // Hearts of a left level must not drive the next level's steps.
    StopFlights();
    StopHints();
}

// Gives null when the window could not be opened or is no PlayHud, so callers have to test the
// result.
PlayHud* GameWnd::OpenForLevel() {
    UIBase* w = FguiManager::Instance().OpenWnd<GameWnd>(FGUIPkgName::GamePkg, FGUIWndName::GameUI, WndLayer::Midle);
    return w ? w->asPlayHud() : nullptr;
}

// Kills each tween before taking the heart off the pane, so the landing callback, which would fill
// a slot and call DelayCall, does not run. Handles of hearts already gone are empty and are
// skipped.
void GameWnd::StopFlights() {
    for (auto& h : mFlights) {
        if (GObject* heart = h.Get()) {
            GTween::Kill(heart);
            heart->RemoveFromParent();
        }
    }
    mFlights.clear();
}

// Landed hearts keep their entry in mFlights until StopFlights clears it, so this counts the live
// handles and not the list's size.
std::size_t GameWnd::heartsInFlight() const {
    return static_cast<std::size_t>(std::count_if(mFlights.begin(), mFlights.end(), [](auto& h) { return bool(h); }));
}

// Brings the whole display to the start of the current level, both on showing and after a retry.
// The level must already be set up, because the target count, the level number and the props are
// read from it here.
void GameWnd::ResetData() {
    RefreshMoney();
    if (FguiManager::Instance().WndIsShowing(FGUIWndName::GuideUI))
        FguiManager::Instance().CloseWnd(FGUIWndName::GuideUI);
    // Goes before the bar is rebuilt: a heart from the earlier try would otherwise land in a slot
    // of the new bar.
    StopFlights();
    const int target = LevelManager::Instance().GetLevelTargetCount();
    if (heartList) heartList->SetNumItems(target);
    // One 60-unit step for each heart plus 60 for the ends: a target of 3 gives a width of 240.
    if (heartBg) heartBg->SetSize(60.0f * target + 60.0f, heartBg->height());
    createHeartTimes = 0;
    // Levels count from 1 and the pages from 0, repeating every four levels: level 4 selects page
    // 3, level 5 page 0 again.
    if (levelTarg) levelTarg->SetSelectedIndex((LevelManager::Instance().GetCurLevel() - 1) % 4);
    ShowLevelAndGoal();
    StartPropHints();
    RefreshHintPrice();
}

// Has to run again after each use of a hint, since that can change whether the next one is free.
void GameWnd::RefreshHintPrice() {
    if (hintPriceTxt)
        hintPriceTxt->SetText(LevelHint::NextIsFree()
                                  ? Texts::Get("hud.hint.free")
                                  : Texts::Format("hud.hint.price", {{"price", std::to_string(LevelHint::kPrice)}}));
}

void GameWnd::OnClickHintBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    const char* tip = nullptr;
    switch (LevelHint::Use()) {
        case LevelHint::Result::Shown:
            // The use may have cost coins and may have ended the free hint, so both texts are
            // refreshed.
            RefreshMoney();
            RefreshHintPrice();
            break;
        case LevelHint::Result::NoCoins:
            tip = "hud.hint.poor";
            break;
        case LevelHint::Result::NoneLeft:
            tip = "hud.hint.none";
            break;
        // These two outcomes leave tip null, so the press gives only the button sound.
        case LevelHint::Result::Already:
        case LevelHint::Result::NotNow:
            break;
    }
    if (tip) EventManager::Instace().EmitEvent(EventKey::OpenTips, EventParam{Texts::Get(tip)});
}

void GameWnd::Advance(float dt) {
    UIBase::Advance(dt);
    // A negative value means there is no hint to watch. Otherwise it is compared with the arrow
    // count: a hint shown at 2 arrows hides when the count becomes 3, and also when a restart sets
    // it back to 0.
    const int shownFor = LevelHint::ShownFor();
    if (shownFor >= 0 && GameControl::Instance().arrowsUsed() != shownFor) LevelHint::Hide();
}

namespace {
// The goal line: in, on screen, out (seconds). It is gone 2.5 s after the level starts.
constexpr float kGoalIn = 0.25f;
constexpr float kGoalHold = 1.8f;
constexpr float kGoalOut = 0.45f;
// A prop hint waits for the goal line to settle, then shows this long.
constexpr float kHintDelay = 0.6f;
constexpr float kHintShow = 4.0f;
// The hint's arrow tip stands this far (UI units) from the prop's middle.
constexpr float kHintGap = 70.0f;
// How far the arrow bobs toward the prop and back (UI units), and how fast (seconds a round).
constexpr float kHintBob = 18.0f;
constexpr float kHintBobRound = 0.8f;

std::string GoalText(int target) {
    // Targets 1 to 3 have a sentence of their own; any other number goes into the general one with
    // its count.
    if (target >= 1 && target <= 3) return Texts::Get("hud.goal." + std::to_string(target));
    return Texts::Format("hud.goal.n", {{"count", std::to_string(target)}});
}
}  // namespace

void GameWnd::ShowLevelAndGoal() {
    const LevelManager& levels = LevelManager::Instance();
    if (levelTxt) levelTxt->SetText(Texts::Format("hud.level", {{"level", std::to_string(levels.GetCurLevel())}}));
    if (!goalCom) return;
    // After a quick restart the earlier fade-out would still be pending and would hide the new
    // line too soon.
    GTween::Kill(goalCom);
    if (goalTxt) goalTxt->SetText(GoalText(levels.GetLevelTargetCount()));
    goalCom->SetVisible(true);
    goalCom->SetAlpha(0.0f);
    Handle<GObject> goal(goalCom);
    GTween::To(0.0f, 1.0f, kGoalIn).SetTarget(goalCom).OnUpdate([goal](GTweener& t) {
        if (goal) goal->SetAlpha(t.floatValue());
    });
    // Waits 0.25 + 1.8 = 2.05 s and fades for 0.45 s, which makes 2.5 s in total. Both fades have
    // goalCom as target, so the single Kill above stops them together.
    GTween::To(1.0f, 0.0f, kGoalOut)
        .SetDelay(kGoalIn + kGoalHold)
        .SetTarget(goalCom)
        .OnUpdate([goal](GTweener& t) {
            if (goal) goal->SetAlpha(t.floatValue());
        })
        .OnComplete([goal] {
            if (goal) goal->SetVisible(false);
        });
}

// Empties the queue and stops the tweens of both targets. The start delay and the fades belong to
// hintCom, the bobbing to hintArrow, so killing one alone would leave the other running.
void GameWnd::StopHints() {
    mHintQueue.clear();
    mHintKind.clear();
    if (!hintCom) return;
    GTween::Kill(hintCom);
    if (hintArrow) GTween::Kill(hintArrow);
    hintCom->SetVisible(false);
}

void GameWnd::StartPropHints() {
    StopHints();
    Engine* e = Engine::Current();
    GameObject* level = e ? e->GetWorld().Find(SceneNames::GameLevel) : nullptr;
    if (!level || !hintCom) return;
    // Queues only the kinds the player has not been shown. A kind is marked when its hint appears,
    // so one cut off while still queued comes up again in a later level.
    for (PropSighting& s : FindProps(*level))
        if (!LocalData::Instance().PropHintSeen(s.kind)) mHintQueue.push_back(std::move(s));
    if (mHintQueue.empty()) return;
    // The callback uses this, so it first checks through the handle that the window's pane still
    // exists.
    Handle<GObject> self(contentPane());
    GTween::DelayedCall(kHintDelay).SetTarget(hintCom).OnComplete([this, self] {
        if (self) NextPropHint();
    });
}

// Shows the first queued hint and is called again when that one has faded out, so the hints follow
// one another until the queue is empty and the bubble hides.
void GameWnd::NextPropHint() {
    if (!hintCom) return;
    if (mHintQueue.empty()) {
        mHintKind.clear();
        hintCom->SetVisible(false);
        return;
    }
    // A copy, because the erase on the next line destroys the queue's front element.
    const PropSighting next = mHintQueue.front();
    mHintQueue.erase(mHintQueue.begin());
    mHintKind = next.kind;
    mHintWorld = next.where;
    // Seen once it shows: a restart or a later level with the same prop shows it no more.
    LocalData::Instance().MarkPropHintSeen(next.kind);
    if (hintTxt) hintTxt->SetText(Texts::Get("prop." + next.kind));
    hintCom->SetVisible(true);
    hintCom->SetAlpha(0.0f);
    // Places the hint before its first visible frame, so it does not flash at the position of the
    // one before.
    PlaceHint();
    Handle<GObject> hint(hintCom);
    GTween::To(0.0f, 1.0f, 0.25f).SetTarget(hintCom).OnUpdate([this, hint](GTweener& t) {
        if (!hint) return;
        hint->SetAlpha(t.floatValue());
        PlaceHint();
    });
    // The arrow bobs toward the prop while the hint shows; the hint follows the camera.
    if (hintArrow) {
        GTween::Kill(hintArrow);
        Handle<GObject> arrow(hintArrow);
        // The value counts rounds, from 0 to 4.0 / 0.8 = 5, and its fraction is the phase: 2.25
        // gives phase 0.25 and a bob of 9, phase 0.5 the full 18. This tween also keeps the hint
        // on its prop between the two fades.
        GTween::To(0.0f, kHintShow / kHintBobRound, kHintShow).SetTarget(hintArrow).OnUpdate([this, hint](GTweener& t) {
            if (!hint) return;
            const float phase = t.floatValue() - std::floor(t.floatValue());
            mHintBob = kHintBob * 0.5f * (1.0f - std::cos(phase * 2.0f * 3.14159265f));
            PlaceHint();
        });
    }
    // Starts at 3.7 s and ends at 4.0 s, together with the arrow's tween.
    GTween::To(1.0f, 0.0f, 0.3f)
        .SetDelay(kHintShow - 0.3f)
        .SetTarget(hintCom)
        .OnUpdate([hint](GTweener& t) {
            if (hint) hint->SetAlpha(t.floatValue());
        })
        .OnComplete([this, hint] {
            if (hint) NextPropHint();
        });
}

// Sets the hint, its bubble, text and arrow from the prop's world position and the current bob. It
// is called repeatedly while a hint shows, because the camera may move.
void GameWnd::PlaceHint() {
    GRoot* root = GRoot::inst();
    Camera* cam = Camera::main();
    GComponent* pane = contentPane();
    if (!root || !cam || !hintCom || !pane) return;
    const Vec3 screen = cam->WorldToScreenPoint(mHintWorld);
    // The point goes from the camera's screen coordinates to a top-left origin, then into the UI
    // root and last into the pane, where hintCom is placed.
    const Vec2 at = pane->RootToLocal(root->GlobalToLocal(Camera::ScreenToTopLeft(screen)));
    const float w = hintCom->width(), h = hintCom->height();
    // Above the prop, pointing down; under it when the prop is high on the screen.
    const bool below = at.y - kHintGap - h < pane->height() * 0.22f;
    const float bob = mHintBob;
    // Keeps 12 units free at both sides: a hint 400 wide in a pane of 1080 stays between 12 and
    // 668. The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // does not allow, when the hint is wider than the pane.
    float x = std::clamp(at.x - w * 0.5f, 12.0f, std::max(12.0f, pane->width() - w - 12.0f));
    // A growing bob moves the hint away from the prop on either side, so the gap runs between 70
    // and 88 units.
    float y = below ? at.y + kHintGap + bob : at.y - kHintGap - h - bob;
    hintCom->SetXY({x, y});
    // Below the prop the layout is turned over: bubble and text go to the bottom edge and leave
    // the top to the arrow.
    if (GObject* bubble = hintCom->GetChild("bubble")) bubble->SetXY({0, below ? h - bubble->height() : 0.0f});
    if (hintTxt) hintTxt->SetXY({hintTxt->x(), below ? h - hintTxt->height() - 10.0f : 0.0f});
    if (hintArrow) {
        // The arrow stays over the prop even where the bubble is held inside the screen.
        const float ax = std::clamp(at.x - x - hintArrow->width() * 0.5f, 0.0f, w - hintArrow->width());
        hintArrow->SetXY({ax, below ? 0.0f : h - hintArrow->height()});
        hintArrow->SetRotation(below ? -90.0f : 90.0f);
    }
}

void GameWnd::RefreshMoney() {
    if (goldTxt) goldTxt->SetText(std::to_string(LocalData::Instance().Money()));
}

void GameWnd::RefreshFPS(const EventParam& param) {
    if (fpsTxt) fpsTxt->SetText("FPS: " + std::to_string(param.GetInt(0)));
}

// On false, x and y are left as the caller set them.
bool GameWnd::HeartBarOnScreen(float& x, float& y) const {
    GRoot* root = GRoot::inst();
    if (!root || !heartList) return false;
    const Vec2 c = root->ScreenCentre(*heartList);
    x = c.x;
    y = c.y;
    return true;
}

void GameWnd::RenderListItem(int, GObject& item) {
    // Page 0 is the empty slot; a landing heart switches its slot to page 1.
    if (GComponent* c = item.asCom())
        if (Controller* c1 = c->GetController("c1")) c1->SetSelectedIndex(0);
}

// Expects the world position of the kiss as parameter 0. The flight is computed in root
// coordinates and converted to the pane on each update.
void GameWnd::CreateHeart(const EventParam& param) {
    GRoot* root = GRoot::inst();
    Camera* cam = Camera::main();
    if (!root || !heartList) return;
    const Vec3 world = param.GetVec3(0);
    // Without a camera the heart starts from a zero screen point but still flies, so its landing
    // still moves the level on.
    const Vec3 screen = cam ? cam->WorldToScreenPoint(world) : Vec3{};
    const Vec2 onScreen = Camera::ScreenToTopLeft(screen);
    // With the origin at the top, subtracting 300 lifts the start above the point.
    const Vec2 start = root->GlobalToLocal({onScreen.x, onScreen.y - 300.0f});
    const int target = LevelManager::Instance().GetLevelTargetCount();
    // Hearts beyond the target share the last slot: with a target of 3 and 3 already made, the
    // count drops to 2, slot 2 is used, and the count returns to 3.
    if (createHeartTimes >= target) --createHeartTimes;
    GObject* slot = heartList->GetChildAt(createHeartTimes);
    if (!slot) return;
    const Vec2 end = slot->LocalToRoot({0, 0});
    std::shared_ptr<GObject> heart = UIPackage::CreateObject(FGUIPkgName::GamePkg, FGUIPrefab::heart);
    if (!heart) return;
    GComponent* pane = contentPane();
    // The heart's root position becomes its position in the pane.
    heart->SetXY(pane->RootToLocal(start));
    pane->AddChild(heart);
    // Counted only once the heart exists, so a failed creation uses up no slot.
    ++createHeartTimes;
    Handle<GObject> h(heart.get());
    Handle<GObject> slotHandle(slot);
    mFlights.push_back(h);
    GComponent* paneRef = pane;
    // The heart pops into view over the kiss, waits, then flies.
    heart->SetPivot(0.5f, 0.5f);
    heart->SetScale(0.0f, 0.0f);
    GTween::To(0.0f, 1.0f, Celebration::kHeartPop)
        .SetEase(EaseType::BackOut)
        .SetTarget(heart.get())
        .OnUpdate([h](GTweener& t) {
            if (h) h->SetScale(t.floatValue(), t.floatValue());
        });
    // Moves only the position while the pop above changes only the scale, so the two tweens on one
    // heart do not disturb each other.
    GTween::To(start, end, Celebration::kHeartFlight)
        .SetDelay(Celebration::kHeartWait)
        .SetTarget(heart.get())
        .OnStart([h](GTweener&) {
            if (h && h->asCom())
                if (Controller* c1 = h->asCom()->GetController("c1")) c1->SetSelectedIndex(1);
        })
        .OnUpdate([h, paneRef](GTweener& t) {
            if (h) h->SetXY(paneRef->RootToLocal(t.vec2Value()));
        })
        .OnComplete([h, slotHandle] {
            if (slotHandle && slotHandle->asCom())
                if (Controller* c1 = slotHandle->asCom()->GetController("c1")) c1->SetSelectedIndex(1);
            if (slotHandle) {
                // The filled slot gives a little bounce.
                slotHandle->SetPivot(0.5f, 0.5f);
                // Targets the slot and not the heart, which is removed just below while the bounce
                // is still playing.
                GTween::To(1.45f, 1.0f, 0.4f)
                    .SetEase(EaseType::BackOut)
                    .SetTarget(slotHandle.Get())
                    .OnUpdate([slotHandle](GTweener& t) {
                        if (slotHandle) slotHandle->SetScale(t.floatValue(), t.floatValue());
                    });
            }
            if (h) h->RemoveFromParent();
            MusicManager::Instance().PlaySound(Audio::HeartBar);
            // Reached only when a flight completes; a heart stopped by StopFlights never gets
            // here.
            GameControl::Instance().DelayCall();
        });
}

void GameWnd::ShowNewBabyTip(const EventParam& param) {
    if (!tipCom) return;
    GTween::Kill(tipCom);  // a running hide timer goes without its completion
    tipCom->SetVisible(true);
    if (Controller* c1 = tipCom->GetController("c1")) c1->SetSelectedIndex(param.GetInt(0));
    Handle<GObject> tip(tipCom);
    // Serves purely as a one-second timer; the tweened value is not used.
    GTween::To(0.0f, 1.0f, 1.0f).SetTarget(tipCom).OnComplete([tip] {
        if (tip) tip->SetVisible(false);
    });
}

void GameWnd::OnClickRetryBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    // The restart goes first, so that ResetData reads the state of the restarted level.
    GameControl::Instance().RetryStart();
    ResetData();
}

void GameWnd::OnClickSetBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().OpenWnd<SettingWnd>(FGUIPkgName::SetPkg, FGUIWndName::SetUI, WndLayer::Guide);
}
