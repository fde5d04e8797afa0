#pragma once
// A level's recorded solution: the drags that pass it, as stored in the level
// template's "solution" member:
//     [{"drag": [x1, y1, x2, y2], "frames": 20, "wait": 120}, ...]
// Coordinates are pixels of the 1080 x 1920 reference screen (origin at the
// top-left); "frames" (default 20) is how long the drag takes, "wait"
// (default 0) the frames to let pass after it.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace app {

struct SolutionStep {
    bool drag = false;  ///< false: a wait only
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int frames = 20;
    int wait = 0;
};

/// Bounds of a step: a drag lasts at most ten seconds, a wait a minute, and
/// its points lie within ten reference screens of the screen.
constexpr int kMaxDragFrames = 600;
constexpr int kMaxWaitFrames = 3600;
constexpr float kMaxSolutionCoordinate = 10800.0f;

/// Reads a solution; false with `error` naming the step and the member when
/// it has the wrong shape or a number out of its bounds.
bool ParseSolution(const nlohmann::json& solution, std::vector<SolutionStep>& steps, std::string& error);

}  // namespace app
