// The bouncy pad, played through the automation interface: two lovers either
// side of a wall too tall to hop; on his side a bouncy pad. Hit both and he
// walks onto it, is thrown over the wall with the pad's boing and meets her.
// The same level without the pad is a dead end (DeadEnd tests).

#include <fstream>

#include "e2e/ScriptTest.h"

namespace {

using e2e::json;

class BouncyPad : public e2e::ScriptTest {
protected:
    /// The game's assets with the fixture level as level 1, for --assets.
    std::string WithLevel(const char* fixture) {
        const auto assets = dir.path() / "assets";
        std::filesystem::remove_all(assets);
        std::filesystem::copy(CUPID_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(std::string(CUPID_TEST_FIXTURES) + "/levels/" + fixture,
                                   assets / "Level" / "001.json", std::filesystem::copy_options::overwrite_existing);
        return "--assets '" + assets.string() + "'";
    }
    static const json* AnimalIn(const json& state, const char* name) {
        for (const auto& a : state["animals"])
            if (a["name"] == name) return &a;
        return nullptr;
    }
};

// Flat into him, a lob over the wall onto her: the recorded solution of the fixture.
const char* const kShots =
    "drag 390 960 690 960 20\nwait 100\n"
    "drag 483 1125 597 795 20\nwait 1\n";

TEST_F(BouncyPad, ALoverThrownOverTheWallByThePadMeetsHisPartner) {
    std::string script = "wait 40\ntap-ui MainUI/bg\nwait 130\n" + std::string(kShots);
    for (int i = 0; i < 60; ++i) script += "state\nwait 10\n";
    const e2e::PlayRun r = Script(script, WithLevel("bouncy.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.states.empty());

    // Over the wall (its top at y -2.5, its left face at x 0.5): higher than it while still short of it.
    bool over = false, boing = false;
    float highest = -100.0f;
    for (const json& s : r.states) {
        const json* man = AnimalIn(s, "White_m");
        ASSERT_NE(man, nullptr);
        const float x = man->at("x").get<float>(), y = man->at("y").get<float>();
        highest = std::max(highest, y);
        if (x > 0.3f && x < 1.3f && y > -2.0f) over = true;
        for (const auto& snd : s["sounds"]) boing = boing || snd == "seesaw";
    }
    EXPECT_TRUE(over) << "never cleared the wall; highest " << highest;
    EXPECT_TRUE(boing) << "the pad made no sound";

    const json& last = r.states.back();
    EXPECT_EQ(last["level"]["pairs"], 1) << last["level"].dump();
    EXPECT_GT(last["level"]["stars"].get<int>(), 0);
    for (const char* who : {"White_m", "White_w"}) {
        const json* a = AnimalIn(last, who);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->at("state"), "MatchEnd") << who;
        EXPECT_GT(a->at("x").get<float>(), 1.1f) << who << " on her side of the wall";
    }
}

}  // namespace
