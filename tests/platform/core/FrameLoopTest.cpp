// Time, the fixed-step loop, timed routines, input and the log.

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

class FrameLoop : public testutil::EngineTest {
protected:
    World& world() { return engine->GetWorld(); }
};

// Records when its hooks and routines run, so the tests can compare clock readings and frame
// numbers.
class Ticker : public Behaviour {
public:
    std::vector<float> fixedTimes;
    std::vector<std::string> steps;
    void FixedUpdate() override { fixedTimes.push_back(Time::time()); }

    // Each entry carries the frame in which that part of the body ran, which shows the exact frame
    // a wait ended in.
    Routine Sequence(float wait) {
        steps.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{wait};
        steps.push_back("after-wait@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        steps.push_back("next-frame@" + std::to_string(Time::frameCount()));
    }
    Routine Forever() {
        for (;;) {
            // Counted before the wait, so starting the routine adds one at once and each later
            // frame adds one more.
            ++loops;
            co_await NextFrame{};
        }
    }
    Routine StopsItself() {
        ++loops;
        // Called from inside the running routine: the body still goes on to its next co_await, and
        // is not resumed from there.
        StopAllCoroutines();
        co_await NextFrame{};
        ++loops;  // never reached
    }
    int loops = 0;
};

}  // namespace

TEST_F(FrameLoop, FixedClockAndPhysicsSteps) {
    auto* t = world().CreateGameObject("t")->AddComponent<Ticker>();
    Frames(60);
    EXPECT_EQ(engine->GetTime().frameCount(), 60);
    EXPECT_NEAR(engine->GetTime().timeAsDouble(), 1.0, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 60.0f, 1e-7f);
    // One second holds exactly fifty 0.02 s steps; inside a step the clock reads the step's time.
    ASSERT_EQ(t->fixedTimes.size(), 50u);
    // The first step reads 0.02 and not 0, so the fifty steps stand at 0.02, 0.04 and so on up to
    // 1.00.
    EXPECT_NEAR(t->fixedTimes.front(), 0.02f, 1e-6f);
    EXPECT_NEAR(t->fixedTimes.back(), 1.0f, 1e-5f);
    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);
}

TEST_F(FrameLoop, RoutinesWaitOnTheGameClock) {
    auto* t = world().CreateGameObject("t")->AddComponent<Ticker>();
    Frames(1);
    t->StartCoroutine(t->Sequence(0.5f));  // runs at once up to its first wait
    ASSERT_EQ(t->steps.size(), 1u);
    EXPECT_EQ(t->steps[0], "begin@1");
    // The routine began in frame 1 and 0.5 s is 30 frames of 1/60 s, so it is due in frame 31.
    // These 29 frames reach only frame 30.
    Frames(29);
    EXPECT_EQ(t->steps.size(), 1u);  // 29 frames = 0.483 s
    Frames(1);
    ASSERT_EQ(t->steps.size(), 2u);
    EXPECT_EQ(t->steps[1], "after-wait@31");
    Frames(1);
    ASSERT_EQ(t->steps.size(), 3u);
    EXPECT_EQ(t->steps[2], "next-frame@32");
    // A routine that has run to its end is dropped from the count without being stopped.
    EXPECT_EQ(engine->Routines().count(), 0u);
}

TEST_F(FrameLoop, RoutinesStopWithTheirObject) {
    GameObject* o = world().CreateGameObject("t");
    auto* t = o->AddComponent<Ticker>();
    t->StartCoroutine(t->Forever());
    Frames(3);
    // One loop when the routine started and one in each of the three frames.
    EXPECT_EQ(t->loops, 4);
    o->SetActive(false);  // deactivating stops routines
    Frames(2);
    o->SetActive(true);
    EXPECT_EQ(t->loops, 4);
    // No frame has run since the object became active again, so it is this empty count, not the
    // loop counter, that shows the routine was dropped rather than paused.
    EXPECT_EQ(engine->Routines().count(), 0u);

    t->StartCoroutine(t->Forever());
    // Taken before Destroy, since t itself must not be used once the object is gone.
    Handle<Ticker> h(t);
    Destroy(o);
    Frames(2);
    EXPECT_FALSE(h);
    EXPECT_EQ(engine->Routines().count(), 0u);

    auto* u = world().CreateGameObject("u")->AddComponent<Ticker>();
    u->StartCoroutine(u->StopsItself());
    Frames(2);
    EXPECT_EQ(u->loops, 1);
}

