/*
 * Turns the overlay's state into two full-screen windows, one for the ad and one for the banner.
 * Install registers the view as an engine module and as the overlay's presenter. After that, Show
 * builds the windows on first use, refreshes the close button and countdown, and shows or hides
 * each window to match the state. Button taps go back to the overlay through Sdk::Overlay(), and
 * OnShutdown unregisters the presenter so that the overlay keeps no pointer to a destroyed view.
 */
#include "platform/sdk/AdOverlayView.h"

#include "platform/sdk/Sdk.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"

namespace engine {

namespace {

template <class T>
std::shared_ptr<T> Make(const char* name, float x, float y, float w, float h) {
    auto o = std::make_shared<T>();
    o->name = name;
    o->SetPosition(x, y);
    o->SetSize(w, h);
    return o;
}

std::shared_ptr<GTextField> Text(const char* name, const std::string& text, float x, float y, float w, float h,
                                 float size, Color color, float outline = 0) {
    auto t = Make<GTextField>(name, x, y, w, h);
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->align = AlignType::Center;
    t->verticalAlign = VertAlignType::Middle;
    t->outline = outline;
    t->outlineColor = {0.75f, 0.1f, 0.35f, 1};
    // Labels take no touches, so a tap on a caption is left to the button under it.
    t->SetTouchable(false);
    return t;
}

std::shared_ptr<GGraph> Shape(const char* name, GraphShape shape, float x, float y, float w, float h, Color c,
                              float radius = 0) {
    auto g = Make<GGraph>(name, x, y, w, h);
    g->shape = shape;
    g->color = c;
    g->cornerRadius = radius;
    return g;
}

// Splits a sentence into two lines near its middle.
std::pair<std::string, std::string> TwoLines(const std::string& s) {
    // Keeps the space closest to the middle; the smaller index is subtracted from the larger
    // because size_t cannot go below zero. For "ab cd ef" mid is 4 and the spaces are at 2 and 5,
    // so the split gives "ab cd" and "ef". On a tie the earlier space stays.
    std::size_t mid = s.size() / 2, best = std::string::npos;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == ' ' &&
            (best == std::string::npos || (i > mid ? i - mid : mid - i) < (best > mid ? best - mid : mid - best)))
            best = i;
    if (best == std::string::npos) return {s, ""};
    return {s.substr(0, best), s.substr(best + 1)};
}

}  // namespace

AdOverlayView& AdOverlayView::Install(Engine& engine) {
    if (auto* v = engine.GetModule<AdOverlayView>()) return *v;
    auto& view = engine.Install(std::make_unique<AdOverlayView>(engine));
    // SetPresenter shows the current state at once, so Show, and with it Build, can already run
    // inside this call.
    SdkModule::Of(engine).overlay().SetPresenter(&view);
    view.mConnected = true;
    return view;
}

AdOverlayView::AdOverlayView(Engine& engine) : mEngine(engine) {}

// Covers a view destroyed without a shutdown; after a shutdown mConnected is false and this does
// nothing.
AdOverlayView::~AdOverlayView() { OnShutdown(); }

void AdOverlayView::OnShutdown() {
    if (mConnected) {
        // If the SDK module is no longer found, there is no overlay left to unregister from.
        if (auto* m = mEngine.GetModule<SdkModule>()) m->overlay().SetPresenter(nullptr);
        mConnected = false;
    }
}

