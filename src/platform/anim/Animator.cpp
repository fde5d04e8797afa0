/*
 * Plays keyframed states on an object and on others found by path from it. ParseStates turns JSON
 * into states, Bind makes one binding for each distinct path and channel across all of them, and
 * Apply writes the current state's values at mTime through those bindings. Position and rotation
 * are added as differences and scale is multiplied over a base, so other code can change the same
 * transforms meanwhile. mTrackOfBinding is indexed by state, then by binding, so Bind must follow
 * a change of mStates before Apply runs with a state chosen.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

namespace {

const char* ChannelName(AnimChannel c) {
    switch (c) {
        case AnimChannel::Sprite:
            return "sprite";
        case AnimChannel::Position:
            return "position";
        case AnimChannel::Rotation:
            return "rotation";
        case AnimChannel::Scale:
            return "scale";
    }
    return "?";
}

// Position and scale between the two keys around `t`; before the first key
// the first holds, after the last the last.
Vec3 SampleVec(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    // Finds the first key later than t, which needs keys sorted by time. When two keys past the
    // front share a time, the strict comparison lets the later one win at that instant, which
    // makes a clean jump.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& b = keys[i];
        if (t < b.time) {
            const AnimKey& a = keys[i - 1];
            const float span = b.time - a.time;
            // Keys of 10 at 1 s and 20 at 3 s, sampled at 1.5 s, give f = 0.25 and the value 12.5.
            const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
            return a.value + (b.value - a.value) * f;
        }
    }
    return keys.back().value;
}

// The picture of the last key at or before `t` (the first key's before it).
const std::string& SampleSprite(const std::vector<AnimKey>& keys, float t) {
    // Needs at least one key, which ReadTrackKeys ensures for parsed tracks. Pictures step instead
    // of blending: with keys at 0, 0.5 and 1 s, t = 0.7 picks index 1.
    std::size_t pick = 0;
    for (std::size_t i = 1; i < keys.size() && keys[i].time <= t; ++i) pick = i;
    return keys[pick].sprite;
}

// A number an animation can use: finite and at most a billion either way
// (1e999 or 1e300 would turn into infinities).
bool IsPlainNumber(const nlohmann::json& j) { return CheckedFloat(j).has_value(); }

// Fills the key's sprite or value as the channel needs. An empty return means success; otherwise
// it is the fault alone, and the callers put the key, track and state in front.
std::string ReadKeyValue(AnimChannel channel, const nlohmann::json& v, AnimKey& key) {
    auto num = [](const nlohmann::json& j) { return j.get<float>(); };
    switch (channel) {
        case AnimChannel::Sprite:
            if (!v.is_string()) return "a sprite key needs an asset path";
            key.sprite = v.get<std::string>();
            return {};
        case AnimChannel::Rotation:
            if (!IsPlainNumber(v)) return "a rotation key needs a number of degrees";
            // The angle travels in x so that SampleVec can blend it like any other value; Apply
            // reads x back.
            key.value = {num(v), 0, 0};
            return {};
        case AnimChannel::Position:
        case AnimChannel::Scale: {
            // Stands in for a missing z: 0 adds nothing to a position, 1 leaves the z scale as it
            // was.
            const float fill = channel == AnimChannel::Scale ? 1.0f : 0.0f;
            // A bare number scales x and y alike, so 2 becomes (2, 2, 1).
            if (channel == AnimChannel::Scale && IsPlainNumber(v)) {
                key.value = {num(v), num(v), 1.0f};
                return {};
            }
            if (!v.is_array() || v.size() < 2 || v.size() > 3)
                return std::string("a ") + ChannelName(channel) + " key needs [x, y] or [x, y, z]";
            for (const auto& c : v)
                if (!IsPlainNumber(c)) return std::string("a ") + ChannelName(channel) + " key holds numbers only";
            key.value = {num(v[0]), num(v[1]), v.size() == 3 ? num(v[2]) : fill};
            return {};
        }
    }
    return "unknown channel";
}

std::string ReadTrackKeys(AnimChannel channel, const nlohmann::json& j, AnimTrack& track) {
    if (!j.is_array() || j.empty())
        return std::string("\"") + ChannelName(channel) + "\" needs a list of [time, value] keys";
    track.channel = channel;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const nlohmann::json& k = j[i];
        const std::string where = std::string(ChannelName(channel)) + " key " + std::to_string(i) + ": ";
        if (!k.is_array() || k.size() != 2 || !IsPlainNumber(k[0])) return where + "expected [time, value]";
        AnimKey key;
        key.time = k[0].get<float>();
        if (key.time < 0.0f) return where + "a negative time";
        std::string err = ReadKeyValue(channel, k[1], key);
        if (!err.empty()) return where + err;
        track.keys.push_back(std::move(key));
    }
    // Keys may be listed in any order. SampleVec, SampleSprite and the default length all rely on
    // sorted times, and the stable sort keeps keys of equal time in their listed order, which
    // decides the side a jump lands on.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
    return {};
}

}  // namespace

// ---- states ------------------------------------------------------------------------

std::string Animator::ParseStates(const nlohmann::json& j, std::vector<AnimState>& out) {
    // On an error, out may still hold the states read before the fault, so a caller should use it
    // only when the returned text is empty.
    out.clear();
    if (!j.is_array()) return "expected a list of states";
    static const std::pair<const char*, AnimChannel> kChannels[] = {{"sprite", AnimChannel::Sprite},
                                                                    {"position", AnimChannel::Position},
                                                                    {"rotation", AnimChannel::Rotation},
                                                                    {"scale", AnimChannel::Scale}};
    for (std::size_t si = 0; si < j.size(); ++si) {
        const nlohmann::json& s = j[si];
        std::string where = "state " + std::to_string(si);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
            return where + ": needs a \"name\"";
        AnimState state;
        state.name = s["name"].get<std::string>();
        where = "state \"" + state.name + "\"";
        // FindState returns the first match, so a second state of the same name could not be
        // reached.
        for (const AnimState& other : out)
            if (other.name == state.name) return where + ": named twice";
        bool hasLength = false;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& key = it.key();
            if (key == "name") continue;
            if (key == "length") {
                if (!IsPlainNumber(*it) || it->get<float>() < 0.0f)
                    return where + ": \"length\" must be seconds, 0 or more";
                state.length = it->get<float>();
                hasLength = true;
            } else if (key == "loop") {
                if (!it->is_boolean()) return where + ": \"loop\" must be true or false";
                state.loop = it->get<bool>();
            } else if (key == "tracks") {
                if (!it->is_array()) return where + ": \"tracks\" must be a list";
                for (std::size_t ti = 0; ti < it->size(); ++ti) {
                    const nlohmann::json& t = (*it)[ti];
                    const std::string tw = where + ", track " + std::to_string(ti);
                    if (!t.is_object()) return tw + ": expected an object";
                    std::string path;
                    if (t.contains("path")) {
                        if (!t["path"].is_string()) return tw + ": \"path\" must be a text";
                        path = t["path"].get<std::string>();
                        // A missing path, an empty one and "." all mean the animator's own object.
                        // Storing them alike lets the check for doubles below, and Bind, see them
                        // as one target.
                        if (path == ".") path.clear();
                    }
                    int channels = 0;
                    for (auto m = t.begin(); m != t.end(); ++m) {
                        if (m.key() == "path") continue;
                        const auto* ch = std::find_if(std::begin(kChannels), std::end(kChannels),
                                                      [&](const auto& c) { return m.key() == c.first; });
                        if (ch == std::end(kChannels))
                            return tw + ": unknown member \"" + m.key() +
                                   "\" (a track has \"path\" and any of sprite, position, rotation, scale)";
                        // Each channel becomes its own AnimTrack: one JSON track with "position"
                        // and "scale" yields two, both with the same path.
                        AnimTrack track;
                        track.path = path;
                        std::string err = ReadTrackKeys(ch->second, *m, track);
                        if (!err.empty()) return tw + ": " + err;
                        // Bind keeps one track index per state and binding, so a second track for
                        // the same path and channel would replace the first.
                        for (const AnimTrack& other : state.tracks)
                            if (other.path == track.path && other.channel == track.channel)
                                return tw + ": the " + ChannelName(track.channel) + " of \"" + path +
                                       "\" is animated twice";
                        state.tracks.push_back(std::move(track));
                        ++channels;
                    }
                    if (channels == 0) return tw + ": animates nothing";
                }
            } else {
                return where + ": unknown member \"" + key + "\"";
            }
        }
        // Runs after the member loop because "length" may come before or after "tracks". Sorted
        // keys make back() the latest time, so tracks ending at 0.4 and 0.9 s raise the length to
        // at least 0.9. A given length stands even if keys run past it.
        if (!hasLength)
            for (const AnimTrack& t : state.tracks) state.length = std::max(state.length, t.keys.back().time);
        out.push_back(std::move(state));
    }
    return {};
}

int Animator::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < mStates.size(); ++i)
        if (mStates[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& Animator::currentState() const {
    // Gives the returned reference something lasting to point at while no state is current.
    static const std::string kNone;
    return mState >= 0 ? mStates[static_cast<std::size_t>(mState)].name : kNone;
}

bool Animator::isFinished() const {
    if (mState < 0) return false;
    const AnimState& s = mStates[static_cast<std::size_t>(mState)];
    // Works because Update clamps a state that doesn't loop to exactly its length. A state of
    // length 0 that doesn't loop counts as finished at once.
    return !s.loop && mTime >= s.length;
}

void Animator::ReportOnce(const std::string& text) {
    // insert reports whether the text was new. Bind runs again on each SetStates of an awake
    // animator and would otherwise repeat its complaints.
    if (mReported.insert(text).second) Debug::Log(text);
}

void Animator::SetStates(std::vector<AnimState> states) {
    std::string keep = currentState();
    if (mAwake) {
        // Put every property back before the tracks change under it.
        mState = -1;
        // With no state chosen, Apply undoes the offsets, multipliers and pictures. This must come
        // before Bind, which clears the bindings and with them the record of what was applied.
        Apply();
    }
    mStates = std::move(states);
    // A state of the same name stays current across the change, but starts again from time 0.
    mState = FindState(keep);
    mTime = 0.0f;
    if (mAwake) {
        Bind();
        if (mState < 0 && !mStates.empty()) mState = defaultState.empty() ? 0 : FindState(defaultState);
        if (isActiveAndEnabled()) Apply();
    }
}

// ---- binding ----------------------------------------------------------------------

void Animator::Bind() {
    mBindings.clear();
    mTrackOfBinding.assign(mStates.size(), {});
    for (std::size_t s = 0; s < mStates.size(); ++s) {
        for (std::size_t t = 0; t < mStates[s].tracks.size(); ++t) {
            const AnimTrack& track = mStates[s].tracks[t];
            // States share a binding for the same path and channel, so after a switch Apply knows
            // what the previous state added and moves on from there.
            auto it = std::find_if(mBindings.begin(), mBindings.end(), [&](const Binding& b) {
                return b.path == track.path && b.channel == track.channel;
            });
            std::size_t index = static_cast<std::size_t>(it - mBindings.begin());
            if (it == mBindings.end()) {
                Binding b;
                b.path = track.path;
                b.channel = track.channel;
                // Paths are resolved here, not on each frame, so an object that appears at the
                // path later is not picked up until the next Bind.
                GameObject* target = track.path.empty() ? &gameObject() : detail::ResolvePath(gameObject(), track.path);
                if (!target) {
                    ReportOnce("Animator on " + gameObject().path() + ": no object at \"" + track.path + "\"");
                } else if (track.channel == AnimChannel::Sprite) {
                    auto* sr = target->GetComponent<SpriteRenderer>();
                    if (!sr)
                        ReportOnce("Animator on " + gameObject().path() + ": \"" + target->path() +
                                   "\" has no SpriteRenderer to swap pictures on");
                    b.renderer = sr;
                    if (sr) b.originalSprite = sr->sprite;
                }
                // A binding without a target is stored too: it keeps its index, spares later
                // states the same lookup, and Apply skips it.
                b.target = target;
                mBindings.push_back(std::move(b));
            }
            auto& row = mTrackOfBinding[s];
            // New cells hold -1, meaning that this state has no track for that binding.
            if (row.size() < mBindings.size()) row.resize(mBindings.size(), -1);
            row[index] = static_cast<int>(t);
        }
    }
    // Rows of earlier states are shorter when later states added bindings, yet Apply reads a cell
    // for every binding. If state 0 has two tracks and state 1 adds a third binding, row 0 grows
    // from {0, 1} to {0, 1, -1}.
    for (auto& row : mTrackOfBinding) row.resize(mBindings.size(), -1);
}

void Animator::Awake() {
    mAwake = true;
    Bind();
    // A state picked by Play before Awake is kept; the default applies only when none was chosen.
    if (mState < 0 && !mStates.empty()) {
        if (defaultState.empty()) {
            mState = 0;
        } else {
            mState = FindState(defaultState);
            if (mState < 0)
                ReportOnce("Animator on " + gameObject().path() + ": no state \"" + defaultState + "\" to start with");
        }
        mTime = 0.0f;
    }
    Apply();
}

// ---- playing -----------------------------------------------------------------------

void Animator::Play(std::string_view stateName) {
    const int s = FindState(stateName);
    // An unknown name leaves the current state running where it was.
    if (s < 0) {
        ReportOnce("Animator on " + gameObject().path() + ": no state \"" + std::string(stateName) + "\"");
        return;
    }
    mState = s;
    mTime = 0.0f;
    // Before Awake there are no rows in mTrackOfBinding to index, so the choice is only recorded
    // and Awake applies it. Playing the current state again restarts it.
    if (mAwake && isActiveAndEnabled()) Apply();
}

void Animator::Update() {
    if (mState < 0) return;
    const AnimState& s = mStates[static_cast<std::size_t>(mState)];
    mTime += Time::deltaTime();
    // A loop of length 0 takes the clamping branch, since fmod by zero gives no number.
    if (s.loop && s.length > 0.0f) {
        // The remainder carries over, so a long frame doesn't shift the rhythm: 2.3 s in a 1 s
        // loop continues at about 0.3.
        if (mTime >= s.length) mTime = std::fmod(mTime, s.length);
    } else {
        mTime = std::min(mTime, s.length);
    }
    Apply();
}

void Animator::Apply() {
    // A null row leaves every binding without a track, which returns each one to its rest value:
    // offset 0, angle 0, multiplier 1, original picture.
    const std::vector<int>* row = mState >= 0 ? &mTrackOfBinding[static_cast<std::size_t>(mState)] : nullptr;
    for (std::size_t b = 0; b < mBindings.size(); ++b) {
        Binding& bind = mBindings[b];
        GameObject* target = bind.target.Get();
        if (!target) continue;
        const int ti = row ? (*row)[b] : -1;
        const AnimTrack* track =
            ti >= 0 ? &mStates[static_cast<std::size_t>(mState)].tracks[static_cast<std::size_t>(ti)] : nullptr;
        Transform& tr = target->transform();
        switch (bind.channel) {
            case AnimChannel::Position: {
                const Vec3 offset = track ? SampleVec(track->keys, mTime) : Vec3{};
                if (offset == bind.appliedOffset) break;
                // Only the change since the last write is added. Going from an offset of 10 to 15
                // moves the object by 5, so a move made by other code in between survives.
                tr.SetLocalPosition(tr.localPosition() + (offset - bind.appliedOffset));
                bind.appliedOffset = offset;
                break;
            }
            case AnimChannel::Rotation: {
                const float angle = track ? SampleVec(track->keys, mTime).x : 0.0f;
                if (angle == bind.appliedAngle) break;
                Vec3 e = tr.localEulerAngles();
                // Turns about z alone, by the difference from the last angle; x and y keep their
                // values.
                e.z += angle - bind.appliedAngle;
                tr.SetLocalEulerAngles(e);
                bind.appliedAngle = angle;
                break;
            }
            case AnimChannel::Scale: {
                const Vec3 mult = track ? SampleVec(track->keys, mTime) : Vec3::One();
                const Vec3 now = tr.localScale();
                // Someone else set the scale since our last write: that is the new base.
                if (!bind.scaleWritten || !(now == bind.writtenScale)) bind.baseScale = now;
                // Multiplies the base, not the current scale, or the factor would pile up each
                // frame. With base 2, a multiplier of 1.5 writes 3, and a later multiplier of 1
                // returns to 2. If other code sets 4 meanwhile, 4 becomes the base.
                const Vec3 want{bind.baseScale.x * mult.x, bind.baseScale.y * mult.y, bind.baseScale.z * mult.z};
                if (!(want == now)) tr.SetLocalScale(want);
                bind.writtenScale = want;
                bind.scaleWritten = true;
                break;
            }
            case AnimChannel::Sprite: {
                SpriteRenderer* sr = bind.renderer.Get();
                if (!sr) break;
                if (track) {
                    const std::string& want = SampleSprite(track->keys, mTime);
                    // While a track drives the picture, a change by other code is replaced at the
                    // next Apply.
                    if (sr->sprite != want) sr->sprite = want;
                    bind.spriteChanged = true;
                } else if (bind.spriteChanged) {
                    if (sr->sprite != bind.originalSprite) sr->sprite = bind.originalSprite;
                    bind.spriteChanged = false;
                }
                break;
            }
        }
    }
}

// ---- registration -------------------------------------------------------------------

void RegisterAnimator(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator")
        .Custom("states",
                [](Animator& a, const nlohmann::json& j, FieldContext&) {
                    std::vector<AnimState> states;
                    std::string err = Animator::ParseStates(j, states);
                    // The whole list is parsed first, so a faulty one leaves the animator's
                    // present states untouched and only its error is returned.
                    if (err.empty()) a.SetStates(std::move(states));
                    return err;
                })
        .Field("defaultState", &Animator::defaultState);
}

}  // namespace engine
