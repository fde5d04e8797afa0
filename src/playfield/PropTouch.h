#pragma once
// What the actors of a level do to its props: an arrow sticking in a floor or
// a box, dropping off a stone, bouncing off a reflector, cutting a rope,
// passing a trigger pad or a rope knot; a stone landing on a seesaw; a
// walking animal turning at a reflector. The game itself does nothing with
// these reports; a tool that studies levels (the level checker) installs a
// listener for the length of a run to learn which props a run used.

#include <string_view>

namespace engine {
class GameObject;
}

class PropTouchListener {
public:
    virtual ~PropTouchListener() = default;
    /// Runs inside the physics hook that saw the touch; must not change the scene.
    /// `kind`: "Floor", "Box", "Stone", "Reflector", "Rope", "Seesaw", "MTrigger"
    /// or "Jiedian"; `prop`: the prop's object (for a rope, the object holding
    /// the `Rope`); `by`: "Arrow", "Stone" or "Animal".
    virtual void OnPropTouched(std::string_view kind, engine::GameObject& prop, std::string_view by) = 0;
};

namespace PropTouch {
/// Installs the listener (null: none, the default). The caller keeps it alive
/// until it installs null again.
void SetListener(PropTouchListener* listener);
/// Tells the listener, if there is one.
void Report(std::string_view kind, engine::GameObject& prop, std::string_view by);
}  // namespace PropTouch
