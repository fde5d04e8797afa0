#include "ui/FguiManager.h"

#include <algorithm>

#include "data/Constants.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/ui/GComponent.h"
#include "playfield/TouchWnd.h"
#include "ui/MainWnd.h"
#include "ui/TipsWnd.h"

using engine::Debug;
using engine::GRoot;

int SortingOrderOf(WndLayer layer) {
    switch (layer) {
        case WndLayer::Bottom:
            return 100;
        case WndLayer::Midle:
            return 300;
        case WndLayer::Top:
            return 500;
        case WndLayer::Tip:
            return 700;
        case WndLayer::Guide:
            return 900;
    }
    return 0;
}

FguiManager::~FguiManager() { Forget(); }

void FguiManager::Forget() {
    // Take everything out first: the hidden steps that run below may call back in.
    auto windows = std::move(mAllWnd);
    mAllWnd.clear();
    mOnlyOneTopWnd.clear();
    mTopWndNum = 0;
    mShownTopWnd = nullptr;
    mLoadPackage.clear();  // packages belong to the engine's UI root
    // The root keeps plain pointers to the windows on it: take them off
    // (running their hidden steps, which drop their event listeners) before
    // they go. The manager goes with its engine, before the engine's root.
    GRoot* root = GRoot::inst();
    for (auto& [name, wnd] : windows) {
        if (root && wnd->isShowing()) root->HideWindowImmediately(*wnd);
        wnd->Dispose();
    }
    windows.clear();
}

void FguiManager::Init() {
    if (GRoot* root = GRoot::inst()) root->SetContentScaleFactor(GRoot::kDesignWidth, GRoot::kDesignHeight);
    const char* republic = "RepublicPackage";
    if (std::find(defaultPkg.begin(), defaultPkg.end(), republic) == defaultPkg.end())
        defaultPkg.emplace_back(republic);
    for (const std::string& name : defaultPkg)
        if (std::find(mLoadPackage.begin(), mLoadPackage.end(), name) == mLoadPackage.end()) AddPackage(name);
}

void FguiManager::AddPackage(std::string_view pkgName) {
    mLoadPackage.emplace_back(pkgName);
    engine::UIPackage::AddPackage("Fgui/" + std::string(pkgName));
}

// ---- opening ---------------------------------------------------------------------

UIBase* FguiManager::OpenWith(Factory make, std::string_view pkgName, std::string_view resName, WndLayer layer,
                              Param param) {
    UIBase* wnd = nullptr;
    if (auto it = mAllWnd.find(resName); it != mAllWnd.end()) {
        wnd = it->second.get();
        if (param) wnd->param = std::move(*param);
    } else {
        wnd = CreateWnd(make, pkgName, resName, layer, std::move(param));
        if (!wnd) return nullptr;
    }

    if (layer != WndLayer::Top) {
        wnd->Show();
        return wnd;
    }
    // One Top window on screen at a time. A window already on screen by these
    // rules or already waiting is not counted twice.
    if (IsActiveTop(wnd)) {
        wnd->Show();
    } else if (!InTopLine(wnd)) {
        if (mTopWndNum == 0) {
            mShownTopWnd = wnd;
            wnd->Show();
        } else {
            mOnlyOneTopWnd.push_back(wnd);
        }
        ++mTopWndNum;
    }
    return wnd;
}

UIBase* FguiManager::CreateWnd(Factory make, std::string_view pkgName, std::string_view resName, WndLayer layer,
                               Param param) {
    if (mAllWnd.count(resName) != 0) {
        Debug::Log("已经创建该UI");
        return nullptr;
    }
    if (std::find(mLoadPackage.begin(), mLoadPackage.end(), pkgName) == mLoadPackage.end()) AddPackage(pkgName);

    std::shared_ptr<UIBase> wnd = make();
    std::shared_ptr<engine::GComponent> pane = engine::UIPackage::CreateComponent(pkgName, resName);
    // A missing component has been reported; an empty pane keeps the window usable.
    if (!pane) pane = std::make_shared<engine::GComponent>();
    wnd->SetContentPane(pane);
    // The pane covers the whole root, now and whenever the screen changes.
    wnd->fullScreen = true;
    wnd->FitScreen();
    wnd->name = std::string(resName);
    wnd->param = param ? std::move(*param) : std::vector<engine::UIValue>{};

    UIBase* raw = wnd.get();
    mAllWnd.emplace(std::string(resName), std::move(wnd));
    const int order = SortingOrderOf(layer);
    if (order != 0) raw->sortingOrder = order;
    return raw;
}

