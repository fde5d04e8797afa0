#include "ui/GameWnd.h"

#include <algorithm>

#include "audio/MusicManager.h"
#include "data/Constants.h"
#include "data/LocalData.h"
#include "flow/EventManager.h"
#include "flow/GameControl.h"
#include "flow/GamesManager.h"
#include "flow/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/tween/GTween.h"
#include "ui/FguiManager.h"
#include "ui/SettingWnd.h"

using namespace engine;

void GameWnd::OnInit() {
    IsAnim = false;
    UIBase::OnInit();
    BindSome();
}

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
    if (fpsTxt) fpsTxt->SetVisible(GamesManager::Instance().isShowFps);
}

void GameWnd::OnShown() {
    UIBase::OnShown();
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
}

PlayHud* GameWnd::OpenForLevel() {
    UIBase* w = FguiManager::Instance().OpenWnd<GameWnd>(FGUIPkgName::GamePkg, FGUIWndName::GameUI, WndLayer::Midle);
    return w ? w->asPlayHud() : nullptr;
}

void GameWnd::StopFlights() {
    for (auto& h : mFlights) {
        if (GObject* heart = h.Get()) {
            GTween::Kill(heart);
            heart->RemoveFromParent();
        }
    }
    mFlights.clear();
}

std::size_t GameWnd::heartsInFlight() const {
    return static_cast<std::size_t>(std::count_if(mFlights.begin(), mFlights.end(), [](auto& h) { return bool(h); }));
}

void GameWnd::ResetData() {
    RefreshMoney();
    if (FguiManager::Instance().WndIsShowing(FGUIWndName::GuideUI))
        FguiManager::Instance().CloseWnd(FGUIWndName::GuideUI);
    StopFlights();
    const int target = LevelManager::Instance().GetLevelTargetCount();
    if (heartList) heartList->SetNumItems(target);
    if (heartBg) heartBg->SetSize(60.0f * target + 60.0f, heartBg->height());
    createHeartTimes = 0;
    if (levelTarg) levelTarg->SetSelectedIndex((LevelManager::Instance().GetCurLevel() - 1) % 4);
}

void GameWnd::RefreshMoney() {
    if (goldTxt) goldTxt->SetText(std::to_string(LocalData::Instance().Money()));
}

void GameWnd::RefreshFPS(const EventParam& param) {
    if (fpsTxt) fpsTxt->SetText("FPS: " + std::to_string(param.GetInt(0)));
}

bool GameWnd::HeartBarOnScreen(float& x, float& y) const {
    GRoot* root = GRoot::inst();
    if (!root || !heartList) return false;
    const Vec2 c = root->ScreenCentre(*heartList);
    x = c.x;
    y = c.y;
    return true;
}

void GameWnd::RenderListItem(int, GObject& item) {
    if (GComponent* c = item.asCom())
        if (Controller* c1 = c->GetController("c1")) c1->SetSelectedIndex(0);
}

void GameWnd::CreateHeart(const EventParam& param) {
    GRoot* root = GRoot::inst();
    Camera* cam = Camera::main();
    if (!root || !heartList) return;
    const Vec3 world = param.GetVec3(0);
    const Vec3 screen = cam ? cam->WorldToScreenPoint(world) : Vec3{};
    const Vec2 start = root->GlobalToLocal({screen.x, static_cast<float>(Camera::ScreenHeight()) - screen.y - 300.0f});
    const int target = LevelManager::Instance().GetLevelTargetCount();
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
    ++createHeartTimes;
    Handle<GObject> h(heart.get());
    Handle<GObject> slotHandle(slot);
    mFlights.push_back(h);
    GComponent* paneRef = pane;
    // The heart pops into view over the kiss, waits, then flies.
    heart->SetPivot(0.5f, 0.5f);
    heart->SetScale(0.0f, 0.0f);
    GTween::To(0.0f, 1.0f, 0.35f).SetEase(EaseType::BackOut).SetTarget(heart.get()).OnUpdate([h](GTweener& t) {
        if (h) h->SetScale(t.floatValue(), t.floatValue());
    });
    GTween::To(start, end, 1.0f)
        .SetDelay(1.0f)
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
                GTween::To(1.45f, 1.0f, 0.4f)
                    .SetEase(EaseType::BackOut)
                    .SetTarget(slotHandle.Get())
                    .OnUpdate([slotHandle](GTweener& t) {
                        if (slotHandle) slotHandle->SetScale(t.floatValue(), t.floatValue());
                    });
            }
            if (h) h->RemoveFromParent();
            MusicManager::Instance().PlaySound(Audio::HeartBar);
            GameControl::Instance().DelayCall();
        });
}

void GameWnd::ShowNewBabyTip(const EventParam& param) {
    if (!tipCom) return;
    GTween::Kill(tipCom);  // a running hide timer goes without its completion
    tipCom->SetVisible(true);
    if (Controller* c1 = tipCom->GetController("c1")) c1->SetSelectedIndex(param.GetInt(0));
    Handle<GObject> tip(tipCom);
    GTween::To(0.0f, 1.0f, 1.0f).SetTarget(tipCom).OnComplete([tip] {
        if (tip) tip->SetVisible(false);
    });
}

void GameWnd::OnClickRetryBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    GameControl::Instance().RetryStart();
    ResetData();
}

void GameWnd::OnClickSetBtn() {
    MusicManager::Instance().PlaySound(Audio::Button);
    FguiManager::Instance().OpenWnd<SettingWnd>(FGUIPkgName::SetPkg, FGUIWndName::SetUI, WndLayer::Guide);
}
