// The SDK module's main-thread queue: when posted work runs, and what happens
// to it when its service is replaced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/sdk/JavaBridge.h"
#include "platform/sdk/Sdk.h"

using namespace engine;

namespace {

// A service whose posts the tests can trigger (installed in the Java slot).
class Poster : public JavaBridge {
public:
    bool available() const override { return false; }
    JavaObjectRef NewObject(std::string_view, const JavaArgs&) override { return nullptr; }
    void Call(const JavaObjectRef&, std::string_view, const JavaArgs&) override {}
    void PostNow(std::function<void()> fn) { Post(std::move(fn)); }
    void PostLater(double s, std::function<void()> fn) { PostAfter(s, std::move(fn)); }
};

// Posts from inside a behaviour's Update, as game code triggers SDK calls.
class PostsInUpdate : public Behaviour {
public:
    Poster* poster = nullptr;
    std::vector<std::string>* trace = nullptr;
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        const int posted = Time::frameCount();
        trace->push_back("posted@" + std::to_string(posted));
        poster->PostNow([this] {
            trace->push_back("ran@" + std::to_string(Time::frameCount()));
            poster->PostNow([this] { trace->push_back("nested@" + std::to_string(Time::frameCount())); });
        });
    }
};

class SdkModuleTest : public testutil::EngineTest {};

}  // namespace

TEST_F(SdkModuleTest, PostedWorkRunsOnALaterFrameAndWhatItPostsOnTheNext) {
    // The module joins the engine before the behaviour posts, so the only thing
    // keeping the work out of the same frame is the queue's own rule.
    Poster& poster = Sdk::Module().SetJava(std::make_unique<Poster>());
    std::vector<std::string> trace;
    auto* b = engine->GetWorld().CreateGameObject("p")->AddComponent<PostsInUpdate>();
    b->poster = &poster;
    b->trace = &trace;
    Frames(4);
    EXPECT_EQ(trace, (std::vector<std::string>{"posted@1", "ran@2", "nested@3"}));
}

TEST_F(SdkModuleTest, DelayedWorkRunsOnTheGameClock) {
    Poster& poster = Sdk::Module().SetJava(std::make_unique<Poster>());
    Frames(30);  // 0.5 s
    std::vector<int> frames;
    poster.PostLater(1.0, [&] { frames.push_back(Time::frameCount()); });
    poster.PostLater(0.25, [&] { frames.push_back(Time::frameCount()); });
    Frames(120);
    // Due at 0.75 s and 1.5 s of game time: frames 45 and 90.
    EXPECT_EQ(frames, (std::vector<int>{45, 90}));
}

TEST_F(SdkModuleTest, ReplacingAServiceDropsItsPendingWork) {
    SdkModule& module = Sdk::Module();
    Poster& first = module.SetJava(std::make_unique<Poster>());
    int ran = 0;
    first.PostNow([&] { ++ran; });
    first.PostLater(0.5, [&] { ++ran; });
    Poster& second = module.SetJava(std::make_unique<Poster>());  // `first` is gone now
    second.PostNow([&] { ran += 10; });
    Seconds(1.0);
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(module.pendingCount(), 0u);
}

TEST_F(SdkModuleTest, EachEngineHasItsOwnModule) {
    SdkModule& mine = Sdk::Module();
    mine.recorder().RecordAd("ShowBanner");
    {
        testutil::TempDir otherSave;
        auto other = BootGame(testutil::TestConfig(otherSave.path()), testutil::TestBoot());
        EXPECT_NE(&Sdk::Module(), &mine);
        EXPECT_TRUE(Sdk::Recorder().pendingAds().empty());
    }
    EXPECT_EQ(&Sdk::Module(), &mine);
    EXPECT_EQ(Sdk::Recorder().TakeAds(), std::vector<std::string>{"ShowBanner"});
    EXPECT_TRUE(Sdk::Recorder().TakeAds().empty());
}
