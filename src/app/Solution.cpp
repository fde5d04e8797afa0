/*
 * Converts the JSON list of a recorded solution into steps, checking shape and bounds on the way.
 * Each member is validated as it is met, and the first problem ends the parse with an error that
 * counts steps from 1. The caller's list is cleared at the start and filled step by step, so after
 * a failure it holds just the steps before the bad one.
 */
#include "app/Solution.h"

#include <nlohmann/json.hpp>

#include "platform/core/SafeFile.h"

namespace app {

bool ParseSolution(const nlohmann::json& solution, std::vector<SolutionStep>& steps, std::string& error) {
    steps.clear();
    if (!solution.is_array()) {
        error = "\"solution\" must be a list of steps";
        return false;
    }
    for (std::size_t i = 0; i < solution.size(); ++i) {
        const nlohmann::json& s = solution[i];
        const std::string where = "solution step " + std::to_string(i + 1) + ": ";
        if (!s.is_object()) {
            error = where + "must be {\"drag\": [x1, y1, x2, y2], \"frames\": N, \"wait\": M}";
            return false;
        }
        SolutionStep step;
        // Walking the members, rather than asking for known ones, lets a misspelled key be
        // reported instead of silently falling back to a default.
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& key = it.key();
            if (key == "drag") {
                const nlohmann::json& d = *it;
                // Pairs array positions with fields, so d[2] lands in x2. The loop below stops at
                // the first value that is refused.
                float* out[] = {&step.x1, &step.y1, &step.x2, &step.y2};
                bool ok = d.is_array() && d.size() == 4;
                for (std::size_t k = 0; ok && k < 4; ++k) {
                    std::optional<float> v =
                        engine::CheckedFloat(d[k], -kMaxSolutionCoordinate, kMaxSolutionCoordinate);
                    ok = v.has_value();
                    if (ok) *out[k] = *v;
                }
                if (!ok) {
                    error = where + "\"drag\" must be four numbers [x1, y1, x2, y2] of at most " +
                            std::to_string(static_cast<int>(kMaxSolutionCoordinate)) + " pixels either way";
                    return false;
                }
            } else if (key == "frames" || key == "wait") {
                const bool frames = key == "frames";
                // A drag needs at least one frame, while a wait of 0 is allowed. The upper bounds
                // also keep the later cast to int lossless.
                const int lo = frames ? 1 : 0, hi = frames ? kMaxDragFrames : kMaxWaitFrames;
                std::optional<long long> n = engine::CheckedInt(*it, lo, hi);
                if (!n) {
                    error = where + "\"" + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(hi);
                    return false;
                }
                (frames ? step.frames : step.wait) = static_cast<int>(*n);
            } else {
                error = where + "unknown member \"" + key + "\"";
                return false;
            }
        }
        // A step with only "frames" has nothing to do and is refused; {"wait": 60} passes and
        // leaves drag false.
        if (!s.contains("drag") && !s.contains("wait")) {
            error = where + "needs a \"drag\" or a \"wait\"";
            return false;
        }
        step.drag = s.contains("drag");
        steps.push_back(step);
    }
    return true;
}

}  // namespace app
