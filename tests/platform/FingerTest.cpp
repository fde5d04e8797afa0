// The automated finger and the one turn of the pointer's y axis; the
// window's letterbox.

#include <gtest/gtest.h>

#include <vector>

#include "TestEngine.h"
#include "platform/Finger.h"
#include "platform/Platform.h"
#include "platform/ui/GRoot.h"

using namespace engine;

namespace {

class FingerTest : public testutil::EngineTest {
protected:
    FingerTest() {
        Restart(540, 960, testutil::FixtureAssets());
        engine::GRoot::Of(*engine).followPointer = false;
    }
    /// A finger whose every frame records where the pointer is (pointer pixels) and whether it is held.
    Finger Recording() {
        return Finger(*engine, [this] {
            engine->Frame();
            const Vec3 p = engine->GetInput().mousePosition();
            seen.push_back({p.x, p.y});
            held.push_back(engine->GetInput().GetMouseButton(0));
            return frames < 0 || static_cast<int>(seen.size()) < frames;
        });
    }
    std::vector<Vec2> seen;
    std::vector<bool> held;
    int frames = -1;  ///< frames before the run ends; -1: never
};

}  // namespace

TEST_F(FingerTest, ScreenPixelsTurnIntoPointerPixelsAndBackInOnePlace) {
    InputState& in = engine->GetInput();
    EXPECT_EQ(in.ScreenToPointer({10, 0}), (Vec2{10, 960}));
    EXPECT_EQ(in.ScreenToPointer({10, 960}), (Vec2{10, 0}));
    Finger f = Recording();
    f.Down({100, 200});
    engine->Frame();
    EXPECT_EQ(in.mousePosition(), (Vec3{100, 760, 0}));  // the pointer's origin is the bottom-left
    EXPECT_EQ(in.screenPosition(), (Vec2{100, 200}));    // the UI's is the top-left
    // A new screen size turns the axis about the new height.
    engine->SetScreenSize(540, 1000);
    EXPECT_EQ(in.ScreenToPointer({0, 0}), (Vec2{0, 1000}));
}

TEST_F(FingerTest, ADragPressesMovesEvenlyAndLiftsOneFrameEach) {
    Finger f = Recording();
    ASSERT_TRUE(f.Drag({100, 900}, {500, 100}, 4));
    ASSERT_EQ(seen.size(), 6u);  // the press, four moves, the lift
    const std::vector<Vec2> expected = {{100, 60}, {200, 260}, {300, 460}, {400, 660}, {500, 860}, {500, 860}};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << i;
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, true, true, false}));
    // A drag of no frames still moves once; a run that ends mid-drag stops it.
    seen.clear();
    held.clear();
    ASSERT_TRUE(f.Drag({0, 0}, {10, 10}, 0));
    EXPECT_EQ(seen.size(), 3u);
    seen.clear();
    frames = 2;
    EXPECT_FALSE(f.Drag({0, 0}, {10, 10}, 5));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FingerTest, TappingAUiPathHitsItsCentreOrNothingWhenItIsNotOnScreen) {
    EXPECT_FALSE(Finger::UiCentre(*engine, "NoSuchWindow/child").has_value());
    Finger f = Recording();
    EXPECT_TRUE(f.TapUi("NoSuchWindow"));
    EXPECT_TRUE(seen.empty());  // nothing pressed, no frame run
}

TEST(Letterbox, TheGameKeepsItsProportionsInTheMiddleOfAnyWindow) {
    struct Case {
        int ow, oh, aw, ah;
        Platform::Rect expected;
    };
    const Case cases[] = {
        {540, 960, 540, 960, {0, 0, 540, 960}},      // as opened
        {1080, 1920, 540, 960, {0, 0, 1080, 1920}},  // HiDPI: twice the pixels
        {1000, 900, 540, 960, {247, 0, 506, 900}},   // wider: bars left and right
        {540, 1200, 540, 960, {0, 120, 540, 960}},   // taller: bars above and below
        {1, 1, 540, 960, {0, 0, 1, 1}},              // tiny: never empty
        {0, 900, 540, 960, {0, 0, 0, 0}},            // minimised to nothing
        {1920, 1080, 9, 16, {656, 0, 608, 1080}},    // a landscape monitor
    };
    for (const Case& c : cases) {
        const Platform::Rect r = Platform::Letterbox(c.ow, c.oh, c.aw, c.ah);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
            << c.ow << "x" << c.oh;
    }
}
