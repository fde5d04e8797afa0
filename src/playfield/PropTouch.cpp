/*
 * Holds one unowned listener pointer for the whole program and drops reports while it is null.
 */
#include "playfield/PropTouch.h"

namespace {
PropTouchListener* gListener = nullptr;
}

void PropTouch::SetListener(PropTouchListener* listener) { gListener = listener; }

void PropTouch::Report(std::string_view kind, engine::GameObject& prop, std::string_view by) {
    if (gListener) gListener->OnPropTouched(kind, prop, by);
}