void AdOverlayView::Build() {
    // mAd doubles as the "already built" flag. Both windows are made in the same call, so mBanner
    // is set whenever Build has finished.
    if (mAd) return;
    GRoot& root = GRoot::Of(mEngine);
    // Positions below are in a 1080 by 1920 layout; the relations set further down adapt them to
    // the real screen.
    const float W = 1080, H = 1920;

    auto pane = Make<GComponent>("AdUI", 0, 0, W, H);
    pane->opaque = true;  // the ad blocks the game below
    pane->AddChild(Shape("bg", GraphShape::Rect, 0, 0, W, H, {0.08f, 0.02f, 0.10f, 0.86f}));
    pane->AddChild(Shape("card", GraphShape::RoundRect, 90, 360, 900, 1200, {1.0f, 0.93f, 0.96f, 1}, 60));
    pane->AddChild(Shape("band", GraphShape::RoundRect, 90, 360, 900, 170, {1.0f, 0.42f, 0.62f, 1}, 60));
    pane->AddChild(Text("title", AdOverlay::kTitle, 90, 380, 900, 130, 64, {1, 1, 1, 1}, 3));
    // A big heart: two circles and a turned square.
    pane->AddChild(Shape("heartL", GraphShape::Ellipse, 330, 640, 230, 230, {0.95f, 0.22f, 0.42f, 1}));
    pane->AddChild(Shape("heartR", GraphShape::Ellipse, 520, 640, 230, 230, {0.95f, 0.22f, 0.42f, 1}));
    // The square's centre is (540, 870), midway between the circles. Turned by 45 degrees, its
    // half diagonal is about 177, so the point ends near y 1047, just above the headline at 1050.
    // The pivot has to be the middle for this to line up.
    auto tip = Shape("heartTip", GraphShape::Rect, 415, 745, 250, 250, {0.95f, 0.22f, 0.42f, 1});
    tip->SetPivot(0.5f, 0.5f);
    tip->SetRotation(45);
    pane->AddChild(tip);
    pane->AddChild(Shape("shine", GraphShape::Ellipse, 395, 690, 70, 50, {1, 1, 1, 0.55f}));
    pane->AddChild(Text("headline", AdOverlay::kHeadline, 90, 1050, 900, 120, 80, {0.85f, 0.15f, 0.38f, 1}));
    auto [l1, l2] = TwoLines(AdOverlay::kBody);
    pane->AddChild(Text("body", l1, 120, 1190, 840, 70, 46, {0.35f, 0.2f, 0.3f, 1}));
    pane->AddChild(Text("body2", l2, 120, 1260, 840, 70, 46, {0.35f, 0.2f, 0.3f, 1}));
    auto play = Make<GButton>("playBtn", 290, 1380, 500, 130);
    play->AddChild(Shape("n0", GraphShape::RoundRect, 0, 0, 500, 130, {0.3f, 0.78f, 0.45f, 1}, 65));
    play->AddChild(Text("title", "Play now", 0, 0, 500, 130, 56, {1, 1, 1, 1}, 2));
    // The handler captures nothing and looks the overlay up at the tap, so it holds no pointer
    // that could outlive its object.
    play->onClick.Add([](UIEvent&) { Sdk::Overlay().Click(); });
    pane->AddChild(play);
    auto countdown = Text("countdown", "", 90, 1600, 900, 90, 48, {1, 1, 1, 1}, 2);
    // Refresh uses this raw pointer after the local shared_ptr is gone, so the label must stay a
    // child of the pane. The same goes for mClose.
    mCountdown = countdown.get();
    pane->AddChild(countdown);
    auto close = Make<GButton>("closeBtn", 900, 260, 120, 120);
    close->AddChild(Shape("n0", GraphShape::Ellipse, 0, 0, 120, 120, {1, 1, 1, 0.95f}));
    close->AddChild(Text("title", "X", 0, 0, 120, 120, 64, {0.5f, 0.2f, 0.3f, 1}));
    close->onClick.Add([](UIEvent&) { Sdk::Overlay().Close(); });
    mClose = close.get();
    pane->AddChild(close);

    // On any screen shape the shade covers it all and the card keeps to the middle.
    for (const auto& child : pane->children()) {
        // The shade is recognised by its name: if "bg" were renamed here or above, it would be
        // centred like the card instead of stretched.
        Relations r;
        r.x = child->name == "bg" ? Relations::H::Width : Relations::H::Center;
        r.y = child->name == "bg" ? Relations::V::Height : Relations::V::Middle;
        child->SetRelations(r);
    }

    mAd = std::make_shared<Window>();
    mAd->fullScreen = true;
    mAd->SetContentPane(pane);
    mAd->name = "AdUI";
    // Higher than kBannerOrder, so the ad also covers a banner that is showing at the same time.
    mAd->sortingOrder = kAdOrder;

    // Does not set opaque as the ad pane does: this pane spans the whole screen, but only the bar
    // is meant to take taps.
    auto strip = Make<GComponent>("BannerUI", 0, 0, W, H);
    auto bar = Make<GButton>("banner", 90, H - 170, 900, 150);
    bar->AddChild(Shape("n0", GraphShape::RoundRect, 0, 0, 900, 150, {1.0f, 0.42f, 0.62f, 0.96f}, 30));
    bar->AddChild(Text("title", AdOverlay::kBannerText, 0, 0, 900, 150, 40, {1, 1, 1, 1}, 2));
    bar->onClick.Add([](UIEvent&) { Sdk::Overlay().ClickBanner(); });
    bar->SetRelations({Relations::H::Center, Relations::V::Bottom, true});  // above the gesture bar
    strip->AddChild(bar);
    mBanner = std::make_shared<Window>();
    mBanner->fullScreen = true;
    mBanner->SetContentPane(strip);
    mBanner->name = "BannerUI";
    mBanner->sortingOrder = kBannerOrder;
    (void)root;
}

void AdOverlayView::Refresh(const AdOverlay& o) {
    if (mClose) mClose->SetVisible(o.closeVisible());
    if (mCountdown) {
        // Zero seconds left does not yet mean the reward was given. An ad begun with a countdown
        // of 0 has an empty label until the first Advance earns the reward.
        if (o.kind() == AdOverlayKind::Rewarded && o.countdownSeconds() > 0)
            mCountdown->SetText("Reward in " + std::to_string(o.countdownSeconds()) + " s");
        else if (o.kind() == AdOverlayKind::Rewarded)
            mCountdown->SetText(o.rewardEarned() ? "Reward earned!" : "");
        else
            mCountdown->SetText("");
    }
}

void AdOverlayView::Show(const AdOverlay& overlay) {
    // Must come first: Refresh writes to widgets that Build creates, and the code below uses both
    // windows without a null check.
    Build();
    Refresh(overlay);
    // Both are full-screen windows: the root fits them to the screen when shown.
    if (overlay.fullScreenVisible())
        mAd->Show();
    else if (mAd->isShowing())
        mAd->HideImmediately();
    // Decided apart from the ad, so a banner stays up when the ad above it closes.
    if (overlay.bannerVisible())
        mBanner->Show();
    else if (mBanner->isShowing())
        mBanner->HideImmediately();
}

void AdOverlayView::Hide() {
    if (mAd && mAd->isShowing()) mAd->HideImmediately();
    if (mBanner && mBanner->isShowing()) mBanner->HideImmediately();
}

}  // namespace engine
