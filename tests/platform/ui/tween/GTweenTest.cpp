/*
 * Checks easing curves and the tweens that run on them, in three layers. The curve tests call Ease
 * directly, first against a table of known values and then for properties that must hold along the
 * whole range. The manager tests step a local TweenManager by hand with fixed time steps, so the
 * start, update and complete handlers fire at predictable steps and can be compared with a list of
 * event strings. The engine tests go through the static GTween calls while the fixture advances
 * frames, which brings in the frame clock and object destruction. The last test makes the same
 * calls with no engine present.
 */
#include "platform/ui/tween/GTween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace {

using engine::Ease;
using engine::EaseType;
using engine::GTween;
using engine::GTweener;
using engine::Handle;
using engine::TweenManager;
using engine::Vec2;
using engine::Vec3;

struct NamedEase {
    EaseType type;
    const char* name;
};

// Order matters here: Linear comes first, then each family takes three entries as In, Out, InOut.
// The mirror test walks the table from index 1 in steps of 3 and pairs entries purely by position,
// so a new family must be added as a complete triple.
constexpr NamedEase kAllEases[] = {
    {EaseType::Linear, "Linear"},
    {EaseType::SineIn, "SineIn"},
    {EaseType::SineOut, "SineOut"},
    {EaseType::SineInOut, "SineInOut"},
    {EaseType::QuadIn, "QuadIn"},
    {EaseType::QuadOut, "QuadOut"},
    {EaseType::QuadInOut, "QuadInOut"},
    {EaseType::CubicIn, "CubicIn"},
    {EaseType::CubicOut, "CubicOut"},
    {EaseType::CubicInOut, "CubicInOut"},
    {EaseType::QuartIn, "QuartIn"},
    {EaseType::QuartOut, "QuartOut"},
    {EaseType::QuartInOut, "QuartInOut"},
    {EaseType::QuintIn, "QuintIn"},
    {EaseType::QuintOut, "QuintOut"},
    {EaseType::QuintInOut, "QuintInOut"},
    {EaseType::ExpoIn, "ExpoIn"},
    {EaseType::ExpoOut, "ExpoOut"},
    {EaseType::ExpoInOut, "ExpoInOut"},
    {EaseType::CircIn, "CircIn"},
    {EaseType::CircOut, "CircOut"},
    {EaseType::CircInOut, "CircInOut"},
    {EaseType::ElasticIn, "ElasticIn"},
    {EaseType::ElasticOut, "ElasticOut"},
    {EaseType::ElasticInOut, "ElasticInOut"},
    {EaseType::BackIn, "BackIn"},
    {EaseType::BackOut, "BackOut"},
    {EaseType::BackInOut, "BackInOut"},
    {EaseType::BounceIn, "BounceIn"},
    {EaseType::BounceOut, "BounceOut"},
    {EaseType::BounceInOut, "BounceInOut"},
};

// ---- ease curves ---------------------------------------------------------------

TEST(EaseTest, MatchesPublishedValues) {
    struct Case {
        EaseType type;
        float t;
        // Held as double so that the expected figure is not itself rounded to float before the
        // comparison.
        double expected;
    };
    // Most figures follow by hand from the curve. QuadOut at 0.5 is 1 - 0.5^2 = 0.75, and
    // QuadInOut at 0.75 is 1 - 2 * 0.25^2 = 0.875. ExpoIn at 0.5 is 2^(10 * 0.5 - 10) = 2^-5 =
    // 0.03125. InOut curves are sampled at a quarter because at 0.5 they give 0.5 whatever the
    // family.
    const Case cases[] = {
        {EaseType::Linear, 0.25f, 0.25},
        {EaseType::Linear, 0.8f, 0.8},
        {EaseType::SineIn, 0.5f, 1.0 - std::sqrt(0.5)},
        {EaseType::SineOut, 0.5f, std::sqrt(0.5)},
        {EaseType::SineInOut, 0.5f, 0.5},
        {EaseType::SineInOut, 0.25f, 0.5 * (1.0 - std::sqrt(0.5))},
        {EaseType::QuadIn, 0.5f, 0.25},
        {EaseType::QuadOut, 0.5f, 0.75},
        {EaseType::QuadInOut, 0.25f, 0.125},
        {EaseType::QuadInOut, 0.75f, 0.875},
        {EaseType::CubicIn, 0.5f, 0.125},
        {EaseType::CubicOut, 0.5f, 0.875},
        {EaseType::CubicInOut, 0.25f, 0.0625},
        {EaseType::QuartIn, 0.5f, 0.0625},
        {EaseType::QuartOut, 0.5f, 0.9375},
        {EaseType::QuartInOut, 0.25f, 0.03125},
        {EaseType::QuintIn, 0.5f, 0.03125},
        {EaseType::QuintOut, 0.5f, 0.96875},
        {EaseType::QuintInOut, 0.25f, 0.015625},
        {EaseType::ExpoIn, 0.5f, 0.03125},
        {EaseType::ExpoOut, 0.5f, 0.96875},
        {EaseType::ExpoInOut, 0.25f, 0.015625},
        {EaseType::ExpoInOut, 0.75f, 0.984375},
        {EaseType::CircIn, 0.5f, 1.0 - std::sqrt(0.75)},
        {EaseType::CircOut, 0.5f, std::sqrt(0.75)},
        {EaseType::CircInOut, 0.25f, 0.5 * (1.0 - std::sqrt(0.75))},
        {EaseType::ElasticIn, 0.5f, -0.015625},
        {EaseType::ElasticIn, 0.9f, -0.25},
        {EaseType::ElasticOut, 0.1f, 1.25},
        {EaseType::ElasticOut, 0.5f, 1.015625},
        {EaseType::ElasticInOut, 0.25f, 0.0119694444},
        {EaseType::BackIn, 0.5f, -0.0876975},
        {EaseType::BackOut, 0.5f, 1.0876975},
        {EaseType::BackInOut, 0.25f, -0.0996818438},
        {EaseType::BackInOut, 0.75f, 1.0996818438},
        {EaseType::BounceOut, 0.25f, 0.47265625},
        {EaseType::BounceOut, 0.5f, 0.765625},
        {EaseType::BounceOut, 0.8f, 0.94},
        {EaseType::BounceIn, 0.5f, 0.234375},
        {EaseType::BounceInOut, 0.25f, 0.1171875},
        {EaseType::BounceInOut, 0.75f, 0.8828125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.type) << " at t=" << c.t);
        // The tolerance covers float rounding inside the curve; near 1, neighbouring floats are
        // about 1e-7 apart.
        EXPECT_NEAR(Ease(c.type, c.t), c.expected, 2e-6);
    }
}

