/*
 * Reads and writes the player's progress through PlayerPrefs, supplying the default at each read.
 * The level number and the stars are brought into range as they are read, while plain counters
 * pass through unchanged. The baby collection travels as JSON text: AssetbundleResource turns it
 * into stage lists and back, and LocalData stores that text under one key. Text that cannot be
 * parsed is copied to a separate key before an empty collection is returned, so a later
 * WriteBabyList does not destroy the only copy.
 */
#include "data/LocalData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Debug.h"
#include "platform/store/SettingsStore.h"

using engine::PlayerPrefs;

namespace {

constexpr const char* kBabyListKey = "BabyList";
constexpr const char* kBabyListBadKey = "BabyList.bad";
// How many differing unreadable texts get a key of their own before the last one is reused.
constexpr int kMaxBadCopies = 100;

// Number 0 gives the bare "BabyList.bad", 1 gives "BabyList.bad.1", and the last one used is
// "BabyList.bad.99".
std::string BadCopyKey(int n) {
    return n == 0 ? std::string(kBabyListBadKey) : std::string(kBabyListBadKey) + "." + std::to_string(n);
}

// Keeps `text` under a "BabyList.bad" key that is free or already holds it; returns that key.
std::string KeepBadCopy(const std::string& text) {
    std::string key;
    // Stops at the first free key, or returns at once when this text is already kept, so reading
    // the same broken save again adds no further copy. If all 100 keys hold other texts, the loop
    // ends with key at "BabyList.bad.99", and that copy is overwritten.
    for (int n = 0; n < kMaxBadCopies; ++n) {
        key = BadCopyKey(n);
        if (!PlayerPrefs::HasKey(key)) break;
        if (PlayerPrefs::GetString(key) == text) return key;
    }
    PlayerPrefs::SetString(key, text);
    return key;
}

}  // namespace

// ---- stars ---------------------------------------------------------------------

std::string LocalData::StarsKey(int level) { return "Stars" + std::to_string(level); }

int LocalData::BestStars(int level) const { return std::clamp(PlayerPrefs::GetInt(StarsKey(level), 0), 0, 3); }

int LocalData::RecordStars(int level, int stars) {
    const int best = BestStars(level);
    // Clamped before the comparison, so 5 counts as 3: with a best of 2 it is stored and returned
    // as 3, and with a best of 3 nothing is written.
    stars = std::clamp(stars, 0, 3);
    if (stars <= best) return best;
    PlayerPrefs::SetInt(StarsKey(level), stars);
    return stars;
}

// ---- one-time prop hints ---------------------------------------------------------

namespace {
constexpr const char* kPropHintsKey = "PropHintsSeen";
}  // namespace

std::string LocalData::PropHintsSeen() const { return PlayerPrefs::GetString(kPropHintsKey, ""); }

bool LocalData::PropHintSeen(std::string_view kind) const {
    const std::string list = PropHintsSeen();
    std::size_t from = 0;
    // Compares whole items between commas, so "rope" is not found inside "ropes". In "mirror,rope"
    // the first item ends at 6 and the next starts at 7. The last item has no comma after it;
    // std::min turns npos into the list's size, 11, and from becomes 12, which ends the loop.
    // Without that, npos + 1 would wrap to 0 and the search would start over.
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        if (std::string_view(list).substr(from, comma - from) == kind) return true;
        from = comma + 1;
    }
    return false;
}

void LocalData::MarkPropHintSeen(std::string_view kind) {
    // A comma would split the kind into two items on the next read, and an empty kind would leave
    // only a stray separator. The PropHintSeen check keeps repeats out of the list.
    if (kind.empty() || kind.find(',') != std::string_view::npos || PropHintSeen(kind)) return;
    std::string list = PropHintsSeen();
    if (!list.empty()) list += ',';
    list += kind;
    PlayerPrefs::SetString(kPropHintsKey, list);
}

int LocalData::FreeHintLevel() const { return PlayerPrefs::GetInt("FreeHintLevel", 0); }
void LocalData::SetFreeHintLevel(int value) { PlayerPrefs::SetInt("FreeHintLevel", value); }

