#pragma once
// Stars for a passed level: how close the player came to the level's par,
// the fewest arrows that pass it.

/// The most stars a level gives.
constexpr int kMaxStars = 3;

/// Stars for a pass with `arrowsUsed` arrows on a level whose par is `par`:
/// 3 at or under par, 2 up to par + 2, 1 beyond. A level without a par
/// (0 or less: unknown) gives 3, as does a pass without an arrow.
constexpr int StarsFor(int arrowsUsed, int par) {
    if (par <= 0 || arrowsUsed <= par) return 3;
    if (arrowsUsed <= par + 2) return 2;
    return 1;
}