TEST(EaseTest, EndsAreExactAndInputIsClamped) {
    for (const NamedEase& e : kAllEases) {
        SCOPED_TRACE(e.name);
        // Exact comparison on purpose: the raw Expo formula gives 2^-10 at 0, about 0.001, so a
        // curve that only comes close to its ends fails here. Tweens depend on an eased 1 to land
        // on their end value.
        EXPECT_EQ(Ease(e.type, 0.0f), 0.0f);
        EXPECT_EQ(Ease(e.type, 1.0f), 1.0f);
        // Input outside 0..1 gives the nearest end, so a step that overshoots the duration cannot
        // extrapolate past it.
        EXPECT_EQ(Ease(e.type, -0.5f), 0.0f);
        EXPECT_EQ(Ease(e.type, 3.0f), 1.0f);
    }
}

TEST(EaseTest, InIsOutMirroredAndInOutIsPointSymmetric) {
    // For every family: In(t) = 1 - Out(1 - t), and InOut(t) + InOut(1 - t) = 1.
    for (std::size_t i = 1; i < std::size(kAllEases); i += 3) {
        // Index 0, Linear, has no In/Out partners and is skipped by the loop start.
        const NamedEase& in = kAllEases[i];
        const NamedEase& out = kAllEases[i + 1];
        const NamedEase& inOut = kAllEases[i + 2];
        SCOPED_TRACE(in.name);
        // Ten samples, from 0.05 to about 0.95, stay clear of the ends, which have their own exact
        // test. For example, QuadIn(0.25) = 0.0625 and 1 - QuadOut(0.75) = 1 - 0.9375 give the
        // same number.
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            EXPECT_NEAR(Ease(in.type, t), 1.0f - Ease(out.type, 1.0f - t), 1e-5) << "t=" << t;
            EXPECT_NEAR(Ease(inOut.type, t) + Ease(inOut.type, 1.0f - t), 1.0f, 1e-5) << "t=" << t;
        }
    }
}

TEST(EaseTest, CurvesAreContinuous) {
    // The piecewise curves (Bounce, the InOut halves) must join without steps.
    // Over 1e-5 of t the steepest smooth curve (Elastic, slope about 22) moves
    // under 0.0003, Circ where it goes vertical moves sqrt(2e-5), about 0.0045,
    // and Expo's own jump off 0 is 2^-10.
    const float h = 1e-5f;
    for (const NamedEase& e : kAllEases) {
        SCOPED_TRACE(e.name);
        // Neighbouring samples cover the whole range from 0 to about 1, so a step at any joint
        // falls between some pair.
        for (int i = 0; i < 100000; ++i) {
            const float t = static_cast<float>(i) * h;
            // The limit sits just above the 0.0045 that Circ needs. ASSERT leaves the test at the
            // first break, which avoids thousands of failure messages but also means later curves
            // go unchecked in that run.
            ASSERT_LT(std::fabs(Ease(e.type, t + h) - Ease(e.type, t)), 0.005f) << "t=" << t;
        }
    }
}

