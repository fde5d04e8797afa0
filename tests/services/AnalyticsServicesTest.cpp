// The analytics routes: FirebaseSDK over the analytics SDK, and the
// host-side routes (UmengSDK, EventDotSDK, GASDK, TenjinSDK) over the Java bridge.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/sdk/Analytics.h"
#include "services/EventDotSDK.h"
#include "services/FirebaseSDK.h"
#include "services/GASDK.h"
#include "services/TenjinSDK.h"
#include "services/UmengSDK.h"

using namespace engine;

namespace {

// Fixture for the Firebase route. The first call to FirebaseSDK::Instance() in an engine creates
// the service and starts its dependency check, so a test that scripts the analytics SDK must put
// it in place before then.
class FirebaseSDKTest : public testutil::EngineTest {
protected:
    void Enter(int level) { FirebaseSDK::Instance().LogEvent("Enter", "LevelId", std::to_string(level)); }
};

}  // namespace

TEST_F(FirebaseSDKTest, TheFirstEnterIsDroppedAndLaterOnesAreWrittenWithTextLevelIds) {
    Frames(1);
    Enter(1);  // creates the service: the check is still running
    EXPECT_FALSE(FirebaseSDK::Instance().firebaseInitialized);
    // The check's answer takes effect during a frame, so the service only becomes ready once one
    // has run.
    Frames(1);
    EXPECT_TRUE(FirebaseSDK::Instance().firebaseInitialized);
    EXPECT_EQ(FirebaseSDK::Instance().dependencyStatus, DependencyStatus::Available);
    Enter(12);
    FirebaseSDK::Instance().LogEvent("Completed", "LevelId", "12");

    // Enter for level 1 is missing because the service drops events that come before the check has
    // finished; it does not queue them for later.
    EXPECT_EQ(Sdk::Recorder().TakeAnalytics(),
              (std::vector<AnalyticsRecord>{{"Enter", {{"LevelId", "12"}}}, {"Completed", {{"LevelId", "12"}}}}));
    // The desktop SDK also writes each event as one JSON object per line to a file in the save
    // folder, so the file is parsed line by line and must hold the same two events.
    std::ifstream in(save.path() / DesktopAnalytics::kFileName);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "Enter");
    EXPECT_EQ(lines[0]["params"], nlohmann::json({{"LevelId", "12"}}));  // a text, not a number
    EXPECT_EQ(lines[0]["user"]["sign_up_method"], "Google");
}

TEST_F(FirebaseSDKTest, InitialisingSwitchesCollectionOnAndSetsTheUserAndTimeout) {
    // The scripted SDK has to be set before the first Instance(), or the check would go to the SDK
    // it replaces.
    auto& analytics = Sdk::Module().SetAnalytics(std::make_unique<ScriptedAnalytics>());
    FirebaseSDK::Instance();
    // The check starts as the service is created, before any frame; its effects, tested below,
    // need the frame that follows.
    EXPECT_EQ(analytics.checks, 1);
    Frames(1);
    EXPECT_EQ(analytics.collection, std::optional<bool>(true));
    EXPECT_EQ(analytics.userProperties.at(AnalyticsSdk::kUserPropertySignUpMethod), "Google");
    EXPECT_EQ(analytics.sessionTimeout, std::optional<std::chrono::seconds>(std::chrono::minutes(30)));
    ASSERT_EQ(Log().Lines().size(), 2u);
    EXPECT_EQ(Log().Lines()[0].text, "Enabling data collection.");
    EXPECT_EQ(Log().Lines()[1].text, "Set user properties.");
    EXPECT_EQ(Log().Lines()[1].level, LogLevel::Info);
    FirebaseSDK::Instance();
    Frames(2);
    EXPECT_EQ(analytics.checks, 1);  // the check runs once per run
}

