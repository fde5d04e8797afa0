// Particle systems: bursts, continuous emission on the fixed clock, lifetimes,
// stopping, inactive objects, template fields and drawing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestEngine.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

using namespace engine;
using nlohmann::json;

namespace {

// Runs particle systems inside a real engine and checks how many particles live, where they are
// and which pixels they light. Each test describes a system as JSON fields, Build turns them into
// a template and an instance, and the test then drives it with Play, Emit, Stop or Clear and lets
// time pass with Frames. Sixty frames make one second, so the expected counts follow from frame
// numbers. Capture draws the current state without advancing time. Long lifetimes are used where a
// count should show what was emitted and not what has died.
class Particles : public testutil::EngineTest {
protected:
    Particles() {
        // The restart comes before the module and camera are fetched, so both belong to the engine
        // the tests run on.
        Restart(200, 400, testutil::FixtureAssets());
        module = &RenderModule::Of(*engine);
        GameObject* cam = engine->GetWorld().CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        // The 200 pixel width then covers 5 units, and the world origin falls on pixel (100, 200),
        // which the drawing test samples.
        camera->orthographicSize = 5.0f;  // 10 units tall, 40 px per unit
        camera->backgroundColor = {0, 0, 0, 1};
    }

    /// A system built from a template whose component carries `fields`.
    ParticleSystem* Build(json fields, Vec3 position = {0, 0, 0}) {
        // The fields were passed by value, so adding the type leaves the caller's JSON alone.
        fields["type"] = "ParticleSystem";
        json doc = {{"name", "fx"},
                    {"transform", {{"position", {position.x, position.y, position.z}}}},
                    {"components", json::array({fields})}};
        std::string error;
        auto tmpl = Template::Parse("test/fx", doc, error);
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // here and null is returned for the caller to check.
        EXPECT_TRUE(tmpl) << error;
        if (!tmpl) return nullptr;
        GameObject* o = engine->GetResources().Instantiate(*tmpl);
        EXPECT_TRUE(o);
        return o ? o->GetComponent<ParticleSystem>() : nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    /// Pixels brighter than the black background.
    static int LitPixels(const Image& img) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const unsigned char* p = img.Pixel(x, y);
                // The sum of three channels has to pass 60 of 765, so a faint edge pixel of 20 per
                // channel does not count.
                if (p[0] + p[1] + p[2] > 60) ++n;
            }
        return n;
    }