// ---- helpers -------------------------------------------------------------------

std::string UpdateEvent(int step, float progress) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d:update@%.2f", step, static_cast<double>(progress));
    return buf;
}

/// Logs "<step>:start", "<step>:update@<normalized time>" and "<step>:complete".
struct EventLog {
    std::vector<std::string> events;
    // Number of the current update, counting from 1 when Update drives the log. Events fired
    // outside an update, such as those from a Kill, carry the number of the last one.
    int step = 0;
    int completes = 0;
    // Value seen by the latest update handler, kept unrounded so that tests can compare it
    // exactly.
    Vec3 lastValue;

    void Started() { events.push_back(std::to_string(step) + ":start"); }
    void Updated(const GTweener& t) {
        events.push_back(UpdateEvent(step, t.normalizedTime()));
        lastValue = t.value();
    }
    void Completed() {
        events.push_back(std::to_string(step) + ":complete");
        ++completes;
    }
    // The handlers capture this log by address, so it must neither move nor die while the tween
    // can still call them. Returning the tween lets a caller go on setting delay and ease in the
    // same chain.
    GTweener& Watch(GTweener& tw) {
        return tw.OnStart([this](GTweener&) { Started(); })
            .OnUpdate([this](GTweener& t) { Updated(t); })
            .OnComplete([this](GTweener&) { Completed(); });
    }
    void Update(TweenManager& tweens, float dt) {
        // Counted before stepping, so handlers fired by the first update already log step 1.
        ++step;
        tweens.Update(dt);
    }
};

using Events = std::vector<std::string>;

// Exact match for each component, for values that must land on the end itself. Checking them one
// by one makes a failure show which component is off.
void ExpectVec3Eq(const Vec3& actual, const Vec3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

void ExpectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- the tween steps -------------------------------------------------------------

TEST(TweenManagerTest, DefaultEaseIsQuadOut) {
    TweenManager tweens;
    // Starts outside the 0..8 range, so a handler that is not called cannot pass as a real value.
    float seen = -1.0f;
    tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{8.0f, 0.0f, 0.0f}, 1.0f).OnUpdate([&](GTweener& t) {
        seen = t.floatValue();
    });
    tweens.Update(0.25f);
    // With quad out, a quarter of the time gives 1 - 0.75^2 = 0.4375 of the distance, and half the
    // time gives 1 - 0.5^2 = 0.75. A linear default would give 0.25 here.
    EXPECT_FLOAT_EQ(seen, 8.0f * 0.4375f);
    tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(seen, 8.0f * 0.75f);
}