TEST_F(FirebaseSDKTest, AFailedCheckLogsItsErrorOnceAndDropsEverythingAfter) {
    const DependencyStatus statuses[] = {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailablePermission,
                                         DependencyStatus::UnavailableOther};
    for (DependencyStatus status : statuses) {
        const std::string name(DependencyStatusName(status));
        SCOPED_TRACE(name);
        Restart();  // a fresh game: a new service and a new check
        // Set after Restart, so that it belongs to the new engine's SDK module and is there before
        // Enter creates the service.
        auto& analytics = Sdk::Module().SetAnalytics(std::make_unique<ScriptedAnalytics>());
        analytics.status = status;
        // One event while the check is running and two after it has failed: all three are dropped,
        // and the later ones add no further log line.
        Enter(1);
        Frames(2);
        Enter(2);
        Enter(3);
        Frames(2);
        ASSERT_EQ(Log().Lines().size(), 1u);
        EXPECT_EQ(Log().Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(Log().Lines()[0].text, "Could not resolve all Firebase dependencies: " + name);
        EXPECT_TRUE(analytics.events.empty());
        // An empty optional: collection was left untouched, not switched off.
        EXPECT_FALSE(analytics.collection.has_value());
        EXPECT_EQ(FirebaseSDK::Instance().dependencyStatus, status);
        EXPECT_FALSE(FirebaseSDK::Instance().firebaseInitialized);
    }
    EXPECT_TRUE(Sdk::Recorder().TakeAnalytics().empty());
}

TEST_F(FirebaseSDKTest, TheStatusSettingDrivesTheDesktopCheck) {
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before Restart reads it.
    std::ofstream(save.path() / SdkSettings::kFileName) << R"({"analyticsStatus":"UnavailableUpdating"})";
    Restart();  // the settings are read when the game starts
    Enter(1);
    Frames(1);
    Enter(2);
    EXPECT_EQ(Log().Count("Could not resolve all Firebase dependencies: UnavailableUpdating"), 1u);
    EXPECT_FALSE(std::filesystem::exists(save.path() / DesktopAnalytics::kFileName));
}

TEST_F(FirebaseSDKTest, AFreshEngineIsAFreshServiceThatChecksAgain) {
    Enter(1);
    Frames(1);
    ASSERT_TRUE(FirebaseSDK::Instance().firebaseInitialized);
    Restart();
    auto& analytics = Sdk::Module().SetAnalytics(std::make_unique<ScriptedAnalytics>());
    // With automatic reporting off, the check stays open until ReportDependencies answers it,
    // which lets the test look at the service in between.
    analytics.autoReport = false;
    Enter(1);  // the new game's service starts its own check and drops this event
    EXPECT_EQ(analytics.checks, 1);
    EXPECT_FALSE(FirebaseSDK::Instance().firebaseInitialized);
    analytics.ReportDependencies(DependencyStatus::Available);
    Frames(1);
    EXPECT_TRUE(FirebaseSDK::Instance().firebaseInitialized);
    Enter(2);
    EXPECT_EQ(analytics.events.size(), 1u);
}

// ---- the host-side routes ---------------------------------------------------------------

namespace {

class HostAnalyticsSDKTest : public testutil::EngineTest {
protected:
    // Bridge and activity class are set before any service exists, because a service constructs
    // its Java object from them when it wakes or is first used. The java member refers to this
    // recording bridge, so a test that sets another bridge can't watch that one through it.
    HostAnalyticsSDKTest() : java(Sdk::Module().SetJava(std::make_unique<RecordingJavaBridge>())) {
        Sdk::Module().settings().androidActivityClass = "org.example.host.MainActivity";
    }
    GameObject* NewObject(const char* name) { return engine->GetWorld().CreateGameObject(name); }

    RecordingJavaBridge& java;
};

}  // namespace

TEST_F(HostAnalyticsSDKTest, UmengSDKRegistersAtWakeAndCallsTheHostActivity) {
    GameObject* holder = NewObject("Sdk");
    // The component sits on a child so the test can see that the holder, the root object, is the
    // one kept across scene loads.
    GameObject* child = engine->GetWorld().CreateGameObject("Umeng", &holder->transform());
    auto* umeng = dynamic_cast<UmengSDK*>(child->AddComponent("UmengSDK"));
    ASSERT_NE(umeng, nullptr);
    EXPECT_EQ(UmengSDK::Instance, umeng);
    EXPECT_TRUE(holder->dontDestroyOnLoad());
    ASSERT_EQ(java.constructions().size(), 1u);
    EXPECT_EQ(java.constructions()[0].className, "org.example.host.MainActivity");

    umeng->EventObject("e1");
    umeng->EventObjectStr("e2", "name");
    // EventObjectPair takes text or a number; the two calls check that "7" arrives as text and 7
    // as an int, neither converted.
    umeng->EventObjectPair("e3", "name", JavaArg(std::string("7")));
    umeng->EventObjectPair("e4", "name", JavaArg(7));
    umeng->EventObjectPairCount("e5", "name", 8);
    umeng->FirebaseEventObjectStr("e6", "name");
    umeng->FirebaseEventObjectPair("e7", "name", 9);
    // Makes no Java call: eight calls are made here and seven invocations are expected.
    umeng->AndroidCallBack();
    struct Expected {
        const char* method;
        JavaArgs args;
    };
    const std::vector<Expected> expected = {
        {"EventObject", {std::string("e1")}},
        {"EventObjectStr", {std::string("e2"), std::string("name")}},
        {"EventObjectPair", {std::string("e3"), std::string("name"), std::string("7")}},
        {"EventObjectPair", {std::string("e4"), std::string("name"), 7}},
        {"EventObjectPairCount", {std::string("e5"), std::string("name"), 8}},
        {"FirebaseEventObjectStr", {std::string("e6"), std::string("name")}},
        {"FirebaseEventObjectPair", {std::string("e7"), std::string("name"), 9}},
    };
    ASSERT_EQ(java.invocations().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].method);
        EXPECT_EQ(java.invocations()[i].method, expected[i].method);
        EXPECT_EQ(java.invocations()[i].args, expected[i].args);
        // Every call goes to the one object constructed at wake.
        EXPECT_EQ(java.invocations()[i].objectId, 1);
    }
}

