#pragma once
// The names that tie the code to the authored assets: animation states, sound
// clips, UI packages, windows and items, resource paths, and the scenes and
// scene objects the game finds by name. Read them as class-wide values, for
// example LoadResUrl::Prefab. Spellings follow the assets ("togher",
// "EndPackag"); do not correct them here without renaming the assets.

/// Animation states an animal plays.
class AnimalAnimName {
public:
    static constexpr const char* idle = "Black_w";          ///< the white eye
    static constexpr const char* shoot = "Black_wshot";     ///< hit by an arrow, showing hearts
    static constexpr const char* togher = "Black-wtogher";  ///< matched, walking to its partner
};

/// Sound clips, loaded by the audio service from "Audios/".
class Audio {
public:
    static constexpr const char* Button = "Button";
    static constexpr const char* Success = "success";
    static constexpr const char* Women = "woman";
    static constexpr const char* Man = "Man";
    static constexpr const char* Heart = "aixin";
    static constexpr const char* Lagong = "lagong";  ///< drawing the bow
    static constexpr const char* Shoot = "shejian";
    static constexpr const char* ShootBox = "shez2";
    static constexpr const char* ShootFloor = "shez1";
    static constexpr const char* ShootOther = "shez3";  ///< stone or reflector
    static constexpr const char* Cow = "cow";
    static constexpr const char* Sheep = "sheep";
    static constexpr const char* Pig = "pig";
    static constexpr const char* Horse = "horse";
    static constexpr const char* Walk = "run";
    static constexpr const char* Kiss = "kiss";
    static constexpr const char* Baby = "baby";
    static constexpr const char* Pop = "pop";            ///< the baby popping into view
    static constexpr const char* HeartBar = "heartbar";  ///< a heart reaching its slot in the bar
    static constexpr const char* RopeCut = "ropecut";
    static constexpr const char* Switch = "switch";  ///< a trigger releasing its bodies
    static constexpr const char* Seesaw = "seesaw";
    static constexpr const char* CrateLand = "crateland";  ///< a box landing hard
    static constexpr const char* StoneDrop = "stonedrop";  ///< a stone landing hard
    static constexpr const char* BgmMenu = "bgm_menu";     ///< music of the main menu
    static constexpr const char* BgmPlay = "bgm_play";     ///< music of the levels
};

/// UI packages the windows are built from (under "Fgui/").
class FGUIPkgName {
public:
    static constexpr const char* MainPkg = "MainPackage";
    static constexpr const char* GamePkg = "GamePackage";
    static constexpr const char* EndPkg = "EndPackag";
    static constexpr const char* GuidePkg = "GuidePackage";
    static constexpr const char* LoadingPkg = "LoadingPackage";
    static constexpr const char* SetPkg = "SetPackage";
    static constexpr const char* TipsPkg = "TipsPackage";
    static constexpr const char* TouchPkg = "TouchPackage";
    static constexpr const char* CollectPkg = "CollectPackage";
};

/// Windows inside their packages; also the windows' identities in the window manager.
class FGUIWndName {
public:
    static constexpr const char* MainUI = "MainUI";  ///< in MainPkg
    static constexpr const char* GameUI = "GameUI";  ///< in GamePkg
    static constexpr const char* WinUI = "WinUI";    ///< in EndPkg
    static constexpr const char* GuideUI = "GuideUI";
    static constexpr const char* LoadUI = "LoadUI";
    static constexpr const char* SetUI = "SetUI";          ///< in SetPkg
    static constexpr const char* TipsUI = "TipsUI";        ///< in TipsPkg
    static constexpr const char* TouchUI = "TouchUI";      ///< in TouchPkg
    static constexpr const char* CollectUI = "CollectUI";  ///< the baby album, in CollectPkg
    static constexpr const char* PrivacyUI = "PrivacyUI";  ///< the privacy text, in SetPkg
    static constexpr const char* FinishUI = "FinishUI";    ///< the card after the 25th level, in EndPkg
    static constexpr const char* MapUI = "MapUI";          ///< the level map, in MainPkg
};

/// UI items created inside a package.
class FGUIPrefab {
public:
    static constexpr const char* heart = "heartItem";  ///< the HUD's flying heart, in GamePkg
};

/// Resource paths of templates, and prefixes of template paths.
class LoadResUrl {
public:
    static constexpr const char* Level = "Level/";              ///< + a level row's Level ("001")
    static constexpr const char* Prefab = "Prefab/";            ///< + a background's PrefabBG or a baby's PreabName
    static constexpr const char* ShowCupid = "Prefab/Qiubite";  ///< the cupid behind the main menu
    static constexpr const char* Point = "Prefab/point";        ///< one trajectory dot
    static constexpr const char* Arrow = "Prefab/jian";
    static constexpr const char* Rope = "Prefab/rope";  ///< one rope segment
};

/// Scenes, scene objects and the one template that the game finds by these literal names.
class SceneNames {
public:
    static constexpr const char* GameScene = "GameScene";      ///< scene: where the loading scene goes
    static constexpr const char* GameLevel = "GameLevel";      ///< object: parent of a level's content
    static constexpr const char* Points = "Points";            ///< object: parent of the shown trajectory dots
    static constexpr const char* BabyShowPos = "BabyShowPos";  ///< object: where a new baby moves to
    /// Template: the background the level-root component instantiates. Note the
    /// folder is "Preab/", not LoadResUrl::Prefab.
    static constexpr const char* LevelRootBg = "Preab/bg3";
};