// ---- the collection record ------------------------------------------------------

std::string AssetbundleResource::ToJson() const {
    nlohmann::json stages = nlohmann::json::array();
    // A stage without babies still gets its entry, because the position in the array is what tells
    // the stage number.
    for (const StageBaby& stage : stageBabyFiles) {
        nlohmann::json ids = nlohmann::json::array();
        for (const std::string& id : stage.babyId) ids.push_back(id);
        nlohmann::json entry = nlohmann::json::object();
        entry["babyId"] = std::move(ids);
        stages.push_back(std::move(entry));
    }
    nlohmann::json root = nlohmann::json::object();
    root["stageBabyFiles"] = std::move(stages);
    // Compact; a malformed UTF-8 id is written with replacement characters rather than failing.
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AssetbundleResource> AssetbundleResource::FromJson(std::string_view text, std::string* problem) {
    // Lets each check below give its reason and return no record in one statement; a caller that
    // passed no problem pointer gets just the empty result.
    auto fail = [problem](std::string why) -> std::optional<AssetbundleResource> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    // The false argument turns parse exceptions off: broken text comes back as a discarded value,
    // which is tested before anything is looked up in root.
    const nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return fail("not valid JSON");
    if (!root.is_object()) return fail("not a JSON object");
    auto stages = root.find("stageBabyFiles");
    if (stages == root.end()) return fail("no \"stageBabyFiles\" member");
    if (!stages->is_array()) return fail("\"stageBabyFiles\" is not an array");

    // Filled aside and returned only once each entry has passed, so one wrong item refuses the
    // whole text instead of giving part of a collection.
    AssetbundleResource record;
    record.stageBabyFiles.reserve(stages->size());
    for (std::size_t k = 0; k < stages->size(); ++k) {
        const nlohmann::json& entry = (*stages)[k];
        // Counted from 0, so "stage entry 0" in a message is the first stage.
        const std::string where = "stage entry " + std::to_string(k);
        if (!entry.is_object()) return fail(where + " is not an object");
        auto ids = entry.find("babyId");
        if (ids == entry.end()) return fail(where + " has no \"babyId\" member");
        if (!ids->is_array()) return fail(where + ": \"babyId\" is not an array");
        StageBaby stage;
        stage.babyId.reserve(ids->size());
        for (std::size_t i = 0; i < ids->size(); ++i) {
            const nlohmann::json& id = (*ids)[i];
            if (!id.is_string()) return fail(where + ": \"babyId\" item " + std::to_string(i) + " is not a text");
            stage.babyId.push_back(id.get<std::string>());
        }
        record.stageBabyFiles.push_back(std::move(stage));
    }
    return record;
}

// ---- LocalData ------------------------------------------------------------------

int LocalData::Level() const {
    const int level = PlayerPrefs::GetInt("Level", 1);
    // Below the first level there is no row, no background and no level to play: level 1 everywhere.
    if (level < 1) {
        PlayerPrefs::ReportBadValue("Level",
                                    "= " + std::to_string(level) + " is before the first level; it reads as 1");
        return 1;
    }
    if (level <= kMaxLevel) return level;
    PlayerPrefs::ReportBadValue("Level", "= " + std::to_string(level) + " is past the last level, " +
                                             std::to_string(kMaxLevel) + "; it reads as " + std::to_string(kMaxLevel));
    return kMaxLevel;
}
// Only the upper bound is applied on writing; a value below 1 is stored as given, and Level() then
// reads it as 1.
void LocalData::SetLevel(int value) { PlayerPrefs::SetInt("Level", std::min(value, kMaxLevel)); }
int LocalData::Money() const { return PlayerPrefs::GetInt("Money", 0); }
void LocalData::SetMoney(int value) { PlayerPrefs::SetInt("Money", value); }
int LocalData::Gem() const { return PlayerPrefs::GetInt("Gem", 0); }
void LocalData::SetGem(int value) { PlayerPrefs::SetInt("Gem", value); }
int LocalData::Virabe() const { return PlayerPrefs::GetInt("Virabe", 0); }
void LocalData::SetVirabe(int value) { PlayerPrefs::SetInt("Virabe", value); }
int LocalData::VirabeLevel() const { return PlayerPrefs::GetInt("VirabeLevel", 1); }
void LocalData::SetVirabeLevel(int value) { PlayerPrefs::SetInt("VirabeLevel", value); }
int LocalData::MainPairGuideStepe() const { return PlayerPrefs::GetInt("MainPairGuideStepe", 1); }
void LocalData::SetMainPairGuideStepe(int value) { PlayerPrefs::SetInt("MainPairGuideStepe", value); }
int LocalData::PowerNum() const { return PlayerPrefs::GetInt("PowerNum", 5); }
void LocalData::SetPowerNum(int value) { PlayerPrefs::SetInt("PowerNum", value); }
std::string LocalData::PowerTimerCut() const { return PlayerPrefs::GetString("PowerTimerCut", "0"); }
void LocalData::SetPowerTimerCut(std::string_view value) { PlayerPrefs::SetString("PowerTimerCut", value); }
int LocalData::LevelResidueTime() const { return PlayerPrefs::GetInt("LevelResidueTime", 0); }
void LocalData::SetLevelResidueTime(int value) { PlayerPrefs::SetInt("LevelResidueTime", value); }
int LocalData::TipProp() const { return PlayerPrefs::GetInt("TipProp", 3); }
void LocalData::SetTipProp(int value) { PlayerPrefs::SetInt("TipProp", value); }
int LocalData::ArrowState() const { return PlayerPrefs::GetInt("ArrowState", 0); }
void LocalData::SetArrowState(int value) { PlayerPrefs::SetInt("ArrowState", value); }
std::string LocalData::BabyList() const { return PlayerPrefs::GetString(kBabyListKey, ""); }
void LocalData::SetBabyList(std::string_view value) { PlayerPrefs::SetString(kBabyListKey, value); }
int LocalData::ActiveBgm() const { return PlayerPrefs::GetInt("ActiveBgm", 1); }
void LocalData::SetActiveBgm(int value) { PlayerPrefs::SetInt("ActiveBgm", value); }
// HasKey is asked first because an absent key has to follow ActiveBgm rather than a fixed default:
// with ActiveBgm saved as -1 and no ActiveSound, this returns -1.
int LocalData::ActiveSound() const {
    return PlayerPrefs::HasKey("ActiveSound") ? PlayerPrefs::GetInt("ActiveSound", 1) : ActiveBgm();
}

void LocalData::CreateBabyListIfEmpty() {
    if (!BabyList().empty()) return;
    AssetbundleResource record;
    // With this one entry the stored text is {"stageBabyFiles":[{"babyId":[]}]}, which is no
    // longer empty, so the next call returns early.
    record.stageBabyFiles.emplace_back();  // the first stage, nothing collected yet
    const std::string json = record.ToJson();
    engine::Debug::Log("json字符串：" + json);
    SetBabyList(json);
}

// Although const, this can write to the store, through KeepBadCopy. Until "BabyList" is replaced,
// each further call parses the broken text and logs again, but finds its copy already in place.
AssetbundleResource LocalData::ReadBabyList() const {
    const std::string text = BabyList();
    if (text.empty()) return {};
    std::string problem;
    if (std::optional<AssetbundleResource> record = AssetbundleResource::FromJson(text, &problem)) return *record;

    const std::string copyKey = KeepBadCopy(text);
    engine::Debug::Log("BabyList: the saved baby collection cannot be read (" + problem +
                       "); its text is kept under \"" + copyKey + "\" and the collection starts empty");
    return {};
}

// Replaces the whole stored collection, so a caller adding one baby has to start from the record
// ReadBabyList gave.
void LocalData::WriteBabyList(const AssetbundleResource& record) { SetBabyList(record.ToJson()); }