TEST_F(HostAnalyticsSDKTest, ADestroyedInstanceIsNoLongerReachable) {
    GameObject* u = NewObject("Umeng");
    GameObject* g = NewObject("GA");
    u->AddComponent("UmengSDK");
    auto* ga = dynamic_cast<GASDK*>(g->AddComponent("GASDK"));
    ASSERT_NE(ga, nullptr);
    EXPECT_EQ(GASDK::Instance, ga);
    EXPECT_TRUE(g->dontDestroyOnLoad());
    // Destroying the object must clear the static pointer, or later callers would reach a dead
    // component.
    engine->GetWorld().DestroyImmediate(u);
    engine->GetWorld().DestroyImmediate(g);
    EXPECT_EQ(UmengSDK::Instance, nullptr);
    EXPECT_EQ(GASDK::Instance, nullptr);
    EXPECT_TRUE(ComponentRegistry::Current().Has("TenjinSDK"));
    EXPECT_NE(dynamic_cast<TenjinSDK*>(NewObject("Tenjin")->AddComponent("TenjinSDK")), nullptr);
}

TEST_F(HostAnalyticsSDKTest, EventDotSDKMakesItsObjectOnceAndSendsEachEvent) {
    EventDotSDK::Instance().LogEvent("level", "3");
    // The second event reuses the Java object made for the first: one construction, two
    // invocations.
    EventDotSDK::Instance().LogEvent("level", "4");
    ASSERT_EQ(java.constructions().size(), 1u);
    EXPECT_EQ(java.constructions()[0].className, "org.example.host.MainActivity");
    ASSERT_EQ(java.invocations().size(), 2u);
    EXPECT_EQ(java.invocations()[1].method, "FirebaseEvent");
    EXPECT_EQ(java.invocations()[1].args, (JavaArgs{std::string("level"), std::string("4")}));
}

TEST_F(HostAnalyticsSDKTest, WithoutJavaTheHostRoutesDoNothing) {
    // The bridge is replaced before the component is added, so that waking already finds no Java
    // and leaves javaObject() null.
    Sdk::Module().SetJava(std::make_unique<DesktopJavaBridge>());
    auto* umeng = dynamic_cast<UmengSDK*>(NewObject("Umeng")->AddComponent("UmengSDK"));
    ASSERT_NE(umeng, nullptr);
    EXPECT_EQ(umeng->javaObject(), nullptr);
    umeng->EventObject("e1");  // no object, no call, no crash
    EventDotSDK::Instance().LogEvent("level", "3");
    EXPECT_EQ(EventDotSDK::Instance().javaObject(), nullptr);
}