// ---- the Top line ------------------------------------------------------------------

bool FguiManager::InTopLine(const UIBase* wnd) const {
    return std::find(mOnlyOneTopWnd.begin(), mOnlyOneTopWnd.end(), wnd) != mOnlyOneTopWnd.end();
}

bool FguiManager::IsActiveTop(const UIBase* wnd) const {
    if (mShownTopWnd) return wnd == mShownTopWnd;
    return !mOnlyOneTopWnd.empty() && mOnlyOneTopWnd.front() == wnd;
}

void FguiManager::ReleaseTop(UIBase* wnd) {
    const bool active = IsActiveTop(wnd);
    const bool waiting = !active && InTopLine(wnd);
    if (!active && !waiting) return;  // not counted: nothing to give back
    if (wnd == mShownTopWnd) mShownTopWnd = nullptr;
    mOnlyOneTopWnd.erase(std::remove(mOnlyOneTopWnd.begin(), mOnlyOneTopWnd.end(), wnd), mOnlyOneTopWnd.end());
    --mTopWndNum;
    // Only the window on screen hands its turn on; one that was merely waiting
    // leaves the line and everyone else keeps their place.
    if (active) OpenOtherTopWnd();
}

UIBase* FguiManager::OpenOtherTopWnd() {
    if (mTopWndNum <= 0 || mOnlyOneTopWnd.empty()) return nullptr;
    UIBase* next = mOnlyOneTopWnd.front();
    next->Show();
    return next;
}

// ---- closing and queries -----------------------------------------------------------------

UIBase* FguiManager::CloseWnd(std::string_view resName) {
    auto it = mAllWnd.find(resName);
    if (it == mAllWnd.end()) return nullptr;
    std::shared_ptr<UIBase> wnd = it->second;  // the hidden step may dispose it
    wnd->Hide();
    ReleaseTop(wnd.get());
    return wnd.get();
}

bool FguiManager::WndIsShowing(std::string_view resName) const {
    auto it = mAllWnd.find(resName);
    return it != mAllWnd.end() && it->second->isShowing();
}

UIBase* FguiManager::GetWndByResName(std::string_view resName) const {
    auto it = mAllWnd.find(resName);
    if (it == mAllWnd.end()) {
        Debug::Log(std::string(resName) + " 窗口未创建");
        return nullptr;
    }
    return it->second.get();
}

void FguiManager::DisposeWnd(std::string_view resName) {
    auto it = mAllWnd.find(resName);
    if (it == mAllWnd.end()) {
        Debug::Log(std::string(resName) + " 窗口已删除");
        return;
    }
    // Keep the window alive to the end of this call: disposing may run from its own handlers.
    std::shared_ptr<UIBase> wnd = it->second;
    ReleaseTop(wnd.get());
    wnd->Dispose();
    if (auto again = mAllWnd.find(resName); again != mAllWnd.end() && again->second == wnd) mAllWnd.erase(again);
}

void FguiManager::CloseAllWindows() {
    mTopWndNum = 0;
    mOnlyOneTopWnd.clear();
    mShownTopWnd = nullptr;
    if (GRoot* root = GRoot::inst()) root->CloseAllWindows();
}

void FguiManager::OpenStartScreen() {
    CloseAllWindows();
    OpenWnd<TouchWnd>(FGUIPkgName::TouchPkg, FGUIWndName::TouchUI, WndLayer::Midle);
    OpenWnd<MainWnd>(FGUIPkgName::MainPkg, FGUIWndName::MainUI, WndLayer::Midle);
    OpenWnd<TipsWnd>(FGUIPkgName::TipsPkg, FGUIWndName::TipsUI, WndLayer::Tip);
}
