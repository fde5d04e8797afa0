#pragma once
// A hint bought with coins: the next shot of the level's recorded solution,
// drawn as a golden ghost arc from the bow until the player's next arrow
// flies. The first hint of each level is free; later ones cost kPrice coins.

#include <string>

class LevelHint {
public:
    /// Coins one hint costs (a three-star pass earns as much).
    static constexpr int kPrice = 30;

    enum class Result {
        Shown,     ///< the ghost arc of the next shot is on screen (paid for, or free)
        Already,   ///< that shot's ghost is on screen already: nothing more is paid
        NoCoins,   ///< not enough coins: nothing changes
        NoneLeft,  ///< the recorded solution has no shot left for this attempt
        NotNow,    ///< no level in play (or it is passed)
    };

    /// Whether the next hint in this level costs nothing (its first).
    static bool NextIsFree();
    /// Shows the next shot's ghost, paying for it.
    static Result Use();
    /// Removes the ghost arc (the shot it showed has been fired).
    static void Hide();
    /// The ghost's dots on screen (0 when none).
    static int DotsShown();
    /// Where the ghost arc ends (world units); false when none shows.
    static bool GhostEnd(float& x, float& y);
    /// Which arrow of the attempt the ghost shows (the count of arrows shot
    /// when it was bought); -1 when none shows.
    static int ShownFor();
};
