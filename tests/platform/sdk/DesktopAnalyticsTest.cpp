// The desktop analytics SDK: one JSON line per event in the save folder, and
// a dependency check that reports its setting on a later frame.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/sdk/Analytics.h"

using namespace engine;

namespace {

// Sends events through the analytics service and reads them back from the file while that service
// is still installed, so a line has to be on disk by the time LogEvent returns. The recorder and
// the log are checked as two further outputs of the same calls. Tests that need another path or a
// size bound install their own DesktopAnalytics first. The dependency check runs in freshly booted
// engines, with a behaviour that notes when it asked and when it was answered.
class DesktopAnalyticsTest : public testutil::EngineTest {
protected:
    // A missing file gives an empty list, because the stream fails to open and the loop does not
    // run. A malformed line makes parse throw, which fails the calling test.
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(save.path() / DesktopAnalytics::kFileName);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

// Starts the check from inside Update and notes both frames.
class Checker : public Behaviour {
public:
    // -1 means not yet, and Update also uses it to ask only once. The answer starts as a status
    // that neither case expects, so a callback that never runs cannot pass.
    int askedAt = -1;
    int answeredAt = -1;
    DependencyStatus answer = DependencyStatus::UnavailableOther;
    void Update() override {
        if (askedAt >= 0) return;
        askedAt = Time::frameCount();
        // The callback writes into this component, so the component must still exist when the
        // answer arrives a frame later.
        Sdk::Analytics().CheckAndFixDependencies([this](DependencyStatus s) {
            answeredAt = Time::frameCount();
            answer = s;
        });
    }
};

}  // namespace

TEST_F(DesktopAnalyticsTest, EachEventIsOneJsonLineWithStringParameters) {
    AnalyticsSdk& analytics = Sdk::Analytics();
    // Moves the frame count off zero, so the 3 expected below can only be the frame of the call.
    Frames(3);
    analytics.SetUserProperty(AnalyticsSdk::kUserPropertySignUpMethod, "Google");
    analytics.LogEvent("Enter", {{"LevelId", "12"}});
    Frames(1);
    // Written raw, the line break would split this event over two lines and the quotes would end
    // the string early. Escaped, it stays one line and parses back to the same text.
    analytics.LogEvent("Completed", {{"LevelId", "12"}, {"Note", "line\nbreak \"quoted\""}});

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "Enter");
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_TRUE(lines[0]["params"]["LevelId"].is_string());
    EXPECT_EQ(lines[0]["params"]["LevelId"], "12");
    EXPECT_EQ(lines[0]["user"]["sign_up_method"], "Google");
    EXPECT_EQ(lines[1]["name"], "Completed");
    EXPECT_EQ(lines[1]["params"]["Note"], "line\nbreak \"quoted\"");
    // The same events reach the recorder for the `state` line.
    const auto recorded = Sdk::Recorder().TakeAnalytics();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0], (AnalyticsRecord{"Enter", {{"LevelId", "12"}}}));
}

TEST_F(DesktopAnalyticsTest, CollectionSwitchedOffWritesNothing) {
    auto& analytics = static_cast<DesktopAnalytics&>(Sdk::Analytics());
    analytics.SetAnalyticsCollectionEnabled(false);
    analytics.LogEvent("Enter", {{"LevelId", "1"}});
    analytics.SetAnalyticsCollectionEnabled(true);
    // Only this event is in the file afterwards: the one logged while collection was off is
    // dropped, not held back until it is on again.
    analytics.LogEvent("Enter", {{"LevelId", "2"}});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["params"]["LevelId"], "2");
}

