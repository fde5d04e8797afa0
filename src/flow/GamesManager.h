#pragma once
// Game-wide switches.

class GamesManager {
public:
    static GamesManager& Instance();
    static void ResetForTests();

    /// Measure and show frames per second (the --fps switch turns it on).
    bool isShowFps = false;

private:
    GamesManager() = default;
};
