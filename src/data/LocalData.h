#pragma once
// The player's saved data: a typed front of the settings store. Every getter
// reads the store and every setter writes it at once; nothing is cached here,
// so a value written through the store directly is seen on the next read. An
// absent key reads as its default (a first run starts at level 1).
//
// The baby collection is kept as JSON text under "BabyList":
//     {"stageBabyFiles":[{"babyId":["13","12"]},{"babyId":[]}]}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The babies collected in one stage: character IDs in the order they were
/// first made, none twice.
struct StageBaby {
    std::vector<std::string> babyId;

    bool operator==(const StageBaby&) const = default;
};

/// The whole collection: entry k (from 0) holds the babies of stage k + 1.
struct AssetbundleResource {
    std::vector<StageBaby> stageBabyFiles;

    bool operator==(const AssetbundleResource&) const = default;

    /// Compact JSON text: no spaces or line breaks, members in field order.
    std::string ToJson() const;
    /// Reads any valid JSON of the collection's shape (whitespace and extra
    /// members are fine). Anything else gives no record, and `problem` (when
    /// given) tells what is wrong.
    static std::optional<AssetbundleResource> FromJson(std::string_view text, std::string* problem = nullptr);
};

class LocalData {
public:
    /// The current engine's accessor, made on first use and destroyed with the engine.
    static LocalData& Instance();

    /// The last level number the game counts to. Levels repeat in a cycle, so
    /// the number only names a stage (one per ten levels); with this bound
    /// the collection never holds more than 10,000 stage entries. At a level
    /// every 20 s that is over 500 hours of play.
    static constexpr int kMaxLevel = 99'999;
    /// The most coins the game saves (far past anything play can earn; no overflow).
    static constexpr int kMaxMoney = 999'999'999;

    // Progress and counters (int keys). Defaults in brackets.
    /// [1] the saved level number, at most kMaxLevel: a saved value above it
    /// (only a damaged or hand-edited save has one) reads as kMaxLevel, with
    /// one log line, and the file's text is kept aside.
    int Level() const;
    void SetLevel(int value);  ///< values above kMaxLevel are stored as kMaxLevel
    int Money() const;         ///< [0]
    void SetMoney(int value);
    int Gem() const;  ///< [0]
    void SetGem(int value);
    int Virabe() const;  ///< [0] 0: the result windows play haptic feedback
    void SetVirabe(int value);
    int VirabeLevel() const;  ///< [1]
    void SetVirabeLevel(int value);
    int MainPairGuideStepe() const;  ///< [1]
    void SetMainPairGuideStepe(int value);
    int PowerNum() const;  ///< [5]
    void SetPowerNum(int value);
    std::string PowerTimerCut() const;  ///< ["0"]
    void SetPowerTimerCut(std::string_view value);
    int LevelResidueTime() const;  ///< [0] seconds
    void SetLevelResidueTime(int value);
    int TipProp() const;  ///< [3]
    void SetTipProp(int value);
    int ArrowState() const;  ///< [0] aiming direction switch, 0 or 1
    void SetArrowState(int value);
    std::string BabyList() const;  ///< [""] the collection's JSON text; empty until the main menu creates it
    void SetBabyList(std::string_view value);
    int ActiveBgm() const;  ///< [1] sound switch: 1 on, -1 off
    void SetActiveBgm(int value);
    /// [ActiveBgm] the sound effects' switch: 1 on, -1 off; until it is saved
    /// the effects follow the music switch (the one switch of old saves).
    int ActiveSound() const;

    /// The most stars ever earned on level number `level` (1..3), 0 when it
    /// has not been passed. Kept under "Stars" + the number ("Stars12"); a
    /// saved value out of range (a damaged save) reads as the nearest of 0..3.
    int BestStars(int level) const;
    /// Saves `stars` for `level` when it beats the best so far; the best
    /// never goes down. Returns the best after the call.
    int RecordStars(int level, int stars);
    /// The saved key of `level`'s best stars.
    static std::string StarsKey(int level);

    /// Whether the one-time hint of a prop kind ("mirror", "rope", ...) has
    /// been shown. Kept as a comma-separated list under "PropHintsSeen".
    bool PropHintSeen(std::string_view kind) const;
    /// Adds `kind` to the hints shown (once; a kind with a comma is refused).
    void MarkPropHintSeen(std::string_view kind);
    std::string PropHintsSeen() const;  ///< [""] the saved list as stored

    /// [0] the highest level number whose free hint has been taken: a
    /// level's first hint is free while its number is above this.
    int FreeHintLevel() const;
    void SetFreeHintLevel(int value);

    /// The main menu's step: when the stored collection text is empty, stores
    /// a collection of one empty stage entry and logs "json字符串：" + its text.
    /// Any other stored text, readable or not, is left as it is.
    void CreateBabyListIfEmpty();

    /// The stored collection, parsed anew. An empty text gives an empty record.
    /// A text that is not a collection gives an empty record too, after its
    /// text is copied to "BabyList.bad" (or "BabyList.bad.1", ... when that
    /// key already holds another text) and one log line says so; the stored
    /// "BabyList" itself is not touched.
    AssetbundleResource ReadBabyList() const;
    /// Stores the collection as compact JSON text under "BabyList".
    void WriteBabyList(const AssetbundleResource& record);

    LocalData(const LocalData&) = delete;
    LocalData& operator=(const LocalData&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    LocalData() = default;
};
