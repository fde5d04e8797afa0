#pragma once
// What play control needs of the level's HUD, which implements it (the game
// window): opening it for a level, and stopping the hearts still flying
// when a level is left. Play control never names the HUD's class; the game's
// start-up installs the opener.

class PlayHud {
public:
    /// Opens (or shows again) the HUD and returns it; null when it cannot be made.
    using Opener = PlayHud* (*)();

    virtual ~PlayHud() = default;
    /// Drops the hearts in flight without their arrival (the level they belong to is gone).
    virtual void StopFlights() = 0;
    /// Where the heart bar's middle is on screen, in pixels from the top-left
    /// (the baby flies into it); false when the HUD has no heart bar.
    virtual bool HeartBarOnScreen(float& x, float& y) const = 0;

    /// Installed once at start-up (the same for every engine of the process).
    static void SetOpener(Opener opener) { sOpener = opener; }
    /// Opens the HUD through the installed opener; null when none is installed.
    static PlayHud* Open() { return sOpener ? sOpener() : nullptr; }

private:
    static inline Opener sOpener = nullptr;
};
