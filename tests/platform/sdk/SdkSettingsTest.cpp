// Where the SDK settings come from, and that the secret ones never reach the log.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TestEngine.h"
#include "platform/sdk/SdkSettings.h"

using namespace engine;

namespace {

// Writes sdk.json files into a temporary save folder, loads them together with a made-up
// environment, and checks both the resulting settings and the log lines. WriteFile and Load are
// the two inputs: the file must be written before Load reads it, and a variable from the map can
// override it. The log belongs to the running fixture and keeps growing, so tests that load
// several times clear it in between to count only the newest lines. The four constants double as
// valid input and as the strings ExpectNoSecretLogged searches for.
const std::string kKey = "Kq7_" + std::string(78, 'x') + "Zz09";  // 86 characters, well formed
const std::string kInter = "0123456789abcdef";
const std::string kReward = "fedcba9876543210";
const std::string kBanner = "00112233445566ff";

class SdkSettingsTest : public testutil::EngineTest {
protected:
    void WriteFile(const std::string& text) {
        // Opening the stream truncates, so a second call in one test replaces the earlier
        // settings. The temporary stream closes at the end of the statement, which puts the text
        // on disk before Load runs.
        std::ofstream(save.path() / SdkSettings::kFileName, std::ios::binary) << text;
    }
    SdkSettings Load(std::map<std::string, std::string> env = {}) {
        // The lookup function stands in for the process environment, so variables set on the
        // machine cannot change a result. A name absent from the map gives nullopt, while one
        // mapped to "" gives an empty string; the precedence test relies on that difference.
        return SdkSettings::Load(save.path(), [env](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        });
    }
    // No log line holds any of the secret values.
    void ExpectNoSecretLogged() {
        for (const auto& line : Log().Lines()) {
            for (const std::string& secret : {kKey, kInter, kReward, kBanner}) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
            }
            // The key's first four characters are searched for on their own, because a shortened
            // or cut-off key would slip past the whole-value search above.
            EXPECT_EQ(line.text.find("Kq7_"), std::string::npos) << line.text;
        }
    }
};

}  // namespace

