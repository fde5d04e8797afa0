/*
 * Turns each OpenTips event into a floating text. ShowWordsAnim gets an item, places and fills it
 * and plays its timeline, whose end hands it to RecycleWordsItem. The pane holds an item while it
 * floats and tipsItemPool while it rests. mListening makes StopListening harmless to repeat, so
 * hiding and then destroying the window removes the handler once.
 */
#include "ui/TipsWnd.h"

#include "data/Constants.h"
#include "flow/EventManager.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"

using engine::GComponent;

TipsWnd::TipsWnd() = default;

// The registered callback points at this object, so it must be gone before the object is.
TipsWnd::~TipsWnd() { StopListening(); }

void TipsWnd::OnInit() {
    IsAnim = false;
    UIBase::OnInit();
}

void TipsWnd::OnShown() {
    UIBase::OnShown();
    EventManager::Instace().AddEvent(EventKey::OpenTips, CallBack::Bind<&TipsWnd::ShowWordsAnim>(this));
    mListening = true;
}

void TipsWnd::OnHide() {
    UIBase::OnHide();
    StopListening();
}

void TipsWnd::StopListening() {
    if (!mListening) return;
    mListening = false;
    EventManager::Instace().RemoveEvent(EventKey::OpenTips, CallBack::Bind<&TipsWnd::ShowWordsAnim>(this));
}

void TipsWnd::ShowWordsAnim(const EventParam& param) {
    GComponent* item = GetOneWordsItem();
    if (!item) return;
    const engine::GRoot* root = engine::GRoot::inst();
    const float rootW = root ? root->width() : engine::GRoot::kDesignWidth;
    const float rootH = root ? root->height() : engine::GRoot::kDesignHeight;
    // On a 720 × 1280 root an item 400 wide lands at x 160, y 832.
    item->SetPosition(rootW * 0.5f - item->width() * 0.5f, rootH * 0.65f);
    if (engine::GObject* n1 = item->GetChild("n1"))
        if (engine::GTextField* text = n1->asTextField()) text->SetText(param.GetString(0));
    engine::Transition* t0 = item->GetTransition("t0");
    // Without a timeline nothing would ever end the tip, so the item goes straight back.
    if (!t0) {
        RecycleWordsItem(item);
        return;
    }
    t0->Play([this, item] { RecycleWordsItem(item); });
}

GComponent* TipsWnd::GetOneWordsItem() {
    GComponent* pane = contentPane();
    if (!pane) return nullptr;
    std::shared_ptr<GComponent> item;
    if (!tipsItemPool.empty()) {
        item = std::move(tipsItemPool.front());
        tipsItemPool.pop_front();
    } else {
        item = engine::UIPackage::CreateComponent(FGUIPkgName::TipsPkg, "TipsCom");
        if (!item) return nullptr;
        // Set once at creation; pooled items keep it.
        item->SetTouchable(false);
    }
    GComponent* raw = item.get();
    pane->AddChild(std::move(item));
    raw->SetVisible(true);
    return raw;
}

void TipsWnd::RecycleWordsItem(GComponent* item) {
    if (!item) return;
    item->SetVisible(false);
    std::shared_ptr<engine::GObject> kept;
    if (GComponent* parent = item->parent()) kept = parent->RemoveChild(item);
    // Also stops a second recycle of the same item from pooling it twice.
    if (!kept) return;  // not one of ours on screen: nothing to take back
    tipsItemPool.push_back(std::static_pointer_cast<GComponent>(std::move(kept)));
}
