#pragma once
// One run of a level on the real game, headless and on the fixed clock: a
// fresh engine boots to the main menu, the menu starts the level, and the
// shots are fired through the real input path (the finger on the touch
// window), exactly as autoplay fires a recorded solution. Nothing is drawn.
// A run may also play the level as a replay (the same shots once, then the
// round arrow, then the shots again) or as the level after a pass (the level
// before it passed by its solution, then "next"). The run stops as soon as
// the level's pairs have met (or, for a solution check, when the success
// window shows), when the fail window shows, or once no arrow flies and no
// pair in love gets any closer.

#include <filesystem>
#include <string>
#include <vector>

namespace levelcheck {

/// A shot as the solution format records it: the finger goes down at
/// (x1, y1), moves to (x2, y2) over `frames` frames and lifts; then `wait`
/// frames pass. Pixels of the 1080 x 1920 reference screen, origin top-left.
struct Drag {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int frames = 20;
    int wait = 30;
};

/// The drag of a push shot at `angleDeg` (0: to the right, counter-clockwise)
/// with a drag length of `power` reference pixels, centred on the screen and
/// rounded to whole pixels.
Drag DragFor(float angleDeg, float power, int frames, int wait);
/// The aim angle (degrees, -180..180) and drag length of a push drag.
float AngleOf(const Drag& d);
float PowerOf(const Drag& d);
/// `d` turned by `dAngle` degrees (counter-clockwise) about where the finger
/// goes down, and `dPower` reference pixels longer; a tenth of a pixel apart.
Drag Nudged(const Drag& d, float dAngle, float dPower);

/// How the level is reached before its shots.
enum class Start {
    Fresh,      ///< from the main menu of a fresh game
    Retry,      ///< the shots once, then the round arrow (or the success window's retry), then the shots again
    AfterPass,  ///< the level before it passed by `previousShots`, then the success window's "next"
};

struct RunSpec {
    int level = 1;  ///< the saved level number the menu starts
    std::vector<Drag> shots;
    Start start = Start::Fresh;
    std::vector<Drag> previousShots;  ///< with Start::AfterPass: a pass of the level before
    int width = 1080, height = 1920;  ///< screen pixels
    /// Play on until the success window shows (the solution check) rather
    /// than stopping when the pairs have met.
    bool untilPassWindow = false;
    /// Frames allowed after the last shot before the run gives up.
    int settleLimit = 900;
    /// When the fail window shows with shots still to fire, tap its "continue"
    /// (back to the level as it stands, as a player may) and fire them.
    bool continueAfterFail = false;
    /// When set, a screenshot every `screenshotEvery` frames from the first
    /// shot on (shot-0001.png, ...), and one at the end (the run draws only these).
    std::filesystem::path screenshotDir;
    int screenshotEvery = 30;
};

struct RunResult {
    bool booted = false;  ///< the level started (false: `error` says why)
    std::string error;
    bool passed = false;
    int shotsUsed = 0;                  ///< shots released when the pairs met (all shots when not passed)
    int frames = 0;                     ///< frames played from the first shot
    int target = 0;                     ///< pairs the level needs
    int pairs = 0;                      ///< pairs met
    float minDis = 0, maxDis = 0;       ///< the level cupid's drag range (reference pixels)
    std::vector<std::string> touched;   ///< "Kind:Name" of every prop used before the pass, sorted
    std::vector<std::string> hit;       ///< names of the animals hit by arrows, in order
    std::vector<std::string> babies;    ///< baby ids the run added to the collection
    int inLove = 0;                     ///< animals in love at the end (waiting, walking or met)
    float gap = 0;                      ///< summed distance between walking partners at the end (world units)
    std::vector<std::string> lost;      ///< animals that fell below the world
    std::vector<std::string> floating;  ///< animals left hanging in the air with nothing under or holding them
    bool stuck = false;      ///< not passed, and a pair in love stopped getting closer with nothing else moving
    bool announced = false;  ///< the fail window showed
    int stars = 0;           ///< stars the game gave for the pass (0: no success window yet)
    int continued = 0;       ///< times the run went on past the fail window (continueAfterFail)
    /// The end of the run in numbers (what was hit and touched, the frame
    /// count, where every animal and arrow came to rest): two runs that end
    /// alike give the same text.
    std::string digest;
    /// True when the run left a dead end the game did not announce: a pair
    /// stuck, or an animal in love lost or floating, and no fail window.
    bool SilentDeadEnd() const;
};

/// Plays one run as a new player. `saveDir` is the settings folder of this
/// run (reused between runs of one process; emptied before each run, then
/// the saved level is set).
RunResult Run(const RunSpec& spec, const std::filesystem::path& saveDir, const std::filesystem::path& assetsDir);

}  // namespace levelcheck