TEST_F(DesktopAnalyticsTest, TheCheckReportsItsSettingOnALaterFrame) {
    struct Case {
        const char* setting;  // sdk.json's analyticsStatus, or null for none
        DependencyStatus expected;
    };
    const Case cases[] = {
        {nullptr, DependencyStatus::Available},
        {"UnavailableUpdateRequired", DependencyStatus::UnavailableUpdateRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "default");
        // Each case gets its own folder and engine, and the settings file is written before the
        // boot that should pick it up.
        testutil::TempDir folder;
        if (c.setting)
            std::ofstream(folder.path() / SdkSettings::kFileName) << R"({"analyticsStatus":")" << c.setting << "\"}";
        auto booted = BootGame(testutil::TestConfig(folder.path()), testutil::TestBoot());
        Engine& run = *booted;
        auto* checker = run.GetWorld().CreateGameObject("c")->AddComponent<Checker>();
        // The check is asked on frame 1 and answered on frame 2. Frame 3 is there to show a second
        // answer, which would overwrite answeredAt.
        for (int i = 0; i < 3; ++i) run.Frame();
        EXPECT_EQ(checker->askedAt, 1);
        EXPECT_EQ(checker->answeredAt, 2);
        EXPECT_EQ(checker->answer, c.expected);
    }
}

TEST_F(DesktopAnalyticsTest, AnUnwritableFileIsReportedOnce) {
    const auto blocked = save.path() / "blocked";
    std::filesystem::create_directories(blocked / DesktopAnalytics::kFileName);  // a folder where the file should go
    auto& analytics =
        Sdk::Module().SetAnalytics(std::make_unique<DesktopAnalytics>(blocked / DesktopAnalytics::kFileName));
    analytics.LogEvent("Enter", {{"LevelId", "1"}});
    analytics.LogEvent("Enter", {{"LevelId", "2"}});
    std::size_t reports = 0;
    // rfind with position 0 matches only at the start of the text, so this counts lines that begin
    // with the message.
    for (const auto& line : Log().Lines()) reports += line.text.rfind("Analytics: cannot write", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 1u);
    // The recorder still gets both events although neither could be written to the file.
    EXPECT_EQ(Sdk::Recorder().TakeAnalytics().size(), 2u);
}

TEST_F(DesktopAnalyticsTest, ATornLastLineIsDroppedAtTheNextStart) {
    const auto file = save.path() / DesktopAnalytics::kFileName;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the next event is logged.
    std::ofstream(file, std::ios::binary) << R"({"frame":1,"name":"Enter","params":{"LevelId":"1"}})"
                                          << "\n"
                                          << R"({"frame":9,"name":"Compl)";  // the kill came here
    Sdk::Analytics().LogEvent("Enter", {{"LevelId", "2"}});
    const auto lines = Lines();  // every line parses
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["params"]["LevelId"], "1");
    EXPECT_EQ(lines[1]["params"]["LevelId"], "2");
    // The unfinished text from its opening brace to "Compl" is 24 bytes long.
    EXPECT_TRUE(Log().Contains("ended in a torn line (24 bytes"));
}

TEST_F(DesktopAnalyticsTest, TheFileIsRotatedAtItsBoundAndNeverBlocks) {
    const auto file = save.path() / "events.jsonl";
    auto& analytics = Sdk::Module().SetAnalytics(std::make_unique<DesktopAnalytics>(file, 1000));
    // Each line takes more than 40 bytes, so 100 events make over 4000 bytes and pass the
    // 1000-byte bound several times.
    for (int i = 0; i < 100; ++i) analytics.LogEvent("Enter", {{"LevelId", std::to_string(i)}});
    const auto older = save.path() / "events.1.jsonl";
    ASSERT_TRUE(std::filesystem::exists(older));
    EXPECT_LE(std::filesystem::file_size(file), 1000u);
    EXPECT_LE(std::filesystem::file_size(older), 1000u);
    // Both hold whole lines only, and the newest event is the last line.
    std::string last;
    // The older file is read first, so `last` ends up as the final line of the current one.
    for (const auto& f : {older, file}) {
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);) {
            EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
            last = line;
        }
    }
    EXPECT_EQ(nlohmann::json::parse(last)["params"]["LevelId"], "99");

    // A FIFO in the file's place is reported once and does not stop the game.
    const auto fifo = save.path() / "fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Replacing the service ends the previous one, so `analytics` must not be used from here on.
    // Opening a FIFO for writing normally waits for a reader, so merely getting past the next call
    // is part of the check.
    auto& blocked = Sdk::Module().SetAnalytics(std::make_unique<DesktopAnalytics>(fifo));
    blocked.LogEvent("Enter", {{"LevelId", "1"}});
    EXPECT_TRUE(Log().Contains("it is not a regular file); events are not kept"));
}