TEST(TweenManagerTest, ValuesFollowTheCurveAndLandExactlyOnTheEnd) {
    struct Case {
        const char* name;
        Vec3 start, end;
        EaseType ease;
        // Step size chosen per case. 0.0625 divides the 1 s duration evenly into 16 steps; the
        // other three overshoot, as with 0.3, where the fourth step reaches 1.2 s and has to be
        // cut back to 1.
        float dt;
    };
    const Case cases[] = {
        {"float linear", {0.1f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, EaseType::Linear, 0.3f},
        {"2D quad out", {-3.3f, 12.25f, 0.0f}, {2.9f, -0.35f, 0.0f}, EaseType::QuadOut, 0.17f},
        {"3D back out", {1.1f, 2.2f, 3.3f}, {-7.7f, 0.01f, 9.9f}, EaseType::BackOut, 0.0625f},
        {"3D elastic in", {0.3f, -0.3f, 100.0f}, {0.0f, 0.6f, -0.1f}, EaseType::ElasticIn, 0.21f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        std::vector<Vec3> values, deltas;
        std::vector<float> progress;
        int completes = 0;
        Vec3 finalValue;
        tweens.Create(c.start, c.end, 1.0f)
            .SetEase(c.ease)
            .OnUpdate([&](GTweener& t) {
                values.push_back(t.value());
                deltas.push_back(t.deltaValue());
                progress.push_back(t.normalizedTime());
            })
            .OnComplete([&](GTweener& t) {
                ++completes;
                finalValue = t.value();
            });

        int steps = 0;
        // The cap ends the loop if the tween does not complete; the assertion after it then
        // reports the failure instead of the test hanging.
        while (completes == 0 && steps < 100) {
            tweens.Update(c.dt);
            ++steps;
        }
        ASSERT_EQ(completes, 1);
        // The small subtraction keeps a quotient that rounding has pushed just above a whole
        // number from being counted as one step more. 1 / 0.3 = 3.33 still gives 4, and 1 / 0.0625
        // = 16 stays 16.
        EXPECT_EQ(steps, static_cast<int>(std::ceil(1.0f / c.dt - 1e-4f)));
        // Must hold before the loop below indexes the vectors. All three are filled by the same
        // handler, so checking one size covers them.
        ASSERT_EQ(values.size(), static_cast<std::size_t>(steps));

        // The first delta is measured from the start value, later ones from the value of the
        // update before.
        Vec3 previous = c.start;
        for (int i = 0; i < steps; ++i) {
            const float t = std::fmin(1.0f, c.dt * static_cast<float>(i + 1));
            const float eased = Ease(c.ease, t);
            EXPECT_NEAR(progress[i], eased, 1e-5) << "step " << i;
            // Uses the progress the tween reported, not the freshly computed one. Over a span of
            // about 100 units, the 1e-5 allowed on progress would otherwise become an error of
            // 0.001 in the value.
            ExpectVec3Near(values[i], c.start + (c.end - c.start) * progress[i], 1e-5f);
            ExpectVec3Near(deltas[i], values[i] - previous, 1e-5f);
            previous = values[i];
        }
        // No tolerance at the end: start + (end - start) can miss end by a rounding step in
        // floats, and code that waits for the final value must not see that.
        ExpectVec3Eq(values.back(), c.end);
        ExpectVec3Eq(finalValue, c.end);
        EXPECT_EQ(progress.back(), 1.0f);
        // The tween is already gone after the very update in which it completed.
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST(TweenManagerTest, DelayThenStartUpdateCompleteInOrder) {
    struct Case {
        const char* name;
        float delay, duration;
        // Time left over from the delay counts towards the movement. With delay 0.3 and duration
        // 0.25, step 2 stands at 0.5 s, 0.2 s into the movement, so the first update shows 0.2 /
        // 0.25 = 0.80. A delay that ends exactly on a step gives start and an update at 0.00 in
        // that step. Zero duration goes straight to 1.00, with start, update and complete all in
        // one step.
        Events expected;
    };
    // Every case steps by 0.25 s, linear ease.
    const Case cases[] = {
        {"delay and duration",
         0.5f,
         0.5f,
         {"2:start", "2:update@0.00", "3:update@0.50", "4:update@1.00", "4:complete"}},
        {"no delay", 0.0f, 0.75f, {"1:start", "1:update@0.33", "2:update@0.67", "3:update@1.00", "3:complete"}},
        {"delay ends inside a step", 0.3f, 0.25f, {"2:start", "2:update@0.80", "3:update@1.00", "3:complete"}},
        {"zero duration", 0.0f, 0.0f, {"1:start", "1:update@1.00", "1:complete"}},
        {"zero duration after a delay", 0.6f, 0.0f, {"3:start", "3:update@1.00", "3:complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        EventLog log;
        log.Watch(tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, c.duration))
            .SetDelay(c.delay)
            .SetEase(EaseType::Linear);
        // Eight steps cover 2 s, while the longest case ends at step 4; the spare steps would
        // expose repeated or late events.
        for (int i = 0; i < 8; ++i) log.Update(tweens, 0.25f);
        EXPECT_EQ(log.events, c.expected);
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST(TweenManagerTest, FinishedTweensAreDroppedAndTheirHandlesEmpty) {
    // The four ways a tween can end. The same checks after the switch must hold for each of them.
    enum class End { Completes, Killed, KilledComplete, OwnerGone };
    struct Case {
        const char* name;
        End end;
    };
    const Case cases[] = {
        {"completes", End::Completes},
        {"killed", End::Killed},
        {"killed with completion", End::KilledComplete},
        {"owner gone", End::OwnerGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        auto owner = std::make_unique<engine::Trackable>();
        // Kept so that the lookups below still have a key once the owner has been destroyed.
        const void* key = owner.get();
        GTweener& tw = tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 1.0f).SetTarget(owner.get());
        // Runs for 5 s and has no target, so it outlives every case. The count must then fall to
        // 1, not 0, which shows that only the tween under test was dropped.
        tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 5.0f);  // a bystander
        Handle<GTweener> handle(&tw);
        tweens.Update(0.5f);
        // Halfway through its 1 s the tween is still alive, so the handle going empty later is due
        // to the chosen ending.
        ASSERT_TRUE(handle);
        EXPECT_EQ(tweens.count(), 2u);

        switch (c.end) {
            case End::Completes:
                tweens.Update(0.5f);
                break;
            case End::Killed:
                // The reference is used only before the next update. That update drops the ended
                // tween, and the handle is the way to find out.
                tw.Kill();
                break;
            case End::KilledComplete:
                tw.Kill(true);
                break;
            case End::OwnerGone:
                owner.reset();
                break;
        }
        // The count leaves out a tween that was killed or lost its owner at once, without waiting
        // for an update to drop it.
        EXPECT_EQ(tweens.count(), 1u);
        // Not found even before it is dropped (a new owner may reuse the address).
        EXPECT_FALSE(tweens.IsTweening(key));
        EXPECT_EQ(tweens.GetTween(key), nullptr);
        tweens.Update(0.1f);
        EXPECT_FALSE(handle);
        EXPECT_EQ(tweens.count(), 1u);
    }
}

TEST(TweenManagerTest, KillStopsAtOnceOrFinishesFirst) {
    struct Case {
        const char* name;
        // Three steps make 0.75 s, a quarter of the way into the movement; one step is still
        // inside the delay.
        int stepsBeforeKill;  // of 0.25 s; the tween waits 0.5 s, then moves for 1 s
        bool complete;
        // Completing during the delay still fires start first, so a handler that sets things up in
        // start has run before update and complete.
        Events afterKill;
    };
    const Case cases[] = {
        {"while moving", 3, false, {}},
        {"while moving, completing", 3, true, {"3:update@1.00", "3:complete"}},
        {"during the delay", 1, false, {}},
        {"during the delay, completing", 1, true, {"1:start", "1:update@1.00", "1:complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        EventLog log;
        GTweener& tw = log.Watch(tweens.Create(Vec3{2.0f, 0.0f, 0.0f}, Vec3{-1.5f, 0.0f, 0.0f}, 1.0f))
                           .SetDelay(0.5f)
                           .SetEase(EaseType::Linear);
        for (int i = 0; i < c.stepsBeforeKill; ++i) log.Update(tweens, 0.25f);
        const std::size_t before = log.events.size();
        // Kill calls the handlers before it returns: the events are compared with no update in
        // between, and they carry the step number of the last one.
        tw.Kill(c.complete);
        tw.Kill(c.complete);  // a second kill changes nothing
        // Cuts off what was logged before the kill, so that each case lists only what the kill
        // itself caused.
        const Events after(log.events.begin() + static_cast<std::ptrdiff_t>(before), log.events.end());
        EXPECT_EQ(after, c.afterKill);
        EXPECT_EQ(log.completes, c.complete ? 1 : 0);
        if (c.complete) ExpectVec3Eq(log.lastValue, Vec3{-1.5f, 0.0f, 0.0f});

        // Two more seconds would carry an unkilled tween past its end at 1.5 s, so an unchanged
        // log proves that the kill holds.
        for (int i = 0; i < 8; ++i) log.Update(tweens, 0.25f);
        EXPECT_EQ(log.events.size(), before + c.afterKill.size());
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST(TweenManagerTest, KillFromItsOwnHandler) {
    struct Case {
        const char* name;
        const char* killIn;  // "start", "update" or "complete"
        bool complete;
        // A kill in start also cancels the update due in that same step: without completion
        // nothing follows, and with completion the log jumps from start to 1.00 and never shows
        // 0.25.
        Events expected;
        int completes;
    };
    const Case cases[] = {
        {"in first update", "update", false, {"1:start", "1:update@0.25"}, 0},
        {"in first update, completing", "update", true, {"1:start", "1:update@0.25", "1:update@1.00", "1:complete"}, 1},
        {"in start", "start", false, {"1:start"}, 0},
        {"in start, completing", "start", true, {"1:start", "1:update@1.00", "1:complete"}, 1},
        {"in complete, completing",
         "complete",
         true,
         {"1:start", "1:update@0.25", "2:update@0.50", "3:update@0.75", "4:update@1.00", "4:complete"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        EventLog log;
        // Copied into a string so that the comparisons in the handlers look at the text, not at
        // pointers.
        const std::string killIn = c.killIn;
        tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 1.0f)
            .SetEase(EaseType::Linear)
            .OnStart([&](GTweener& t) {
                log.Started();
                if (killIn == "start") t.Kill(c.complete);
            })
            .OnUpdate([&](GTweener& t) {
                log.Updated(t);
                // With completion this handler is entered again: the update at 0.25 calls Kill,
                // Kill fires the update at 1.00, and that one calls Kill once more. The inner call
                // must do nothing, or the tween would recurse or complete twice. Logging before
                // killing keeps the outer event ahead of the inner ones.
                if (killIn == "update") t.Kill(c.complete);
            })
            .OnComplete([&](GTweener& t) {
                log.Completed();
                if (killIn == "complete") t.Kill(c.complete);
            });
        for (int i = 0; i < 8; ++i) log.Update(tweens, 0.25f);
        EXPECT_EQ(log.events, c.expected);
        EXPECT_EQ(log.completes, c.completes);
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST(TweenManagerTest, TweenStartedByAHandlerWaitsForTheNextUpdate) {
    struct Case {
        const char* name;
        bool fromComplete;  // else from the first update
    };
    for (const Case c : {Case{"from a completion", true}, Case{"from an update", false}}) {
        SCOPED_TRACE(c.name);
        TweenManager tweens;
        EventLog log;
        bool made = false;
        auto makeNext = [&](GTweener&) {
            // Makes sure there is one follow-up tween at most, however often the handler runs.
            if (made) return;
            made = true;
            // Creates a tween while the manager is in the middle of its update, so the manager
            // must cope with new entries arriving as it steps the existing ones.
            log.Watch(tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 0.5f).SetEase(EaseType::Linear));
        };
        GTweener& first = tweens.Create(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f}, 0.25f);
        if (c.fromComplete)
            first.OnComplete(makeNext);
        else
            first.OnUpdate(makeNext);

        log.Update(tweens, 0.25f);
        EXPECT_TRUE(made);
        // The new tween has not even started, so the 0.25 s being processed is not charged to it.
        // Its first update comes in step 2 at 0.25 / 0.5 = 0.50.
        EXPECT_TRUE(log.events.empty());
        EXPECT_EQ(tweens.count(), 1u);
        log.Update(tweens, 0.25f);
        log.Update(tweens, 0.25f);
        EXPECT_EQ(log.events, (Events{"2:start", "2:update@0.50", "3:update@1.00", "3:complete"}));
    }
}

TEST(TweenManagerTest, HandlerKillsOtherTweensWhileTheyAreBeingStepped) {
    // Step order is creation order: `before` is stepped ahead of the killer,
    // `after` behind it.
    TweenManager tweens;
    // Only its address matters, as the shared key of the two tweens to be killed. A plain int
    // shows that a target need not be an engine object.
    int victim = 0;
    EventLog beforeLog, afterLog;
    beforeLog.Watch(tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 1.0f).SetTarget(&victim));
    tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&](GTweener&) { tweens.Kill(&victim); });
    afterLog.Watch(tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 1.0f).SetTarget(&victim));
    EventLog survivorLog;
    survivorLog.Watch(tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 1.0f).SetEase(EaseType::Linear));

    // The three logs share one manager, so calling Update on each would step the tweens three
    // times. The step numbers are set by hand instead, and the first two updates both log as 1.
    for (EventLog* l : {&beforeLog, &afterLog, &survivorLog}) l->step = 1;
    tweens.Update(0.25f);
    tweens.Update(0.25f);  // the killer completes here
    for (EventLog* l : {&beforeLog, &afterLog, &survivorLog}) l->step = 3;
    tweens.Update(0.5f);

    // This tween had its second update before the killer, created after it, completed in the same
    // pass.
    EXPECT_EQ(beforeLog.events.size(), 3u);  // start + two updates, no completion
    EXPECT_EQ(afterLog.events.size(), 2u);   // start + one update: killed before its second step
    EXPECT_EQ(survivorLog.events.back(), "3:complete");
    EXPECT_FALSE(tweens.IsTweening(&victim));
    EXPECT_EQ(tweens.count(), 0u);
}

TEST(TweenManagerTest, LookupAndKillByOwner) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "completing" : "not completing");
        TweenManager tweens;
        struct Owner {
            int unused = 0;
        } a, b;
        std::vector<float> completedAt;
        // The explicit return type is needed: without it the lambda would return a GTweener by
        // value, and the address checks below would compare against a copy.
        auto make = [&](const void* owner, float end) -> GTweener& {
            return tweens.Create(Vec3{}, Vec3{end, 0.0f, 0.0f}, 1.0f).SetTarget(owner).OnComplete([&](GTweener& t) {
                completedAt.push_back(t.floatValue());
            });
        };
        GTweener& a1 = make(&a, 3.0f);
        make(&b, 5.0f);
        GTweener& a2 = make(&a, 4.0f);
        tweens.Update(0.25f);

        EXPECT_TRUE(tweens.IsTweening(&a));
        EXPECT_TRUE(tweens.IsTweening(&b));
        // With several tweens on one owner, the lookup gives the earliest created that is still
        // live, so after a1 is killed it moves on to a2.
        EXPECT_EQ(tweens.GetTween(&a), &a1);
        EXPECT_EQ(a2.target(), &a);
        a1.Kill();
        EXPECT_EQ(tweens.GetTween(&a), &a2);

        tweens.Kill(&a, complete);
        EXPECT_FALSE(tweens.IsTweening(&a));
        EXPECT_EQ(tweens.GetTween(&a), nullptr);
        EXPECT_TRUE(tweens.IsTweening(&b));
        // Only a2 can complete here: a1 was killed earlier without completion, and killing by
        // owner must not revive it. The tween of b is untouched and finishes in the update below.
        EXPECT_EQ(completedAt, complete ? std::vector<float>{4.0f} : std::vector<float>{});
        EXPECT_EQ(tweens.count(), 1u);

        tweens.Update(1.0f);
        EXPECT_FALSE(tweens.IsTweening(&b));
        EXPECT_EQ(completedAt.back(), 5.0f);
    }
}

TEST(TweenManagerTest, OwnerDestroyedByAHandlerStopsTheTweenQuietly) {
    TweenManager tweens;
    auto owner = std::make_unique<engine::Trackable>();
    int updates = 0, completes = 0;
    tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 0.0f)
        .SetTarget(owner.get())
        .OnStart([&](GTweener&) { owner.reset(); })
        .OnUpdate([&](GTweener&) { ++updates; })
        .OnComplete([&](GTweener&) { ++completes; });
    tweens.Update(0.1f);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST(TweenManagerTest, KillAllLetsEverythingGo) {
    TweenManager tweens;
    int completes = 0;
    Handle<GTweener> h = &tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++completes; });
    tweens.Create(Vec3{}, Vec3{1.0f, 0.0f, 0.0f}, 0.0f).OnComplete([&] { ++completes; });
    tweens.KillAll();
    EXPECT_EQ(tweens.count(), 0u);
    // Empty straight after the call, with no update needed.
    EXPECT_FALSE(h);
    tweens.Update(1.0f);
    // The zero-length tween would have completed on its first step, so it shows that KillAll
    // neither completes tweens nor leaves them to run later.
    EXPECT_EQ(completes, 0);
}

// ---- through the engine ------------------------------------------------------------

using GTweenTest = testutil::EngineTest;

TEST_F(GTweenTest, FloatVec2AndVec3TweensReachTheirEndsExactly) {
    // Filled with a value that no tween here produces, so the zeros expected in the unused
    // components must really have been written by the tween.
    Vec3 f{-9.0f, -9.0f, -9.0f}, v2{-9.0f, -9.0f, -9.0f}, v3;
    Vec2 v2As2D;
    GTween::To(0.1f, 0.7f, 0.5f).OnComplete([&](GTweener& t) { f = t.value(); });
    GTween::To(Vec2{-3.3f, 1.1f}, Vec2{2.9f, 0.3f}, 0.5f).SetEase(EaseType::BounceOut).OnComplete([&](GTweener& t) {
        v2 = t.value();
        v2As2D = t.vec2Value();
    });
    GTween::To(Vec3{1.1f, 2.2f, 3.3f}, Vec3{-7.7f, 0.01f, 9.9f}, 0.5f)
        .SetEase(EaseType::ElasticOut)
        .OnComplete([&](GTweener& t) { v3 = t.value(); });
    Seconds(0.5);
    ExpectVec3Eq(f, Vec3{0.7f, 0.0f, 0.0f});
    ExpectVec3Eq(v2, Vec3{2.9f, 0.3f, 0.0f});
    EXPECT_EQ(v2As2D, (Vec2{2.9f, 0.3f}));
    ExpectVec3Eq(v3, Vec3{-7.7f, 0.01f, 9.9f});
    EXPECT_EQ(engine->Tweens().count(), 0u);
}

TEST_F(GTweenTest, RunsOnTheFrameClock) {
    struct Case {
        float delay, duration;  // duration 0: a DelayedCall
        // Frames count from the creation of the tween, and an event falls on the first frame that
        // reaches its time: 0.51 s is 30.6 frames, so 31. With a delay, completion is at the sum,
        // as in (0.25 + 2) * 60 = 135.
        int startFrame, completeFrame;
    };
    // Sixty frames of 1/60 s summed in floats fall just short of 1 s; the tween
    // must still finish on frame 60, not 61. Over a long timer that shortfall
    // grows past a tenth of a millisecond. And a delay of exactly 241 frames
    // rounds, as a float, a hair above what 241 frames add up to.
    const Case cases[] = {
        {0.5f, 0.0f, 30, 30},      {1.0f, 0.0f, 60, 60},
        {2.0f, 0.0f, 120, 120},    {0.7f, 0.0f, 42, 42},
        {0.51f, 0.0f, 31, 31},     {0.0f, 1.0f, 1, 60},
        {0.5f, 0.5f, 30, 60},      {0.25f, 2.0f, 15, 135},
        {30.0f, 0.0f, 1800, 1800}, {241.0f / 60.0f, 0.0f, 241, 241},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " duration " << c.duration);
        // The frame counter runs on from case to case, so frames are taken relative to this one.
        const int base = engine::Time::frameCount();
        int started = -1, completed = -1, completions = 0;
        GTweener& tw =
            c.duration == 0.0f ? GTween::DelayedCall(c.delay) : GTween::To(0.0f, 1.0f, c.duration).SetDelay(c.delay);
        tw.OnStart([&](GTweener&) { started = engine::Time::frameCount() - base; }).OnComplete([&] {
            completed = engine::Time::frameCount() - base;
            ++completions;
        });
        // The 30 extra frames let a late or repeated completion show up before the next case
        // begins.
        Frames(c.completeFrame + 30);
        EXPECT_EQ(started, c.startFrame);
        EXPECT_EQ(completed, c.completeFrame);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(GTweenTest, DelayedCallWaitsThenCompletesAtTheEndValue) {
    std::vector<float> seen;
    Handle<GTweener> h = &GTween::DelayedCall(0.25f).OnComplete([&](GTweener& t) {
        seen.push_back(t.normalizedTime());
        seen.push_back(t.floatValue());
    });
    // 14 frames are about 0.233 s, just short of the delay; the next one reaches 0.25 s.
    Frames(14);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(h);
    Frames(1);
    // The pair is progress, then value: a delayed call finishes with both at 1, and its handle is
    // empty in the same frame.
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_FALSE(h);
}

TEST_F(GTweenTest, DestroyedOwnerStopsItsTweenQuietly) {
    engine::GameObject* obj = engine->GetWorld().CreateGameObject("x");
    engine::GameObject* other = engine->GetWorld().CreateGameObject("y");
    int updates = 0, completes = 0, otherCompletes = 0;
    GTween::To(0.0f, 1.0f, 1.0f).SetTarget(obj).OnUpdate([&](GTweener&) { ++updates; }).OnComplete([&] {
        ++completes;
    });
    GTween::To(0.0f, 1.0f, 1.0f).SetTarget(other).OnComplete([&] { ++otherCompletes; });
    Frames(10);
    ASSERT_TRUE(GTween::IsTweening(obj));
    // One update per frame, beginning with the first frame after creation.
    EXPECT_EQ(updates, 10);

    engine::DestroyImmediate(obj);
    // Destroying the owner takes its tween out of the count immediately, before another frame
    // runs.
    EXPECT_EQ(engine->Tweens().count(), 1u);
    Frames(60);
    // Still the 10 updates from before. The other object's tween ends at frame 60 of the 70, which
    // shows that the engine itself kept stepping.
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(otherCompletes, 1);
    EXPECT_EQ(engine->Tweens().count(), 0u);
}

TEST_F(GTweenTest, KillByOwner) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "completing" : "not completing");
        engine::GameObject* obj = engine->GetWorld().CreateGameObject("x");
        float last = -1.0f;
        int completes = 0;
        GTween::To(2.0f, 6.0f, 1.0f)
            .SetTarget(obj)
            .OnUpdate([&](GTweener& t) { last = t.floatValue(); })
            .OnComplete([&] { ++completes; });
        GTween::DelayedCall(0.5f).SetTarget(obj).OnComplete([&] { ++completes; });
        // 0.1 s in, both the 1 s tween and the 0.5 s timer are still running, so the kill has two
        // tweens to deal with.
        Frames(6);
        EXPECT_TRUE(GTween::IsTweening(obj));
        ASSERT_NE(GTween::GetTween(obj), nullptr);
        // The end value of 6 identifies the first created of the two, not the timer.
        EXPECT_EQ(GTween::GetTween(obj)->endValue().x, 6.0f);

        GTween::Kill(obj, complete);
        EXPECT_FALSE(GTween::IsTweening(obj));
        EXPECT_EQ(GTween::GetTween(obj), nullptr);
        // Both tweens of the owner complete inside the call, so the count is 2 with no frame in
        // between.
        EXPECT_EQ(completes, complete ? 2 : 0);
        if (complete) {
            EXPECT_EQ(last, 6.0f);
        } else {
            EXPECT_LT(last, 6.0f);
        }
        // Enough time for both to have ended on their own, which would raise the count if the kill
        // had not held.
        Frames(60);
        EXPECT_EQ(completes, complete ? 2 : 0);
        engine::DestroyImmediate(obj);
    }
}

// ---- without an engine ---------------------------------------------------------------

TEST(GTweenNoEngineTest, StillHandsOutTweensButNothingIsTweening) {
    // Precondition for the whole test: with an engine current, the tweens below would be
    // registered and found by their key.
    ASSERT_EQ(engine::Engine::Current(), nullptr);
    int key = 0;
    bool ran = false;
    // Without an engine the call still returns a real tween that keeps its settings, so callers
    // can chain setters without checking for an engine first.
    GTweener& tw = GTween::To(0.0f, 1.0f, 2.0f).SetDelay(0.3f).SetTarget(&key).OnComplete([&] { ran = true; });
    EXPECT_EQ(tw.duration(), 2.0f);
    EXPECT_EQ(tw.delay(), 0.3f);
    EXPECT_EQ(tw.target(), &key);
    GTweener& timer = GTween::DelayedCall(0.1f).SetTarget(&key);
    EXPECT_EQ(timer.delay(), 0.1f);
    EXPECT_FALSE(GTween::IsTweening(&key));
    EXPECT_EQ(GTween::GetTween(&key), nullptr);
    // Even a completing kill finds nothing under this key, so the completion handler does not run.
    GTween::Kill(&key, true);
    EXPECT_FALSE(ran);
}

}  // namespace
