/*
 * Checks the saved player data against the settings store beneath it: which key a value goes to,
 * what a reader gets when the stored text is missing or damaged, and how a star count follows from
 * arrows and par. Two tables pair keys with their defaults and accessors, so one loop puts every
 * row through the same checks. The fixture hands out both the data object and the store, so a
 * value can be written through one and checked through the other. Tests that restart the engine
 * run a frame first, because changed values are written out at its end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "data/LocalData.h"
#include "data/Stars.h"
#include "platform/store/SettingsStore.h"

namespace {

// The accessors are kept as pointers to members. std::function turns them into calls that take the
// LocalData object as first argument, which lets a single loop drive every row.
struct IntKey {
    const char* key;
    int defaultValue;
    std::function<int(const LocalData&)> get;
    std::function<void(LocalData&, int)> set;
};

const std::vector<IntKey>& IntKeys() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // across tests. A key added here is covered by both the default check and the read and write
    // check.
    static const std::vector<IntKey> keys = {
        {"Level", 1, &LocalData::Level, &LocalData::SetLevel},
        {"Money", 0, &LocalData::Money, &LocalData::SetMoney},
        {"Gem", 0, &LocalData::Gem, &LocalData::SetGem},
        {"Virabe", 0, &LocalData::Virabe, &LocalData::SetVirabe},
        {"VirabeLevel", 1, &LocalData::VirabeLevel, &LocalData::SetVirabeLevel},
        {"MainPairGuideStepe", 1, &LocalData::MainPairGuideStepe, &LocalData::SetMainPairGuideStepe},
        {"PowerNum", 5, &LocalData::PowerNum, &LocalData::SetPowerNum},
        {"LevelResidueTime", 0, &LocalData::LevelResidueTime, &LocalData::SetLevelResidueTime},
        {"TipProp", 3, &LocalData::TipProp, &LocalData::SetTipProp},
        {"ArrowState", 0, &LocalData::ArrowState, &LocalData::SetArrowState},
        {"ActiveBgm", 1, &LocalData::ActiveBgm, &LocalData::SetActiveBgm},
    };
    return keys;
}

struct TextKey {
    const char* key;
    const char* defaultValue;
    // Returns the text by value, so a result stays intact when the store is written afterwards.
    std::function<std::string(const LocalData&)> get;
    std::function<void(LocalData&, std::string_view)> set;
};

const std::vector<TextKey>& TextKeys() {
    static const std::vector<TextKey> keys = {
        {"PowerTimerCut", "0", &LocalData::PowerTimerCut, &LocalData::SetPowerTimerCut},
        {"BabyList", "", &LocalData::BabyList, &LocalData::SetBabyList},
    };
    return keys;
}

// Each inner list becomes one stage, in order: {{"13", "12"}, {}} gives two stages, the second
// without ids. {} means no stage at all, while {{}} means one stage without ids. The argument is
// taken by value because its lists are moved out.
AssetbundleResource Record(std::vector<std::vector<std::string>> stages) {
    AssetbundleResource r;
    for (auto& ids : stages) r.stageBabyFiles.push_back(StageBaby{std::move(ids)});
    return r;
}

}  // namespace

class LocalDataTest : public testutil::EngineTest {
protected:
    // Both accessors look their object up on each call, so a test that restarts the engine halfway
    // holds no reference from before the restart.
    LocalData& Data() { return LocalData::Instance(); }
    engine::SettingsStore& Store() { return engine->Settings(); }
};

TEST_F(LocalDataTest, FreshInstallationReadsTheDefaults) {
    for (const IntKey& k : IntKeys()) EXPECT_EQ(k.get(Data()), k.defaultValue) << k.key;
    // The getter yields a std::string, so this compares characters with the default and not two
    // addresses.
    for (const TextKey& k : TextKeys()) EXPECT_EQ(k.get(Data()), k.defaultValue) << k.key;
    // Reading a default stores nothing.
    for (const IntKey& k : IntKeys()) EXPECT_FALSE(Store().HasKey(k.key)) << k.key;
    for (const TextKey& k : TextKeys()) EXPECT_FALSE(Store().HasKey(k.key)) << k.key;
}

TEST_F(LocalDataTest, EveryKeyReadsAndWritesTheStoreOnEachAccess) {
    for (const IntKey& k : IntKeys()) {
        SCOPED_TRACE(k.key);
        // 42 here and 7 below differ from every default in the table, so neither check can pass on
        // a value that was never stored. The fallback -999 would likewise show up if the key were
        // missing.
        k.set(Data(), 42);
        EXPECT_EQ(Store().GetInt(k.key, -999), 42);  // written at once, under the key's own name
        Store().SetInt(k.key, 7);
        EXPECT_EQ(k.get(Data()), 7);  // nothing cached
    }
    for (const TextKey& k : TextKeys()) {
        SCOPED_TRACE(k.key);
        k.set(Data(), "written");
        EXPECT_EQ(Store().GetString(k.key, "absent"), "written");
        Store().SetString(k.key, "from the store");
        EXPECT_EQ(k.get(Data()), "from the store");
    }
}

TEST_F(LocalDataTest, ValuesSurviveARestartWithoutAnExplicitFlush) {
    Data().SetLevel(12);
    Data().SetBabyList(R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    Frames(1);  // the store writes what changed at the end of a frame
    Restart();

    EXPECT_EQ(Data().Level(), 12);
    EXPECT_EQ(Data().ReadBabyList(), Record({{"13"}}));
}

TEST_F(LocalDataTest, MainMenuCreatesTheCollectionOnceAndLogsIt) {
    // A new collection already holds one stage with an empty id list, which is not the same text
    // as a collection without stages.
    const std::string expected = R"({"stageBabyFiles":[{"babyId":[]}]})";
    Data().CreateBabyListIfEmpty();
    EXPECT_EQ(Data().BabyList(), expected);
    EXPECT_EQ(Log().Count("json字符串：" + expected), 1u);

    Data().WriteBabyList(Record({{"13"}}));
    Data().CreateBabyListIfEmpty();  // a later showing leaves the saved value alone
    EXPECT_EQ(Data().BabyList(), R"({"stageBabyFiles":[{"babyId":["13"]}]})");
    // Still the one line from the first call: neither the write nor the second creation logged
    // anything.
    EXPECT_EQ(Log().Lines().size(), 1u);
}

TEST_F(LocalDataTest, MainMenuCreatesTheCollectionWhenTheStoredTextIsEmpty) {
    Store().SetString("BabyList", "");
    Data().CreateBabyListIfEmpty();
    EXPECT_EQ(Data().BabyList(), R"({"stageBabyFiles":[{"babyId":[]}]})");
}

// The creation step neither replaces nor reports text it can't use. Copying it aside and logging
// it happen in ReadBabyList, so the player's damaged data is still there when the reader gets to
// it.
TEST_F(LocalDataTest, MainMenuLeavesAnUnreadableCollectionForTheReaderToKeep) {
    Data().SetBabyList("not json");
    Data().CreateBabyListIfEmpty();
    EXPECT_EQ(Data().BabyList(), "not json");
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(LocalDataTest, CollectionIsWrittenCompactlyInFieldOrder) {
    struct Case {
        AssetbundleResource record;
        const char* json;
    };
    const Case cases[] = {
        {Record({}), R"({"stageBabyFiles":[]})"},
        {Record({{}}), R"({"stageBabyFiles":[{"babyId":[]}]})"},
        {Record({{"13", "12"}, {}}), R"({"stageBabyFiles":[{"babyId":["13","12"]},{"babyId":[]}]})"},
        {Record({{"13", "12"}, {"25"}}), R"({"stageBabyFiles":[{"babyId":["13","12"]},{"babyId":["25"]}]})"},
        // the same baby in two stages is listed in both
        {Record({{"22"}, {"22", "11"}}), R"({"stageBabyFiles":[{"babyId":["22"]},{"babyId":["22","11"]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Data().WriteBabyList(c.record);
        // The text is compared character by character, so added whitespace or sorted ids would
        // fail: "13" has to stay before "12". The next check reads the same text back into an
        // equal record.
        EXPECT_EQ(Data().BabyList(), c.json);
        EXPECT_EQ(Data().ReadBabyList(), c.record);
    }
    EXPECT_TRUE(Log().Lines().empty());
}

TEST_F(LocalDataTest, ReadingAcceptsAnyJsonOfTheCollectionsShape) {
    struct Case {
        const char* json;
        AssetbundleResource record;
    };
    const Case cases[] = {
        {"{ \"stageBabyFiles\" : [ { \"babyId\" : [ \"13\" , \"12\" ] } ,\n {\"babyId\":[]} ] }\n",
         Record({{"13", "12"}, {}})},
        {R"({"stageBabyFiles":[{"babyId":["25"],"note":1}],"version":2})", Record({{"25"}})},  // extra members
        {R"({"stageBabyFiles":[]})", Record({})},
        {R"({"stageBabyFiles":[{"babyId":["\u0031\u0033"]}]})", Record({{"13"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Data().SetBabyList(c.json);
        EXPECT_EQ(Data().ReadBabyList(), c.record);
        EXPECT_EQ(Data().BabyList(), c.json);  // reading never rewrites
    }
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_FALSE(Store().HasKey("BabyList.bad"));
}

// A missing collection and an unreadable one both read as an empty record. What tells them apart
// is the log line and the BabyList.bad copy, and a missing one must cause neither.
TEST_F(LocalDataTest, NoCollectionYetReadsAsAnEmptyRecord) {
    EXPECT_EQ(Data().ReadBabyList(), AssetbundleResource{});
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_FALSE(Store().HasKey("BabyList.bad"));
}

TEST_F(LocalDataTest, UnreadableCollectionIsCopiedAsideAndReadsAsEmpty) {
    const char* cases[] = {
        "{\"stageBabyFiles\":[{\"babyId\":[\"13\"]}",      // cut short
        "stageBabyFiles",                                  // not JSON
        "[]",                                              // not an object
        "{}",                                              // no stageBabyFiles
        R"({"stageBabyFiles":{"babyId":[]}})",             // not an array
        R"({"stageBabyFiles":[{"babyIds":["13"]}]})",      // no babyId
        R"({"stageBabyFiles":[{"babyId":"13"}]})",         // babyId not an array
        R"({"stageBabyFiles":[{"babyId":[13]}]})",         // an id that is a number
        R"({"stageBabyFiles":[{"babyId":["13"]},null]})",  // an entry that is not an object
        R"({"stageBabyFiles":[{"babyId":[null]}]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Each case starts without a copy and with an empty log. If the previous case's copy
        // stayed, this text would go under a numbered key, as the next test shows, and the check
        // on BabyList.bad would fail.
        Store().DeleteKey("BabyList.bad");
        Log().Clear();
        Data().SetBabyList(text);

        EXPECT_EQ(Data().ReadBabyList(), AssetbundleResource{});
        EXPECT_EQ(Data().BabyList(), text);                  // the stored text is untouched
        EXPECT_EQ(Store().GetString("BabyList.bad"), text);  // and a copy is kept
        ASSERT_EQ(Log().Lines().size(), 1u);
        EXPECT_TRUE(Log().Contains("BabyList.bad"));
    }
}

TEST_F(LocalDataTest, OverwrittenUnreadableCollectionsEachKeepTheirCopy) {
    Data().SetBabyList("first bad");
    Data().ReadBabyList();
    Data().ReadBabyList();  // the same text again needs no second copy
    Data().SetBabyList("second bad");
    // Three reads of two different texts leave two copies, the second under the suffix .1.
    Data().ReadBabyList();

    EXPECT_EQ(Store().GetString("BabyList.bad"), "first bad");
    EXPECT_EQ(Store().GetString("BabyList.bad.1"), "second bad");
    EXPECT_FALSE(Store().HasKey("BabyList.bad.2"));
}

TEST_F(LocalDataTest, RecordTellsWhatIsWrongWithABadText) {
    std::string problem;
    // Positions in the message count from zero: the number 7 stands in the second stage, entry 1,
    // as its first id, item 0.
    EXPECT_FALSE(AssetbundleResource::FromJson(R"({"stageBabyFiles":[{"babyId":[]},{"babyId":[7]}]})", &problem));
    EXPECT_NE(problem.find("stage entry 1"), std::string::npos) << problem;
    EXPECT_NE(problem.find("item 0"), std::string::npos) << problem;
}

TEST(Stars, FromArrowsUsedAgainstPar) {
    struct Case {
        int arrows, par, stars;
    };
    // With par 1, three arrows are still within par + 2 and earn two stars, while four earn one. A
    // par of 0 or less has to be recognised before that rule, since 5 arrows against 0 + 2 would
    // otherwise earn only one star.
    const Case cases[] = {
        {1, 1, 3}, {2, 2, 3},  {1, 2, 3},  // at or under par
        {2, 1, 2}, {3, 1, 2},              // up to par + 2
        {4, 1, 1}, {9, 2, 1},              // beyond
        {5, 0, 3}, {5, -1, 3},             // no par known: three
        {0, 3, 3},                         // passed without an arrow
    };
    for (const Case& c : cases) EXPECT_EQ(StarsFor(c.arrows, c.par), c.stars) << c.arrows << " arrows, par " << c.par;
}

TEST_F(LocalDataTest, TheBestStarsOfEachLevelSurviveARestartAndNeverGoDown) {
    EXPECT_EQ(Data().BestStars(4), 0);  // never passed
    // RecordStars returns the best count after the pass, not the one handed in, so recording 1
    // after 2 returns 2.
    EXPECT_EQ(Data().RecordStars(4, 2), 2);
    EXPECT_EQ(Data().RecordStars(4, 1), 2);  // a worse pass keeps the best
    EXPECT_EQ(Data().RecordStars(7, 1), 1);  // each level under its own key
    EXPECT_EQ(Store().GetInt(LocalData::StarsKey(4), -1), 2);
    EXPECT_EQ(LocalData::StarsKey(12), "Stars12");
    Frames(1);
    Restart();
    EXPECT_EQ(Data().BestStars(4), 2);
    EXPECT_EQ(Data().BestStars(7), 1);
    EXPECT_EQ(Data().RecordStars(4, 3), 3);
    EXPECT_EQ(Data().RecordStars(4, 2), 3);
    // A damaged value reads as the nearest sensible one and is not lowered by a pass.
    Store().SetInt(LocalData::StarsKey(5), 9);
    // Stored counts are limited to 0 to 3 when read: 9 reads as 3, and -4 below reads as 0, from
    // where a one-star pass raises it to 1.
    EXPECT_EQ(Data().BestStars(5), 3);
    Store().SetInt(LocalData::StarsKey(6), -4);
    EXPECT_EQ(Data().BestStars(6), 0);
    EXPECT_EQ(Data().RecordStars(6, 1), 1);
}
