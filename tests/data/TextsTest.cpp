// The one table of player-facing texts: every authored window text names a
// row of it, and the code's lines come from it with their values filled in.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "data/Texts.h"

namespace {

TEST(Texts, EveryWordOnAWindowComesFromTheTable) {
    int keyed = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(CUPID_ASSETS_DIR) / "Fgui")) {
        const nlohmann::json doc = nlohmann::json::parse(std::ifstream(file.path()));
        // A std::function, because the lambda has to call itself by name. The second argument
        // grows into a path of file name, member names and array indexes, which tells where a
        // failing text sits.
        std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node,
                                                                                  const std::string& where) {
            if (node.is_object()) {
                for (const char* member : {"text", "title"}) {
                    auto it = node.find(member);
                    if (it == node.end() || !it->is_string()) continue;
                    const std::string text = it->get<std::string>();
                    if (!text.empty() && text[0] == '@') {
                        EXPECT_TRUE(Texts::Has(text.substr(1))) << where << ": " << text;
                        ++keyed;
                        // Keys contain letters themselves, so a keyed text must skip the check for
                        // words below.
                        continue;
                    }
                    // Digits and placeholders for the code to fill are fine; words are not.
                    const bool words = std::any_of(text.begin(), text.end(), [](char ch) {
                        // Only ASCII letters count as words, so digits, punctuation and other
                        // scripts pass.
                        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
                    });
                    // rfind from position 0 matches only at the very start, so a text beginning
                    // with FPS is let through and one that has it later is not.
                    EXPECT_FALSE(words && text.rfind("FPS", 0) != 0) << where << " has its own words: " << text;
                }
                for (const auto& [k, v] : node.items()) walk(v, where + "/" + k);
            } else if (node.is_array()) {
                for (std::size_t i = 0; i < node.size(); ++i) walk(node[i], where + "/" + std::to_string(i));
            }
        };
        walk(doc, file.path().filename().string());
    }
    // Without this, a folder with no files or no keyed texts would pass with nothing checked.
    EXPECT_GT(keyed, 30);
}

TEST(Texts, FormatFillsEveryPlaceholderAndAMissingKeyShowsItself) {
    EXPECT_EQ(Texts::Format("hud.level", {{"level", "12"}}), "Level 12");
    EXPECT_EQ(Texts::Format("album.count", {{"got", "3"}, {"total", "17"}}), "3 of 17 babies");
    EXPECT_EQ(Texts::Format("hud.goal.n", {{"count", "4"}}), "Make 4 couples");
    // A missing key comes back as its own text, so it shows on screen instead of leaving a gap.
    EXPECT_EQ(Texts::Get("no.such.key"), "no.such.key");
    EXPECT_EQ(Texts::ResolvePackageText("@set.sound"), "Sound");
    EXPECT_EQ(Texts::ResolvePackageText("0"), "0");
    // A refused language leaves the current one in place.
    EXPECT_FALSE(Texts::SetLanguage("xx"));
    EXPECT_EQ(Texts::Language(), "en");
}

TEST(Texts, EveryRowHasAnEnglishTextAndAKeyOfItsOwn) {
    std::set<std::string_view> seen;
    for (std::string_view key : Texts::Keys()) {
        // insert reports false in second when the key was already there.
        EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
        EXPECT_FALSE(Texts::Get(key).empty()) << key;
    }
}

}  // namespace
