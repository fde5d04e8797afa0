#pragma once
// A component's timeline of keyframed changes.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/tween/GTween.h"

namespace engine {

class GComponent;

/// A timeline of keyframed changes to a component's children, played once
/// with a completion handler, or over and over while `loop` is set.
class Transition {
public:
    enum class Kind { XY, Alpha, Scale, Visible, Rotation };
    struct Item {
        std::string target;  ///< child name; empty: the owner itself
        Kind kind = Kind::Alpha;
        float time = 0;      ///< start, seconds from the beginning
        float duration = 0;  ///< 0: jump at `time`
        Vec2 from, to;       ///< x for one-value kinds
        EaseType ease = EaseType::QuadOut;
    };
    std::string name;
    std::vector<Item> items;
    GComponent* owner = nullptr;
    /// Starts again from the beginning each time it reaches its end, until
    /// stopped; the completion handler never runs. A timeline of no length
    /// plays once.
    bool loop = false;

    /// Plays from the start; ignored while already playing (the running play goes on).
    void Play(std::function<void()> onComplete = {});
    void Stop(bool setToEnd = false);
    bool playing() const { return mPlaying; }
    float totalDuration() const;
    /// Advanced by the owner each frame.
    void Advance(float dt);

private:
    void ApplyAt(float t);
    bool mPlaying = false;
    float mTime = 0;
    std::function<void()> mOnComplete;
};

}  // namespace engine