TEST_F(SdkSettingsTest, NothingIsBuiltIn) {
    const SdkSettings s = Load();
    EXPECT_EQ(s.sdkKey, "");
    EXPECT_EQ(s.interstitialAdUnitId, "");
    EXPECT_EQ(s.rewardedAdUnitId, "");
    EXPECT_EQ(s.bannerAdUnitId, "");
    EXPECT_TRUE(s.testAds);
    EXPECT_EQ(s.testAdFailureRate, 0.0);
    EXPECT_EQ(s.firstInterstitialLevel, 1.0);  // from the first level on, as always
    EXPECT_EQ(s.analyticsStatus, DependencyStatus::Available);
    EXPECT_EQ(s.Describe(),
              "SDK key missing, interstitial ad unit missing, rewarded ad unit missing, banner ad unit missing");
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(SdkSettingsTest, TheEnvironmentWinsOverTheFileAndEmptyVariablesAreUnset) {
    WriteFile(R"({"sdkKey":")" + kKey + R"(","interstitialAdUnitId":")" + kInter + R"(","rewardedAdUnitId":")" +
              kReward + R"(","bannerAdUnitId":"aaaaaaaaaaaaaaaa","testAds":false,"testAdFailureRate":0.25,
                 "testAdLatency":1.5,"testRewardedSeconds":3,"firstInterstitialLevel":4,
                 "analyticsStatus":"UnavailableMissing",
                 "androidAdBridgeClass":"org.file.AppLovinSDK","androidActivityClass":"org.file.Main"})");
    // Covers the combinations: the banner is in both places and the environment's wins, the
    // interstitial variable is empty so the file's value stays, and the key has no variable at
    // all. Test ads go from false in the file to "on" here.
    const SdkSettings s = Load({{"CUPID_BANNER_AD_UNIT", kBanner},
                                {"CUPID_INTERSTITIAL_AD_UNIT", ""},
                                {"CUPID_TEST_ADS", "on"},
                                {"CUPID_TEST_AD_FAILURE_RATE", "0.75"},
                                {"CUPID_ANALYTICS_STATUS", "7"},
                                {"CUPID_ANDROID_AD_BRIDGE_CLASS", "org.env.AppLovinSDK"}});
    EXPECT_EQ(s.sdkKey, kKey);
    EXPECT_EQ(s.interstitialAdUnitId, kInter);
    EXPECT_EQ(s.rewardedAdUnitId, kReward);
    EXPECT_EQ(s.bannerAdUnitId, kBanner);
    EXPECT_TRUE(s.testAds);
    EXPECT_DOUBLE_EQ(s.testAdFailureRate, 0.75);
    EXPECT_DOUBLE_EQ(s.testAdLatency, 1.5);
    EXPECT_DOUBLE_EQ(s.testRewardedSeconds, 3.0);
    EXPECT_DOUBLE_EQ(s.firstInterstitialLevel, 4.0);
    // The variable's "7" replaces the file's UnavailableMissing, so a status may be given as a
    // number as well as by name.
    EXPECT_EQ(s.analyticsStatus, DependencyStatus::UnavailableOther);
    EXPECT_EQ(s.androidAdBridgeClass, "org.env.AppLovinSDK");
    EXPECT_EQ(s.androidActivityClass, "org.file.Main");
    EXPECT_EQ(s.Describe(), "SDK key set, interstitial ad unit set, rewarded ad unit set, banner ad unit set");
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(SdkSettingsTest, ValuesOfTheWrongFormAreIgnoredWithOneLineNamingTheSetting) {
    struct Case {
        const char* file;     // one setting in sdk.json
        const char* logLine;  // what the log says
    };
    // The numbers sit just outside their ranges: 1.5 is above 1, and level 0 is below 1. For an
    // unknown member the log gives its position, counted from 1; a near miss such as "testAd" adds
    // the known name it resembles, not the name that was typed.
    const Case cases[] = {
        {R"({"sdkKey": 12})", "sdk.json: \"sdkKey\" must be a text; ignored"},
        {R"({"testAds": "maybe"})", "sdk.json: \"testAds\" must be true or false (on/off); ignored"},
        {R"({"testAdFailureRate": 1.5})", "sdk.json: \"testAdFailureRate\" must be a number from 0 to 1; ignored"},
        {R"({"firstInterstitialLevel": 0})",
         "sdk.json: \"firstInterstitialLevel\" must be a level number from 1 to 99999; ignored"},
        {R"({"analyticsStatus": "Broken"})",
         "sdk.json: \"analyticsStatus\" must be an analytics status name such as Available or UnavailableOther; "
         "ignored"},
        {R"({"colour": 1})", "sdk.json: member 1 is not a known setting (its name is not shown); ignored"},
        {R"({"testAd": 1})", "sdk.json: member 1 is not a known setting; did you mean \"testAds\"?; ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Log().Clear();
        WriteFile(c.file);
        const SdkSettings s = Load();
        // The total of one line together with the exact match below shows that nothing else was
        // logged for the bad value.
        EXPECT_EQ(Log().Lines().size(), 1u);
        EXPECT_EQ(Log().Count(c.logLine), 1u);
        EXPECT_EQ(s.sdkKey, "");
        EXPECT_TRUE(s.testAds);
        EXPECT_EQ(s.testAdFailureRate, 0.0);
        EXPECT_EQ(s.analyticsStatus, DependencyStatus::Available);
    }
    Log().Clear();
    WriteFile("{}");
    Load({{"CUPID_TEST_AD_FAILURE_RATE", "lots"}});
    EXPECT_EQ(Log().Count("CUPID_TEST_AD_FAILURE_RATE must be a number from 0 to 1; ignored"), 1u);
}

TEST_F(SdkSettingsTest, ABrokenFileIsIgnoredWithoutQuotingIt) {
    // A parser's message would quote the text around the fault: here, the key.
    WriteFile(R"({"sdkKey": ")" + kKey + R"(" "interstitialAdUnitId": ")" + kInter + R"("})");
    const SdkSettings s = Load();
    EXPECT_EQ(s.sdkKey, "");
    ASSERT_EQ(Log().Lines().size(), 1u);
    // Column 122 is the closing quote of "interstitialAdUnitId": the key's own closing quote is
    // column 99, then a space, then 22 characters of quoted name where a comma or brace was due.
    EXPECT_TRUE(Log().Contains("sdk.json: line 1, column 122: syntax error while parsing object"))
        << Log().Lines()[0].text;
    EXPECT_TRUE(Log().Contains("; its settings are ignored"));
    ExpectNoSecretLogged();
}

TEST_F(SdkSettingsTest, AKeyPastedAsASettingNameIsNeverLogged) {
    // Key and value are swapped, so the secrets stand where setting names belong.
    WriteFile(R"({")" + kKey + R"(": "sdkKey", ")" + kInter + R"(": 1})");
    const SdkSettings s = Load();
    EXPECT_EQ(s.sdkKey, "");
    EXPECT_EQ(Log().Count("sdk.json: member 1 is not a known setting (its name is not shown); ignored"), 1u);
    EXPECT_EQ(Log().Count("sdk.json: member 2 is not a known setting (its name is not shown); ignored"), 1u);
    ExpectNoSecretLogged();
    for (const auto& line : Log().Lines()) EXPECT_EQ(line.text.find("Kq7"), std::string::npos) << line.text;
}

TEST_F(SdkSettingsTest, AFileThatIsNoFileOrTooLargeIsIgnoredAtOnce) {
    const auto path = save.path() / SdkSettings::kFileName;
    // A FIFO with no writer: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Load().sdkKey, "");
    EXPECT_TRUE(Log().Contains("is a FIFO, not a regular file; its settings are ignored"));
    // The name must be free again, since create_symlink throws if something already exists there.
    std::filesystem::remove(path);
    // An endless file behind a link.
    std::filesystem::create_symlink("/dev/zero", path);
    Log().Clear();
    EXPECT_EQ(Load().sdkKey, "");
    EXPECT_TRUE(Log().Contains("is a device, not a regular file"));
    // Removes the link, not the device. Left in place, the stream below would write through it
    // into /dev/zero and no large file would exist.
    std::filesystem::remove(path);
    // A well-formed but huge file is refused by its size, unread.
    {
        std::ofstream out(path, std::ios::binary);
        out << R"({"sdkKey":")" << kKey << R"(","pad":")";
        // The padding alone is 204800 bytes against a limit of 65536. The inner block closes the
        // stream, so the full size is on disk before Load looks.
        out << std::string(200 * 1024, 'x') << R"("})";
    }
    Log().Clear();
    EXPECT_EQ(Load().sdkKey, "");
    EXPECT_TRUE(Log().Contains("more than the 64 KiB such a file may have; its settings are ignored"));
    ExpectNoSecretLogged();
}

TEST_F(SdkSettingsTest, IllFormedSecretsAreReportedWithoutTheirValue) {
    const std::string shortKey = "Kq7_short_key";
    // Each value breaks a different half of the rule: the key has allowed characters but only 13
    // of them, while the ad unit has the right 16 characters but not hexadecimal ones.
    WriteFile(R"({"sdkKey": ")" + shortKey + R"(", "rewardedAdUnitId": "NOT-HEX-AT-ALL!!"})");
    const SdkSettings s = Load();
    EXPECT_EQ(s.sdkKey, shortKey);  // still used: the SDK decides
    EXPECT_EQ(Log().Count("The SDK key is set but is not 86 letters, digits or underscores"), 1u);
    EXPECT_EQ(Log().Count("The rewarded ad unit is set but is not 16 lower-case hexadecimal digits"), 1u);
    // Two lines in all, so the interstitial and banner units, which are simply unset, are not
    // reported.
    EXPECT_EQ(Log().Lines().size(), 2u);
    for (const auto& line : Log().Lines()) {
        EXPECT_EQ(line.text.find(shortKey), std::string::npos);
        EXPECT_EQ(line.text.find("NOT-HEX"), std::string::npos);
    }
}
