#include "data/Texts.h"

#include <array>
#include <mutex>
#include <set>

#include "platform/core/Debug.h"

namespace {

// The languages, in column order. A second language adds its code here and
// its texts as a second column of every row (an empty text falls back to English).
constexpr std::array<std::string_view, 1> kLanguages = {"en"};

struct TextRow {
    std::string_view key;
    std::array<std::string_view, kLanguages.size()> text;
};

// clang-format off
constexpr TextRow kTable[] = {
    // The main menu.
    {"menu.title.top", {"Cupid's"}},
    {"menu.title.bottom", {"Arrow"}},
    {"menu.stage", {"Stage {stage}"}},
    {"menu.stars", {"{stars}/{max}"}},
    {"menu.play", {"Tap to play"}},
    {"menu.levels", {"Levels"}},
    // The in-game HUD.
    {"hud.level", {"Level {level}"}},
    {"hud.goal.1", {"Make a couple"}},
    {"hud.goal.2", {"Make two couples"}},
    {"hud.goal.3", {"Make three couples"}},
    {"hud.goal.n", {"Make {count} couples"}},
    {"hud.tip.new", {"New baby joined your collection!"}},
    {"hud.tip.none", {"No baby from this pair…"}},
    {"hud.hint.price", {"{price}"}},
    {"hud.hint.free", {"Free"}},
    {"hud.hint.poor", {"Not enough coins"}},
    {"hud.hint.none", {"No more hints here"}},
    // One-time hints for the props, the first time a level has them.
    {"prop.mirror", {"Arrows bounce off mirrors"}},
    {"prop.rope", {"Shoot a rope to cut it"}},
    {"prop.switch", {"Shoot the switch to set it off"}},
    {"prop.seesaw", {"Land on a seesaw to flip it"}},
    {"prop.crate", {"Knock crates out of the way"}},
    {"prop.hinge", {"Shoot the plank to tip it over"}},
    // The first-level guide.
    {"guide.drag", {"Drag to aim"}},
    {"guide.release", {"Let go to shoot!"}},
    {"guide.love", {"Make them fall in love!"}},
    {"guide.continue", {"Tap to continue"}},
    // The result windows.
    {"end.title", {"Level Complete!"}},
    {"end.love", {"Love is in the air!"}},
    {"end.next", {"Next"}},
    {"end.retry", {"Retry"}},
    {"end.nobaby", {"No baby this time…"}},
    {"end.newbaby", {"A new baby joined your family!"}},
    {"end.newbabies", {"New babies joined your family!"}},
    {"end.oldbaby", {"A little one says hello again!"}},
    {"end.oldbabies", {"The little ones say hello!"}},
    {"end.arrows.1", {"{count} arrow"}},
    {"end.arrows.n", {"{count} arrows"}},
    {"end.par", {"par {par}"}},
    {"end.best", {"new best!"}},
    {"end.coins", {"+{coins} coins"}},
    {"end.map", {"Map"}},
    {"end.album", {"Album"}},
    {"fail.title", {"Oh no!"}},
    {"fail.nolove", {"No love this time…"}},
    {"fail.restart", {"Restart"}},
    {"fail.continue", {"Continue"}},
    // The end of the 25 levels.
    {"finish.title", {"You did it!"}},
    {"finish.body", {"All 25 levels are done!\nThe love goes on from level 1."}},
    {"finish.album", {"{got} of {total} babies found"}},
    {"finish.go", {"Play on"}},
    // The baby album.
    {"album.title", {"Baby Family"}},
    {"album.stage", {"Stage {stage}"}},
    {"album.all", {"All stages"}},
    {"album.count", {"{got} of {total} babies"}},
    {"album.left", {"{left} still to find"}},
    {"album.done", {"Every baby found!"}},
    {"album.missing", {"?"}},
    // The level map.
    {"map.title", {"Levels"}},
    {"map.page", {"{from} – {to}"}},
    // The settings window.
    {"set.title", {"Settings"}},
    {"set.music", {"Music"}},
    {"set.sound", {"Sound"}},
    {"set.vibration", {"Vibration"}},
    {"set.on", {"On"}},
    {"set.off", {"Off"}},
    {"set.aiming", {"Aiming"}},
    {"set.push", {"Push to aim"}},
    {"set.pull", {"Pull to aim"}},
    {"set.home", {"Home"}},
    {"set.privacy", {"Privacy"}},
    {"set.paused", {"Paused"}},
    {"privacy.title", {"Privacy"}},
    {"privacy.body", {"Cupid's Arrow keeps your progress,\n"
                      "coins and settings on this\n"
                      "device only.\n"
                      "\n"
                      "It tells its analytics service\n"
                      "which levels you start and finish,\n"
                      "with no name or contact details.\n"
                      "\n"
                      "Ads come from an ad network,\n"
                      "which may use this device's\n"
                      "advertising ID to choose them.\n"
                      "\n"
                      "Nothing else leaves your phone."}},
    {"privacy.close", {"Close"}},
    // Loading.
    {"loading", {"Loading..."}},
};
// clang-format on

std::size_t gLanguage = 0;

const TextRow* Find(std::string_view key) {
    for (const TextRow& row : kTable)
        if (row.key == key) return &row;
    return nullptr;
}

}  // namespace

namespace Texts {

bool SetLanguage(std::string_view code) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i] == code) {
            gLanguage = i;
            return true;
        }
    return false;
}

std::string_view Language() { return kLanguages[gLanguage]; }

bool Has(std::string_view key) { return Find(key) != nullptr; }

std::string Get(std::string_view key) {
    const TextRow* row = Find(key);
    if (!row) {
        static std::mutex lock;
        static std::set<std::string, std::less<>> told;
        std::lock_guard<std::mutex> hold(lock);
        if (told.insert(std::string(key)).second) engine::Debug::Log("Texts: no text \"" + std::string(key) + "\"");
        return std::string(key);
    }
    const std::string_view own = row->text[gLanguage];
    return std::string(own.empty() ? row->text[0] : own);
}

std::string Format(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string>> vars) {
    std::string text = Get(key);
    for (const auto& [name, value] : vars) {
        const std::string mark = "{" + std::string(name) + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::vector<std::string_view> Keys() {
    std::vector<std::string_view> keys;
    for (const TextRow& row : kTable) keys.push_back(row.key);
    return keys;
}

std::string ResolvePackageText(std::string_view authored) {
    if (authored.size() > 1 && authored.front() == '@') return Get(authored.substr(1));
    return std::string(authored);
}

}  // namespace Texts
