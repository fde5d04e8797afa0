// Files that are damaged, hostile or no files at all: each gives one log line
// naming the file, the place and the fault, and nothing crashes, hangs or
// runs out of memory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "TestEngine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIPackage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps odd bytes as given, and the temporary stream closes at the end of its
// statement, so the file is complete before anything reads it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A template whose object tree nests `depth` children deep.
std::string NestedChildren(int depth) {
    // Each level opens an object and an array, so the JSON nests twice as deep as the objects:
    // depth 1 gives {"name":"n","children":[{"name":"leaf"}]}, three levels of brackets.
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name":"n","children":[)";
    s += R"({"name":"leaf"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

class HostileFiles : public testutil::EngineTest {
protected:
    HostileFiles() {
        // The base class has an engine already; it is restarted on the scratch folder. This has to
        // happen in the constructor body, because the assets member is built only after the base
        // class.
        Restart([this](EngineConfig& c) { c.assetsDir = assets.path(); });
    }
    testutil::TempDir assets;
};

}  // namespace

TEST(SafeFile, ReadsOnlyRegularFilesWithinTheirBound) {
    testutil::TempDir dir;
    std::string text, error;
    Write(dir.path() / "ok", "hello");
    // The bound is inclusive: five bytes pass a limit of 5 and are refused at 4.
    EXPECT_EQ(ReadWholeFile(dir.path() / "ok", 5, text, error), ReadStatus::Ok);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(ReadWholeFile(dir.path() / "ok", 4, text, error), ReadStatus::Refused);
    EXPECT_NE(error.find("is 5 bytes, more than the 4 bytes"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(dir.path() / "none", 5, text, error), ReadStatus::Missing);
    EXPECT_EQ(ReadWholeFile(dir.path(), 5, text, error), ReadStatus::Refused);
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    // An ordinary open of a FIFO for reading blocks until a writer comes, so the reader has to
    // find out the file type without waiting on such an open.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(ReadWholeFile(dir.path() / "fifo", 5, text, error), ReadStatus::Refused);  // at once, no writer needed
    EXPECT_NE(error.find("is a FIFO"), std::string::npos) << error;
    // This device never reaches an end and has no useful size, so a size check alone would not
    // stop it. The link also shows that the type is judged on the target.
    fs::create_symlink("/dev/zero", dir.path() / "zero");
    EXPECT_EQ(ReadWholeFile(dir.path() / "zero", 5, text, error), ReadStatus::Refused);
    EXPECT_NE(error.find("is a device"), std::string::npos) << error;
    fs::create_symlink(dir.path() / "ok", dir.path() / "link");  // a link to a regular file is fine
    EXPECT_EQ(ReadWholeFile(dir.path() / "link", 5, text, error), ReadStatus::Ok);
}

TEST(SafeFile, JsonFaultsAreReportedWithTheirPlaceAndNeverThrow) {
    struct Case {
        std::string text;
        const char* expected;  // the error, or "" when it parses
    };
    // The column is that of the character where the fault shows. In {"frames": 1e999} the number
    // fills columns 12 to 16, so 16 is reported; the cut-off [1, 2 has five characters, so its end
    // is column 6. The 64 and 65 bracket cases stand on either side of the depth limit.
    const Case cases[] = {
        {R"({"frames": 1e999})", "line 1, column 16: a number too large for a double"},
        {"{\n  \"a\": -1e400}", "line 2, column 13: a number too large for a double"},
        {R"({"a": 18446744073709551615})", ""},  // the largest unsigned: parses, range checks reject it later
        {"{\"a\": tru}", "line 1, column 10: syntax error while parsing value - invalid literal"},
        {"[1, 2", "line 1, column 6: syntax error while parsing array - unexpected end of input"},
        {"\"\xff\"", "line 1, column 2: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
        {std::string(65, '[') + std::string(65, ']'), "line 1, column 65: nested deeper than 64 levels"},
        {std::string(64, '[') + std::string(64, ']'), ""},
        {std::string(100000, '['), "line 1, column 65: nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        // Cut short, because one case is 100000 brackets long and would flood the output of a
        // failing run.
        SCOPED_TRACE(c.text.substr(0, 40));
        nlohmann::json doc;
        std::string error;
        const bool ok = ParseJson(c.text, 64, doc, error);
        EXPECT_EQ(ok, std::string(c.expected).empty());
        if (!ok) {
            // Only the start is compared, so the parser's own wording may go on after the expected
            // text.
            EXPECT_EQ(error.substr(0, std::string(c.expected).size()), c.expected) << error;
        }
    }
}

TEST(SafeFile, NumbersUsedAsCountsAreRangeChecked) {
    using nlohmann::json;
    EXPECT_EQ(CheckedInt(json(12), 0, 100), 12);
    // A number written with a fraction part is accepted when it is whole, so 12.0 counts as 12 and
    // 12.5 does not.
    EXPECT_EQ(CheckedInt(json(12.0), 0, 100), 12);
    EXPECT_EQ(CheckedInt(json(12.5), 0, 100), std::nullopt);
    EXPECT_EQ(CheckedInt(json(1e10), 0, 100), std::nullopt);
    EXPECT_EQ(CheckedInt(json(-1), 0, 100), std::nullopt);
    // This is 2^64 - 1, which a plain cast to int would usually turn into -1. It is refused even
    // with no range given.
    EXPECT_EQ(CheckedInt(json(18446744073709551615ull)), std::nullopt);
    EXPECT_EQ(CheckedInt(json("12")), std::nullopt);
    EXPECT_EQ(CheckedInt(json(std::nan(""))), std::nullopt);
    EXPECT_EQ(CheckedFloat(json(1e30), 0, 100), std::nullopt);
    EXPECT_EQ(CheckedFloat(json(0.5), 0, 1), 0.5f);
    // Converting a double outside int's range to int is undefined in C++, so the clamping has to
    // come before the conversion.
    EXPECT_EQ(ClampToInt(1e30, 0, 4096), 4096);
    EXPECT_EQ(ClampToInt(-1e30, 0, 4096), 0);
    // NaN compares false with both bounds and cannot be clamped; the fourth argument is what comes
    // back instead.
    EXPECT_EQ(ClampToInt(std::nan(""), 0, 4096, 7), 7);
}

TEST_F(HostileFiles, TemplatesThatWouldCrashOrExhaustTheGameAreRefusedWithOneLine) {
    Write(assets.path() / "Prefab/overflow.json", R"({"name":"o","transform":{"position":[1e999,0,0]}})");
    // 1e308 fits a double, so it gets past the parser, but it is far beyond a float's limit of
    // about 3.4e38 and has to be caught when the position is read.
    Write(assets.path() / "Prefab/huge.json", R"({"name":"o","transform":{"position":[1e308,0,0]}})");
    Write(assets.path() / "Prefab/deep.json", NestedChildren(20000));
    // Ten instances of the next, sixteen deep: no cycle, but 10^16 objects.
    for (int i = 0; i < 16; ++i) {
        // Each fan file names the next one ten times, from fan0 to fan15. The files themselves
        // stay tiny, so neither a size limit nor the JSON depth limit would catch them.
        std::string children;
        for (int k = 0; k < 10; ++k)
            children += std::string(k ? "," : "") + R"({"template":"Prefab/fan)" + std::to_string(i + 1) + R"("})";
        Write(assets.path() / ("Prefab/fan" + std::to_string(i) + ".json"),
              R"({"name":"f","children":[)" + children + "]}");
    }
    // The chain ends in a plain leaf, so the templates are valid one by one and only the number of
    // objects is at fault.
    Write(assets.path() / "Prefab/fan16.json", R"({"name":"leaf"})");
    ASSERT_EQ(::mkfifo((assets.path() / "Prefab/fifo.json").c_str(), 0600), 0);
    struct Case {
        const char* path;
        const char* fragment;
    };
    // The column for Prefab/deep follows from the text: one level is 24 characters and opens two
    // brackets, so 32 levels use up the 64 allowed in 768 characters, and the next bracket is at
    // 769.
    const Case cases[] = {
        {"Prefab/overflow", "overflow.json: line 1, column 42: a number too large for a double"},
        {"Prefab/huge", "transform.position: number out of range"},
        {"Prefab/deep", "deep.json: line 1, column 769: nested deeper than 64 levels"},
        {"Prefab/fan0", "more than 20000 objects in one instance"},
        {"Prefab/fifo", "fifo.json: is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so the single line expected below can only come from this
        // template.
        engine->Log().Clear();
        EXPECT_EQ(Instantiate(c.path), nullptr);
        ASSERT_EQ(engine->Log().Lines().size(), 1u);
        EXPECT_NE(engine->Log().Lines()[0].text.find(c.fragment), std::string::npos) << engine->Log().Lines()[0].text;
        // A refused instance must leave nothing in the scene, even if the fault was found part way
        // through the tree.
        EXPECT_TRUE(engine->GetWorld().roots().empty());
    }
    // A scene that is not JSON at all is reported the same way.
    Write(assets.path() / "Scenes/Broken.json", R"({"name":"x","frames":1e999})");
    engine->Log().Clear();
    engine->Scenes().LoadSceneNow("Broken");
    engine->Frame();
    EXPECT_TRUE(engine->Log().Contains("Broken.json: line 1, column 26: a number too large for a double"));
}

TEST_F(HostileFiles, UiPackagesFollowTheSameRuleAsTemplates) {
    GRoot::Of(*engine);
    // Ten of the next component, sixteen deep: no cycle, but 10^16 objects.
    std::string comps;
    for (int i = 0; i < 16; ++i) {
        std::string kids;
        // The comma goes before each entry but the first, as JSON allows none at the end of the
        // list.
        for (int k = 0; k < 10; ++k)
            kids += std::string(k ? "," : "") + R"({"type":"component","name":"k","src":"C)" + std::to_string(i + 1) +
                    R"("})";
        // These entries may all end in a comma, because more components follow them in the
        // package.
        comps += R"("C)" + std::to_string(i) + R"(":{"size":[10,10],"children":[)" + kids + "]},";
    }
    comps += R"("C16":{"size":[1,1]},)";
    // The gear names the page "one", but the controller has two pages that are addressed by
    // number, 0 and 1.
    const char* gearComp =
        R"("Gear":{"size":[10,10],"controllers":[{"name":"c1","pages":["0","1"],"selected":0}],)"
        R"("children":[{"type":"graph","name":"n0","gear":{"controller":"c1","visible":["one"]}}]},)";
    Write(assets.path() / "Fgui/Bad.json",
          R"({"name":"Bad","components":{)" + comps + gearComp +
              R"("Wide":{"size":[10,10],"children":[{"type":"graph","name":"n1","width":1e308}]},)"
              R"("Items":{"type":"list","size":[10,10],"numItems":1e10},)"
              R"("Page":{"size":[10,10],"controllers":[{"name":"c1","pages":["a"],"selected":1e10}]},)"
              R"("Typo":{"size":[10,10],"children":[{"type":"graph","name":"n2","widht":5}]},)"
              R"("Ok":{"size":[10,10],"children":[{"type":"graph","name":"n3","width":5}]}}})");
    // Adding succeeds although most components are faulty: their values are checked when one is
    // created, so a bad component does not take the good ones with it.
    ASSERT_TRUE(UIPackage::AddPackage("Fgui/Bad"));
    struct Case {
        const char* component;
        const char* message;
    };
    // The allowed range can depend on the component: Page has a single page, so "selected" may
    // only be from 0 to 0.
    const Case cases[] = {
        {"C0", "ui: cannot create \"Bad/C0\": more than 5000 objects in one component"},
        {"Gear",
         "ui: cannot create \"Bad/Gear\": Bad/Gear/n0 gear: \"visible\" page \"one\" must be a page number "
         "from 0 to 1"},
        {"Wide", "ui: cannot create \"Bad/Wide\": Bad/Wide/n1: \"width\" = 1e+308 is out of range (0 to 100000)"},
        {"Items",
         "ui: cannot create \"Bad/Items\": Bad/Items: \"numItems\" = 10000000000.0 must be a whole number "
         "from 0 to 1000"},
        {"Page",
         "ui: cannot create \"Bad/Page\": Bad/Page controller 0: \"selected\" = 10000000000.0 must be a whole "
         "number from 0 to 0"},
        {"Typo", "ui: cannot create \"Bad/Typo\": Bad/Typo/n2: unknown member \"widht\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        engine->Log().Clear();
        EXPECT_EQ(UIPackage::CreateObject("Bad", c.component), nullptr);
        ASSERT_EQ(engine->Log().Lines().size(), 1u);
        EXPECT_EQ(engine->Log().Lines()[0].text.substr(0, std::string(c.message).size()), c.message);
    }
    engine->Log().Clear();
    // The same package still yields its sound component, without a log line, after all the
    // refusals above.
    EXPECT_NE(UIPackage::CreateObject("Bad", "Ok"), nullptr);
    EXPECT_TRUE(engine->Log().Lines().empty());
    // A package file of the wrong kind is refused when added.
    Write(assets.path() / "Fgui/Deep.json", std::string(200, '[') + std::string(200, ']'));
    engine->Log().Clear();
    // Unlike a faulty component, text nested too deep fails in the parser, so there is no package
    // to add.
    EXPECT_FALSE(UIPackage::AddPackage("Fgui/Deep"));
    EXPECT_TRUE(engine->Log().Contains("Deep.json: line 1, column 65: nested deeper than 64 levels"));
}

TEST_F(HostileFiles, ParticlePoolsAreBounded) {
    // 10^8 particles once allocated until the game was killed.
    Write(assets.path() / "Prefab/sparks.json",
          R"({"name":"s","components":[{"type":"ParticleSystem","maxParticles":100000000}]})");
    Write(assets.path() / "Prefab/burst.json",
          R"({"name":"s","components":[{"type":"ParticleSystem","bursts":[{"time":0,"count":1e12}]}]})");
    // Values read from a file are refused with a message, not cut down to the limit. The burst
    // count of 1e12 would not fit a 32-bit int either.
    for (auto [path, message] : {std::pair{"Prefab/sparks", "ParticleSystem.maxParticles: must be from 0 to 10000"},
                                 std::pair{"Prefab/burst", "ParticleSystem.bursts: burst 0: expected"}}) {
        engine->Log().Clear();
        EXPECT_EQ(Instantiate(path), nullptr);
        EXPECT_TRUE(engine->Log().Contains(message)) << engine->Log().Lines().at(0).text;
    }
    // Set by code past the bound, the pool stops at it.
    GameObject* o = engine->GetWorld().CreateGameObject("p");
    // Kept inactive while the fields are set, because the component's first hooks run on
    // activation and would otherwise see the default values.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->maxParticles = 100000000;
    // Without this the system could emit on its own when activated, and the count below would not
    // come from Emit alone.
    ps->playOnAwake = false;
    o->SetActive(true);
    // Asks for 20000, twice the 10000 that the message above gives as the limit; the surplus is
    // dropped rather than reported.
    ps->Emit(20000);
    EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(HostileFiles, LinksThatLeadOutOfTheAssetsFolderAreRefused) {
    // Files outside the folder that would load fine if they were inside it.
    testutil::TempDir outside;
    Write(outside.path() / "secret.json", R"({"name":"secret"})");
    Write(outside.path() / "Prefab/inner.json", R"({"name":"inner"})");
    Write(
        outside.path() / "red.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="red"/></svg>)");
    fs::create_directories(assets.path() / "Prefab");
    fs::create_directories(assets.path() / "Sprites");
    fs::create_symlink(outside.path() / "secret.json", assets.path() / "Prefab/link.json");
    // Here the folder is the link and inner.json is a regular file, so looking only at the last
    // part of the path would miss it. The whole path has to be resolved.
    fs::create_directory_symlink(outside.path() / "Prefab", assets.path() / "Linked");
    fs::create_symlink(outside.path() / "red.svg", assets.path() / "Sprites/red.svg");
    // The target is not JSON, yet the expected message is about where it lies, so the place must
    // be checked before the content is parsed.
    fs::create_symlink("/etc/passwd", assets.path() / "Prefab/passwd.json");
    // A link that stays inside the folder is fine.
    Write(assets.path() / "Prefab/real.json", R"({"name":"real"})");
    // A relative target is resolved from the folder that holds the link, so this leads to
    // Prefab/real.json.
    fs::create_symlink("real.json", assets.path() / "Prefab/alias.json");
    struct Case {
        const char* path;
        const char* fragment;
    };
    const Case cases[] = {
        {"Prefab/link", "Prefab/link.json: resolves outside the assets folder"},
        {"Linked/inner", "Linked/inner.json: resolves outside the assets folder"},
        {"Prefab/passwd", "Prefab/passwd.json: resolves outside the assets folder (to /etc/passwd)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        engine->Log().Clear();
        EXPECT_EQ(Instantiate(c.path), nullptr);
        // One line per refusal: the loader must not go on to report a second fault for the same
        // file.
        ASSERT_EQ(engine->Log().Lines().size(), 1u);
        EXPECT_NE(engine->Log().Lines()[0].text.find(c.fragment), std::string::npos) << engine->Log().Lines()[0].text;
    }
    engine->Log().Clear();
    GameObject* alias = Instantiate("Prefab/alias");
    ASSERT_NE(alias, nullptr);
    // The name comes from inside real.json, which shows that the link was followed to its target.
    EXPECT_EQ(alias->name(), "real");
    EXPECT_TRUE(engine->Log().Lines().empty());

    // Pictures and sounds go through the same door.
    EXPECT_EQ(RenderModule::Of(*engine).LoadTexture("Sprites/red.svg", 8, 8), nullptr);
    EXPECT_TRUE(engine->Log().Contains("Sprites/red.svg: resolves outside the assets folder"));
    fs::create_directories(assets.path() / "Audios");
    // The target is JSON under a .wav name, so a loader that opened it first would complain about
    // the format and not about the place.
    fs::create_symlink(outside.path() / "secret.json", assets.path() / "Audios/link.wav");
    EXPECT_EQ(AudioClip::Load("Audios/link"), nullptr);
    EXPECT_TRUE(engine->Log().Contains("Audios/link.wav: resolves outside the assets folder"));
}
