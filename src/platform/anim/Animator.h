#pragma once
// The animation player: named states of keyframed tracks that move, turn,
// scale and swap the pictures of a node and its children ("Black_w",
// "Black_wshot", "Black-wtogher" on an animal).
//
// A track animates one property of one object, named by its path relative to
// the animator's object ("" for the object itself):
//   sprite    the picture of the object's SpriteRenderer (a step: each key
//             holds until the next),
//   position  an offset added to the local position (world units of the parent),
//   rotation  an offset added to the local z rotation (degrees),
//   scale     a multiplier of the local scale,
// with linear interpolation between keys. A state lasts `length` seconds and
// loops or holds its last pose.
//
// Offsets are deltas on top of wherever the node is: moves and turns made by
// game code or physics in between frames are kept, and nothing drifts. Scale
// multiplies the scale last set by anyone else. When the state changes, the
// properties the new state does not animate return to their own values
// (offsets removed, the original picture back).
//
// The default state plays from the moment the animator wakes. The animator
// advances in Update by the frame time; disabled (or on an inactive object)
// it holds its pose. States come from the template's "states" field (see
// docs/assets.md) or from SetStates.

#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {
class ComponentRegistry;

class SpriteRenderer;

enum class AnimChannel { Sprite = 0, Position = 1, Rotation = 2, Scale = 3 };

/// One key: at `time` seconds into the state. Position and scale use x, y, z;
/// rotation uses x (degrees); sprite uses `sprite`.
struct AnimKey {
    float time = 0.0f;
    Vec3 value;
    std::string sprite;
};

struct AnimTrack {
    /// The animated object, relative to the animator's object ("" itself, "Body", "Body/Eye", "../Tail").
    std::string path;
    AnimChannel channel = AnimChannel::Position;
    /// Sorted by time.
    std::vector<AnimKey> keys;
};

struct AnimState {
    std::string name;
    /// Seconds; the time of the last key when not given.
    float length = 0.0f;
    bool loop = true;
    std::vector<AnimTrack> tracks;
};

class Animator : public Behaviour {
public:
    /// The state played when the animator wakes; empty: the first state.
    std::string defaultState;

    /// Replaces the states. An animator already awake puts the old properties
    /// back, binds the new tracks and plays the state of the same name again
    /// (else the default one).
    void SetStates(std::vector<AnimState> states);
    const std::vector<AnimState>& states() const { return mStates; }

    /// Switches to the state and starts it from its beginning (also when it is
    /// the current one). An unknown name logs one line (once per name) and
    /// changes nothing.
    void Play(std::string_view stateName);
    /// The state playing; empty when none.
    const std::string& currentState() const;
    /// Seconds into the current state (within its length).
    float stateTime() const { return mTime; }
    /// A state that does not loop has reached its end.
    bool isFinished() const;

    void Awake() override;
    void Update() override;

    /// Reads the "states" member of a template into `out`; returns an error text, empty on success.
    static std::string ParseStates(const nlohmann::json& j, std::vector<AnimState>& out);

private:
    // One animated property of one object, shared by every state that animates it.
    struct Binding {
        std::string path;
        AnimChannel channel = AnimChannel::Position;
        Handle<GameObject> target;
        Handle<SpriteRenderer> renderer;
        Vec3 appliedOffset;         // position offset in place now
        float appliedAngle = 0.0f;  // rotation offset in place now
        Vec3 baseScale{1, 1, 1};
        Vec3 writtenScale{1, 1, 1};
        bool scaleWritten = false;
        std::string originalSprite;
        bool spriteChanged = false;
    };
    int FindState(std::string_view name) const;
    void Bind();
    void Apply();
    void ReportOnce(const std::string& text);

    std::vector<AnimState> mStates;
    std::vector<Binding> mBindings;
    std::vector<std::vector<int>> mTrackOfBinding;  // per state: the track index for each binding, or -1
    int mState = -1;
    float mTime = 0.0f;
    bool mAwake = false;
    std::set<std::string, std::less<>> mReported;
};

/// Registers Animator with the component registry ("states", "defaultState").
void RegisterAnimator(ComponentRegistry& registry);

}  // namespace engine