    RenderModule* module = nullptr;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(Particles, BurstsFireAtTheirTimesUpToThePoolSize) {
    struct Case {
        const char* what;
        json bursts;
        int maxParticles;
        bool looping;
        std::vector<std::pair<int, int>> framesAndCount;  // after n frames from Play, this many alive
    };
    // The checks sit on either side of a burst and not on its exact frame: the one at 0.5 s is due
    // at frame 30 and is looked for at 20 and 40. In the pool case the first burst of 50 is cut to
    // 20, and the later 10 find no room. The looping case gains 3 particles in each new one-second
    // cycle.
    const Case cases[] = {
        {"at the start and half way",
         json::parse(R"([{"time": 0, "count": 12}, {"time": 0.5, "count": 5}])"),
         100,
         false,
         {{0, 12}, {20, 12}, {40, 17}, {90, 17}}},
        {"capped by the pool", json::parse(R"([[0, 50], [0.25, 10]])"), 20, false, {{0, 20}, {30, 20}, {70, 20}}},
        {"again every cycle",
         json::parse(R"([{"time": 0, "count": 3}])"),
         100,
         true,
         {{0, 3}, {59, 3}, {61, 6}, {121, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Build({{"playOnAwake", false},
                                    {"looping", c.looping},
                                    {"duration", 1.0},
                                    {"rate", 0},
                                    {"bursts", c.bursts},
                                    {"maxParticles", c.maxParticles},
                                    {"startLifetime", 100}});
        ASSERT_TRUE(ps);
        // A burst at time 0 waits for Play, because playOnAwake is off. The first entry of each
        // case then expects it after zero frames, so Play itself fires it.
        EXPECT_EQ(ps->particleCount(), 0);
        ps->Play();
        int done = 0;
        for (const auto& [frames, count] : c.framesAndCount) {
            // The table counts frames from Play, so only the difference is run: 20, 20 and 50 more
            // for the first case.
            Frames(frames - done);
            done = frames;
            EXPECT_EQ(ps->particleCount(), count) << "after " << frames << " frames";
        }
        // Every case has run past its one-second duration by now, so only a looping system is
        // still playing.
        EXPECT_EQ(ps->isPlaying(), c.looping);
        // Removes the system and runs a frame, so systems do not pile up from case to case.
        Destroy(&ps->gameObject());
        Frames(1);
    }
}

TEST_F(Particles, ContinuousRateFollowsTheFixedClock) {
    struct Case {
        float rate;
        float duration;
        bool looping;
        int frames;
        int expected;
        bool playingAfter;
    };
    // The last two rows belong together. After one second 7.5 particles are due and 7 exist;
    // keeping the half gives 15 after two seconds, where dropping it would give 14.
    const Case cases[] = {
        {30, 5, true, 120, 60, true},       // 2 s at 30 a second
        {30, 0.5f, true, 120, 60, true},    // across four cycles: no particle lost or doubled at the seams
        {30, 0.5f, false, 120, 15, false},  // one cycle, then it stops emitting
        {7.5f, 10, true, 60, 7, true},      // fractions carry over: 7.5 a second for 1 s
        {7.5f, 10, true, 120, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " duration " << c.duration << " looping " << c.looping
                                        << " frames " << c.frames);
        // The pool of 1000 and the lifetime of 100 seconds keep the cap and deaths out of the
        // count. Emission starts while Build creates the object, so no Play is needed.
        ParticleSystem* ps = Build({{"looping", c.looping},
                                    {"duration", c.duration},
                                    {"rateOverTime", c.rate},
                                    {"maxParticles", 1000},
                                    {"startLifetime", 100}});
        ASSERT_TRUE(ps);
        EXPECT_TRUE(ps->isPlaying());  // playOnAwake
        Frames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.expected);
        EXPECT_EQ(ps->isPlaying(), c.playingAfter);
        Destroy(&ps->gameObject());
        Frames(1);
    }
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* fixed = Build({{"playOnAwake", false}, {"rate", 0}, {"startLifetime", 0.5}});
    ParticleSystem* ranged = Build({{"playOnAwake", false}, {"rate", 0}, {"startLifetime", {0.2, 0.8}}});
    // Emit adds particles directly, without Play, and the system still ages them.
    fixed->Emit(10);
    ranged->Emit(10);
    Frames(6);  // 0.1 s
    EXPECT_EQ(fixed->particleCount(), 10);
    EXPECT_EQ(ranged->particleCount(), 10);
    Frames(19);  // 0.42 s
    EXPECT_EQ(fixed->particleCount(), 10);
    // Lifetimes are drawn between 0.2 and 0.8 seconds, so at 0.42 some of the ten should be over
    // and some not. At 0.1 none can be, and at 0.92 all must be.
    EXPECT_GT(ranged->particleCount(), 0);
    EXPECT_LT(ranged->particleCount(), 10);
    Frames(10);  // 0.58 s
    EXPECT_EQ(fixed->particleCount(), 0);
    Frames(20);  // 0.92 s
    EXPECT_EQ(ranged->particleCount(), 0);
    // With nothing playing and no particle left, the system no longer counts as alive.
    EXPECT_FALSE(ranged->isAlive());
}

TEST_F(Particles, StopLetsTheLivingParticlesDieAndClearRemovesThemAtOnce) {
    ParticleSystem* ps = Build({{"rate", 60}, {"startLifetime", 0.5}, {"maxParticles", 200}});
    Frames(20);
    const int before = ps->particleCount();
    EXPECT_EQ(before, 20);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // Playing means still emitting, while alive also covers particles left over. Code that removes
    // a finished effect should wait for the second to become false.
    EXPECT_TRUE(ps->isAlive());
    Frames(1);
    EXPECT_EQ(ps->particleCount(), before);  // no new ones
    Frames(20);                              // the oldest lived 0.5 s by now
    EXPECT_LT(ps->particleCount(), before);
    EXPECT_GT(ps->particleCount(), 0);
    // This is frame 56, or 0.93 s. The last particle was born by 0.33 s and so was gone by about
    // 0.83 s.
    Frames(15);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());

    // Playing again starts a new cycle; Clear empties the pool but keeps playing.
    ps->Play();
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    Frames(5);
    // Five frames at 60 a second give five new particles, so Clear neither stops emission nor
    // brings back the old ones.
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(Particles, AnInactiveObjectNeitherSimulatesNorDraws) {
    // With playOnAwake on, showing the object again would restart the system and hide whether it
    // had been paused. The long lifetime means the count can only grow, and index 0 stays the same
    // particle.
    ParticleSystem* ps = Build({{"playOnAwake", false},
                                {"rate", 60},
                                {"startLifetime", 100},
                                {"startSpeed", 1},
                                {"coneAngle", 0},
                                {"startSize", 1}});
    ps->Play();
    Frames(10);
    const int count = ps->particleCount();
    ASSERT_GT(count, 0);
    const float y = ps->ParticlePosition(0).y;
    EXPECT_GT(LitPixels(module->Capture()), 0);

    struct Switch {
        const char* what;
        std::function<void(bool)> set;
    };
    const Switch switches[] = {{"object inactive", [&](bool on) { ps->gameObject().SetActive(on); }},
                               {"component disabled", [&](bool on) { ps->SetEnabled(on); }}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.what);
        s.set(false);
        // Taken after switching off, so any change during the 30 frames comes from a system that
        // should be standing still.
        const int held = ps->particleCount();
        const float heldY = ps->ParticlePosition(0).y;
        Frames(30);
        EXPECT_EQ(ps->particleCount(), held);
        EXPECT_EQ(ps->ParticlePosition(0).y, heldY);
        EXPECT_EQ(LitPixels(module->Capture()), 0);
        s.set(true);
        // One frame is enough to show that it carries on from the held state: one more particle is
        // due and the first has risen.
        Frames(1);
        EXPECT_GT(ps->particleCount(), held);
        EXPECT_GT(ps->ParticlePosition(0).y, heldY);
        EXPECT_GT(LitPixels(module->Capture()), 0);
    }
    EXPECT_GT(ps->ParticlePosition(0).y, y);
}

TEST_F(Particles, PlayOnAwakeRestartsEachTimeTheObjectIsShown) {
    ParticleSystem* ps = Build({{"looping", false},
                                {"duration", 0.2},
                                {"rate", 0},
                                {"bursts", json::parse(R"([[0, 8]])")},
                                {"startLifetime", 0.3}});
    // No frame has run yet: the burst at time 0 is fired as the object is created.
    EXPECT_EQ(ps->particleCount(), 8);
    // Half a second outlasts both the 0.2 s cycle and the 0.3 s lifetime, so the system is empty
    // and stopped before it is shown again.
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject().SetActive(false);
    // No frame runs between off and on, so the restart has to happen in the activation itself and
    // not in a later update.
    ps->gameObject().SetActive(true);
    EXPECT_EQ(ps->particleCount(), 8);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, ParticlesMoveAlongTheConeUnderGravityAndRunTheSameEveryTime) {
    // Straight up at 4 units a second with full gravity: y = 4t - 4.905t².
    ParticleSystem* up = Build({{"playOnAwake", false},
                                {"rate", 0},
                                {"startSpeed", 4},
                                {"coneAngle", 0},
                                {"gravityModifier", 1},
                                {"startLifetime", 10}},
                               {1, 2, 0});
    up->Emit(1);
    Frames(30);
    const Vec3 p = up->ParticlePosition(0);
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    // At 0.5 s this is 2 + 2 - 1.226, about 2.774. The tolerance leaves room for motion worked out
    // in steps instead of by the formula.
    EXPECT_NEAR(p.y, 2.0f + 4.0f * 0.5f - 4.905f * 0.25f, 0.06f);

    // A circle's rim: every particle starts 2 units from the node.
    ParticleSystem* ring = Build({{"playOnAwake", false},
                                  {"rate", 0},
                                  {"shape", 1},
                                  {"radius", 2},
                                  {"emitFromEdge", true},
                                  {"startSpeed", 0},
                                  {"startLifetime", 10}},
                                 {-1, 0, 0});
    // A start speed of 0 keeps the particles where they appeared, so their positions show the
    // shape alone.
    ring->Emit(12);
    for (int i = 0; i < ring->particleCount(); ++i)
        EXPECT_NEAR(Vec3::Distance(ring->ParticlePosition(i), {-1, 0, 0}), 2.0f, 1e-4f);

    // A wide cone spreads them, and a fresh engine repeats the exact same spray.
    auto spray = [&]() {
        // Puts the random draws back to their start. Objects made earlier in the test belong to
        // the engine before it and are not touched again.
        Restart();
        ParticleSystem* ps = Build(
            {{"playOnAwake", false}, {"rate", 0}, {"startSpeed", {1, 3}}, {"coneAngle", 60}, {"startLifetime", 10}});
        ps->Emit(20);
        Frames(10);
        std::vector<Vec3> out;
        for (int i = 0; i < ps->particleCount(); ++i) out.push_back(ps->ParticlePosition(i));
        return out;
    };
    const std::vector<Vec3> first = spray();
    float minX = 1e9f, maxX = -1e9f;
    for (const Vec3& v : first) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        EXPECT_GT(v.y, 0.0f);  // within 60 degrees of up
        // A straight flight at 60 degrees from up has |x| = y * tan(60), about 1.73 y, and
        // narrower angles have less.
        EXPECT_LE(std::fabs(v.x), v.y * std::tan(60.0f * kDeg2Rad) + 1e-4f);
    }
    // Both sides of the cone must be used; particles all going straight up would pass the checks
    // above.
    EXPECT_LT(minX, -0.05f);
    EXPECT_GT(maxX, 0.05f);

    EXPECT_EQ(spray(), first);
}

TEST_F(Particles, ABurstDrawsItsSpriteTintedAndFading) {
    // Twenty still hearts-sized dots at the centre, 1 unit (40 px) across, tinted red.
    ParticleSystem* ps = Build({{"playOnAwake", false},
                                {"rate", 0},
                                {"startSpeed", 0},
                                {"startSize", 1},
                                {"startLifetime", 1},
                                {"fadeOut", 1.0},
                                {"startColor", "#ff0000"},
                                {"sprite", "Sprites/fx_dot.svg"}});
    // Nothing has been emitted yet, so this shows that the background alone counts as dark.
    Image img = module->Capture();
    EXPECT_EQ(LitPixels(img), 0);
    ps->Emit(1);
    img = module->Capture();
    const unsigned char* c = img.Pixel(100, 200);
    EXPECT_GT(c[0], 240);
    EXPECT_LT(c[1], 10);
    // The dot is round: the quad's corner stays dark, its edge midpoint lit.
    EXPECT_LT(img.Pixel(100 + 18, 200 - 18)[0], 40);
    // The radius is 20 * 15 / 16 = 18.75 pixels, so 17 to the right is inside the dot, while (18,
    // 18) is about 25.5 from the centre and outside it.
    EXPECT_GT(img.Pixel(100 + 17, 200)[0], 200);
    EXPECT_NEAR(LitPixels(img), 3.14159 * 18.75 * 18.75, 120);  // the circle fills 15/16 of the picture

    Frames(30);  // half its life: faded to about half
    img = module->Capture();
    // Half of 255 is about 128. The tolerance of 12 equals roughly 0.05 s of fading, which allows
    // for the age moving in steps.
    EXPECT_NEAR(img.Pixel(100, 200)[0], 128, 12);

    // Without a sprite particles are plain squares of their colour.
    ps->sprite.clear();
    // Drops the half-faded particle, so the one emitted next is measured at full brightness.
    ps->Clear();
    ps->Emit(1);
    img = module->Capture();
    EXPECT_GT(img.Pixel(100 + 18, 200 - 18)[0], 240);
    // One unit is 40 pixels, so a full square lights 1600, against about 1104 for the dot. The
    // tolerance covers the edge pixels.
    EXPECT_NEAR(LitPixels(img), 40 * 40, 90);
}

TEST_F(Particles, TemplatesRejectMalformedRangesAndBursts) {
    // One fault each: text in place of a number, a range of three values, a burst without a count
    // and a negative count.
    const json bad[] = {
        json::parse(R"({"type": "ParticleSystem", "startSpeed": "fast"})"),
        json::parse(R"({"type": "ParticleSystem", "startSize": [1, 2, 3]})"),
        json::parse(R"({"type": "ParticleSystem", "bursts": [{"time": 0}]})"),
        json::parse(R"({"type": "ParticleSystem", "bursts": [[0, -3]]})"),
    };
    for (const json& fields : bad) {
        SCOPED_TRACE(fields.dump());
        json doc = {{"name", "fx"}, {"components", json::array({fields})}};
        std::string error;
        auto tmpl = Template::Parse("test/bad_fx", doc, error);
        // A template may be refused while it is parsed or when it is instantiated; the test
        // accepts either, as long as no object comes out.
        GameObject* o = tmpl ? engine->GetResources().Instantiate(*tmpl) : nullptr;
        EXPECT_EQ(o, nullptr);
    }
    // A range given the wrong way round is put in order, so {3, 1} becomes 1 to 3, and a single
    // number fills both ends.
    ParticleSystem* ps = Build({{"startSpeed", {3, 1}}, {"startRotation", 45}});
    EXPECT_EQ(ps->startSpeed.min, 1.0f);
    EXPECT_EQ(ps->startSpeed.max, 3.0f);
    EXPECT_EQ(ps->startRotation.min, 45.0f);
    EXPECT_EQ(ps->startRotation.max, 45.0f);
}