TEST_F(FrameLoop, PointerStateFollowsOneFinger) {
    InputState& in = engine->GetInput();
    in.SetMultiTouchEnabled(false);
    in.PointerDown({100, 200});
    // The button state is read after a frame has run, and the Down and Up edges last for that one
    // frame only.
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), (Vec3{100, 200, 0}));

    in.PointerDown({900, 900}, /*finger=*/1);  // a second finger is ignored
    in.PointerMove({130, 160});
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec3{130, 160, 0}));
    // The move from (100, 200) to (130, 160) gives 30 and -40. Had the second finger's (900, 900)
    // leaked in, the difference would be far larger.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * InputState::kAxisSensitivity);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -40 * InputState::kAxisSensitivity);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    in.PointerUp(1);  // not the tracked finger
    // Nothing moved in this frame, so the axis falls back to 0 while the button stays held.
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    in.PointerUp();
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frames(1);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(FrameLoop, LogKeepsUtf8LinesForStateAndTests) {
    Debug::Log("没有添加该事件:RefreshFPS");
    Debug::LogError("Firebase: dependency error");
    ASSERT_EQ(Log().Lines().size(), 2u);
    EXPECT_EQ(Log().Lines()[0].text, "没有添加该事件:RefreshFPS");
    EXPECT_EQ(Log().Lines()[1].level, LogLevel::Error);
    EXPECT_EQ(Log().TakeNew().size(), 2u);
    EXPECT_TRUE(Log().TakeNew().empty());
    Debug::Log("third");
    auto fresh = Log().TakeNew();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].text, "third");
    // Taking lines only marks them as seen; they stay in the log and can still be counted.
    EXPECT_EQ(Log().Count("third"), 1u);
}

TEST_F(FrameLoop, LogIsABoundedRingAndTheStateLineGetsTheLastLines) {
    // A long run logs without end; the engine keeps only the last lines.
    const std::size_t cap = Log().capacity();
    ASSERT_GE(cap, 100u);
    Debug::Log("before");
    ASSERT_EQ(Log().TakeNew().size(), 1u);
    for (std::size_t i = 0; i < cap * 5 + 7; ++i) Debug::Log("line " + std::to_string(i));
    ASSERT_EQ(Log().Lines().size(), cap);
    // With a capacity of 100 the loop writes 507 lines, 0 to 506, and the ring keeps the last
    // hundred, 407 to 506.
    EXPECT_EQ(Log().Lines().front().text, "line " + std::to_string(cap * 4 + 7));
    EXPECT_EQ(Log().Lines().back().text, "line " + std::to_string(cap * 5 + 6));
    // The total also counts lines that fell out of the ring: the loop's cap * 5 + 7 and the
    // "before" line.
    EXPECT_EQ(Log().written(), cap * 5 + 8);
    // What was never taken and fell out of the ring is gone; the last lines come as they are.
    auto fresh = Log().TakeNew();
    ASSERT_EQ(fresh.size(), cap);
    EXPECT_EQ(fresh.back().text, "line " + std::to_string(cap * 5 + 6));
    Debug::Log("after");
    fresh = Log().TakeNew();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].text, "after");
    // A smaller ring drops the oldest at once.
    Log().SetCapacity(3);
    ASSERT_EQ(Log().Lines().size(), 3u);
    EXPECT_EQ(Log().Lines().back().text, "after");
    // The three lines left were already taken, and shrinking the ring must not make them new
    // again.
    EXPECT_TRUE(Log().TakeNew().empty());
}
