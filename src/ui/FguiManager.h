#pragma once
// The window manager: owns every window of the game. It adds UI packages on
// demand, creates each window once from the package component named like the
// window, keeps it under that name until it is disposed, gives it a sorting
// order from its layer, and lets one window of the Top layer on screen at a
// time (later ones wait in a list).
//
//     FguiManager::Instance().OpenWnd<MainWnd>(FGUIPkgName::MainPkg, FGUIWndName::MainUI, WndLayer::Midle);
//     FguiManager::Instance().CloseWnd(FGUIWndName::MainUI);
//
// One manager per engine (for the whole run), on the main thread; when the
// engine ends, the manager's windows leave the screen and are let go.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/GRoot.h"
#include "ui/UIBase.h"

namespace engine {
class Engine;
}

/// The layers windows are opened on; each gives the window its sorting order once, at creation.
enum class WndLayer : int {
    Bottom = 0,  ///< sorting order 100
    Midle = 1,   ///< 300
    Top = 2,     ///< 500: one such window on screen at a time
    Tip = 3,     ///< 700
    Guide = 4,   ///< 900
};

/// The sorting order a window created on `layer` receives; 0 (the toolkit's default) outside the table.
int SortingOrderOf(WndLayer layer);

class FguiManager {
public:
    /// A window's parameter array as an opener hands it over; absent: keep (or start with) none.
    using Param = std::optional<std::vector<engine::UIValue>>;

    /// The current engine's manager, made on first use and destroyed with the engine.
    static FguiManager& Instance();

    /// Sets the UI root's scale for the 1080 × 1920 design resolution and adds the default packages.
    void Init();

    /// The window cached under `resName`, or a new one of class `T` made from
    /// component `resName` of package `pkgName`. A Top-layer window is shown
    /// when no other Top window is shown or waiting, else it waits its turn;
    /// any other window is shown at once. A given `param` replaces the window's
    /// parameter array. The window stays owned by the manager.
    template <class T>
    UIBase* OpenWnd(std::string_view pkgName, std::string_view resName, WndLayer layer, Param param = std::nullopt) {
        static_assert(std::is_base_of_v<UIBase, T>, "windows derive from UIBase");
        return OpenWith(&Make<T>, pkgName, resName, layer, std::move(param));
    }

    /// Asks the window to hide (it stays cached). Closing a Top window lets the
    /// next waiting one on screen; closing one that is still waiting only takes
    /// it out of the line. Null when no such window exists.
    UIBase* CloseWnd(std::string_view resName);
    /// Whether the window exists and is on the UI root (also while its hide animation plays).
    bool WndIsShowing(std::string_view resName) const;
    /// The window cached under `resName`; null, with a log line, when there is none.
    UIBase* GetWndByResName(std::string_view resName) const;
    /// Destroys the window and forgets it; a later OpenWnd builds it anew.
    void DisposeWnd(std::string_view resName);
    /// Removes every window from the screen at once (no hide animations) and
    /// empties the Top line; the windows stay cached.
    void CloseAllWindows();
    /// The start screen: every window closed, then the touch window, the main
    /// menu and the tips window opened, in this order (start-up, going home).
    void OpenStartScreen();

    /// Package names Init adds, in order.
    std::vector<std::string> defaultPkg;

    // ---- state, read by the start-up code, the automation and tests ------------------
    /// Top-layer windows shown or waiting.
    int topWndNum() const { return mTopWndNum; }
    /// The Top-layer windows waiting their turn, first in line first. A window
    /// that was let on screen from the line stays in it until it is closed.
    const std::vector<UIBase*>& topWaitingList() const { return mOnlyOneTopWnd; }
    /// Packages added so far, in the order added.
    const std::vector<std::string>& loadedPackages() const { return mLoadPackage; }
    /// Windows created and not disposed.
    std::size_t windowCount() const { return mAllWnd.size(); }

    ~FguiManager();
    FguiManager(const FguiManager&) = delete;
    FguiManager& operator=(const FguiManager&) = delete;

private:
    using Factory = std::shared_ptr<UIBase> (*)();
    template <class T>
    static std::shared_ptr<UIBase> Make() {
        return std::make_shared<T>();
    }

    friend class GameServices;  // makes and destroys the one instance

    FguiManager() = default;
    UIBase* OpenWith(Factory make, std::string_view pkgName, std::string_view resName, WndLayer layer, Param param);
    /// Creates and caches the window without showing it; null (with a log line) when the name is taken.
    UIBase* CreateWnd(Factory make, std::string_view pkgName, std::string_view resName, WndLayer layer, Param param);
    /// Shows the first window of the Top line; null when nothing is due.
    UIBase* OpenOtherTopWnd();
    /// Takes a window that leaves (closed or disposed) out of the Top bookkeeping.
    void ReleaseTop(UIBase* wnd);
    bool InTopLine(const UIBase* wnd) const;
    /// The Top window that is on screen by the line's rules (the direct one, or the line's head).
    bool IsActiveTop(const UIBase* wnd) const;
    void AddPackage(std::string_view pkgName);

    /// Every window leaves the screen and is let go; the lists empty.
    void Forget();

    int mTopWndNum = 0;
    std::vector<UIBase*> mOnlyOneTopWnd;  // every entry is also in mAllWnd
    std::vector<std::string> mLoadPackage;
    std::map<std::string, std::shared_ptr<UIBase>, std::less<>> mAllWnd;
    /// The Top window let on screen at once because none was shown or waiting (it never enters the line).
    UIBase* mShownTopWnd = nullptr;
};
