#pragma once
// Draws the desktop test-ad network's overlay with the UI toolkit: a
// full-screen house ad ("AdUI", above every window, blocking touches) with its
// countdown and close button, and the banner strip ("BannerUI"). Scripts close
// the ad as a player would: `tap-ui AdUI/closeBtn`.

#include <memory>

#include "platform/core/Engine.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/ui/GTextField.h"

namespace engine {

class Window;
class GTextField;
class GObject;

class AdOverlayView final : public EngineModule, public AdOverlayPresenter {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::AdOverlay;
    /// Sorting orders: above every game window.
    static constexpr int kAdOrder = 10000;
    static constexpr int kBannerOrder = 9000;

    /// Connects a view to the engine's ad overlay (once).
    static AdOverlayView& Install(Engine& engine);

    explicit AdOverlayView(Engine& engine);
    ~AdOverlayView() override;

    void Show(const AdOverlay& overlay) override;
    void Hide() override;
    void OnShutdown() override;


private:
    void Build();
    void Refresh(const AdOverlay& overlay);
    Engine& mEngine;
    std::shared_ptr<Window> mAd;
    std::shared_ptr<Window> mBanner;
    GTextField* mCountdown = nullptr;
    GObject* mClose = nullptr;
    bool mConnected = false;
};

}  // namespace engine
