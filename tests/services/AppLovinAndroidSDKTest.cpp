// The Android ad bridge over a recording Java bridge: what crosses to the
// host, and the host's two reward calls coming back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEngine.h"
#include "services/AppLovinAndroidSDK.h"

using namespace engine;

namespace {

// Tests the ad bridge in both directions: requests going out are read from the recording bridge,
// and reward calls coming in from the list that Note's callbacks append to. InitSDK makes the Java
// object, and a request made without one reaches no Java method. ShowRewardedAd also stores its
// two callbacks on this side, where RewardSucCallBack and RewardDefCallBack find them. The
// constructor installs the bridge and the class name first, as InitSDK depends on both.
class AppLovinAndroidSDKTest : public testutil::EngineTest {
protected:
    AppLovinAndroidSDKTest() : java(Sdk::Module().SetJava(std::make_unique<RecordingJavaBridge>())) {
        Sdk::Module().settings().androidAdBridgeClass = "org.example.host.AppLovinSDK";
    }

    AppLovinAndroidSDK& bridge() { return AppLovinAndroidSDK::Instance(); }
    std::function<void()> Note(const char* what) {
        // Captures the pointer and not a copy of the text, so the label must outlive the callback;
        // string literals do.
        return [this, what] { calls.push_back(what); };
    }

    RecordingJavaBridge& java;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(AppLovinAndroidSDKTest, HostRewardCallsBeforeAnyRequestDoNothing) {
    bridge().InitSDK();
    // No request has stored a callback yet. The service has to check for that, because calling an
    // empty std::function throws.
    bridge().RewardSucCallBack();
    bridge().RewardDefCallBack();
    EXPECT_TRUE(java.invocations().empty());
    // Reaching the stored callbacks afterwards still works.
    bridge().ShowRewardedAd(Note("suc"), Note("def"));
    bridge().RewardSucCallBack();
    EXPECT_EQ(calls, std::vector<std::string>{"suc"});
}

TEST_F(AppLovinAndroidSDKTest, EachHostCallRunsTheStoredCallbackAgain) {
    bridge().InitSDK();
    bridge().ShowRewardedAd(Note("suc"), Note("def"));
    bridge().RewardSucCallBack();
    // Running a callback does not clear it, so a second host call gives a second "suc".
    bridge().RewardSucCallBack();
    bridge().RewardDefCallBack();
    bridge().RewardDefCallBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"suc", "suc", "def", "def"}));
    // The next request replaces both.
    calls.clear();
    // The null replaces the old "def" too, so the failure call below adds nothing to the list.
    bridge().ShowRewardedAd(Note("suc2"), nullptr);
    bridge().RewardSucCallBack();
    bridge().RewardDefCallBack();
    EXPECT_EQ(calls, std::vector<std::string>{"suc2"});
}

TEST_F(AppLovinAndroidSDKTest, EachOperationCallsItsJavaMethodOnTheBridgeObject) {
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing; the bridge is
        // passed in instead.
        void (*call)(AppLovinAndroidSDK&);
        const char* method;
    };
    const Case cases[] = {
        {[](AppLovinAndroidSDK& b) { b.ShowInterstitialAd(); }, "showInterstitialAd"},
        {[](AppLovinAndroidSDK& b) { b.ShowRewardedAd(nullptr, nullptr); }, "ShowRewardedAd"},
        {[](AppLovinAndroidSDK& b) { b.ShowBanner(); }, "ShowBanner"},
        {[](AppLovinAndroidSDK& b) { b.HideBanner(); }, "HideBanner"},
        {[](AppLovinAndroidSDK& b) { b.ShowNativeAd(); }, "ShowNativeAd"},
        {[](AppLovinAndroidSDK& b) { b.HideNativeAd(); }, "HideNativeAd"},
    };
    // Before InitSDK there is no object to call.
    for (const Case& c : cases) c.call(bridge());
    EXPECT_TRUE(java.invocations().empty());

    bridge().InitSDK();
    ASSERT_EQ(java.constructions().size(), 1u);
    EXPECT_EQ(java.constructions()[0].className, "org.example.host.AppLovinSDK");
    EXPECT_TRUE(java.constructions()[0].args.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::size_t before = java.invocations().size();
        c.call(bridge());
        ASSERT_EQ(java.invocations().size(), before + 1);
        const auto& call = java.invocations().back();
        EXPECT_EQ(call.method, c.method);
        EXPECT_EQ(call.objectId, 1);
        // Even ShowRewardedAd sends no arguments: its callbacks stay on this side.
        EXPECT_TRUE(call.args.empty());
    }
}

TEST_F(AppLovinAndroidSDKTest, ASecondInitSDKReplacesTheJavaObject) {
    bridge().InitSDK();
    bridge().InitSDK();
    ASSERT_EQ(java.constructions().size(), 2u);
    // The second construction has id 2, and the ShowBanner below must go to it and not to object
    // 1.
    EXPECT_EQ(RecordingJavaBridge::IdOf(bridge().javaObject()), 2);
    bridge().ShowBanner();
    EXPECT_EQ(java.invocations().back().objectId, 2);
}

TEST_F(AppLovinAndroidSDKTest, WithoutJavaNothingCrossesAndRequestsAreStillRecorded) {
    Sdk::Module().SetJava(std::make_unique<DesktopJavaBridge>());
    // Empties the recorder, so the list compared below holds this test's requests alone.
    Sdk::Recorder().TakeAds();
    bridge().InitSDK();
    bridge().ShowInterstitialAd();
    bridge().ShowRewardedAd(Note("suc"), Note("def"));
    EXPECT_EQ(bridge().javaObject(), nullptr);
    EXPECT_EQ(Sdk::Recorder().TakeAds(),
              (std::vector<std::string>{"Android.InitSDK", "Android.ShowInterstitialAd", "Android.ShowRewardedAd"}));
    bridge().RewardDefCallBack();  // the host's call still reaches the callback
    EXPECT_EQ(calls, std::vector<std::string>{"def"});
}
