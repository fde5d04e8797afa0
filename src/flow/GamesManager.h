#pragma once
// Game-wide switches.

class GamesManager {
public:
    static GamesManager& Instance();

    /// Measure and show frames per second (the --fps switch turns it on).
    bool isShowFps = false;

private:
    friend class GameServices;  // makes and destroys the one instance
    GamesManager() = default;
};
