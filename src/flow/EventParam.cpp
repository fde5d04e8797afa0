/*
 * Payload items fill a fixed inline array first and then a vector, with one count spanning both.
 * The typed getters share one read that checks the index, then the type, and gives null after
 * logging a mismatch; each getter turns that null into its own zero value.
 */
#include "flow/EventParam.h"

#include <string_view>

#include "platform/core/Debug.h"

namespace {

const char* TypeName(const EventValue& v) {
    // The case numbers follow the order of the alternatives in EventValue, so a change to that
    // variant needs a matching change here.
    switch (v.index()) {
        case 0:
            return "an int";
        case 1:
            return "a float";
        case 2:
            return "a text";
        default:
            return "a Vec3";
    }
}

}  // namespace

EventParam::EventParam(std::initializer_list<EventValue> items) {
    for (const EventValue& item : items) Add(item);
}

void EventParam::Add(EventValue item) {
    if (mCount < kInlineItems)
        mInline[mCount] = std::move(item);
    else
        mOverflow.push_back(std::move(item));
    ++mCount;
}

void EventParam::Clear() {
    // Assigning 0 turns each slot back into an int, which destroys any text it held.
    for (EventValue& v : mInline) v = 0;
    mOverflow.clear();
    mCount = 0;
}

const EventValue* EventParam::At(std::size_t index) const {
    if (index >= mCount) return nullptr;
    // With four inline slots, index 5 reads mOverflow[1]. A later Add may move the overflow items,
    // so the pointer should not be kept.
    return index < kInlineItems ? &mInline[index] : &mOverflow[index - kInlineItems];
}

template <class T>
const T* EventParam::Read(std::size_t index, const char* wanted) const {
    const EventValue* v = At(index);
    if (!v) {
        engine::Debug::Log("EventParam: no item " + std::to_string(index) + " (the payload has " +
                           std::to_string(mCount) + "), " + wanted + " was expected");
        return nullptr;
    }
    if (const T* t = std::get_if<T>(v)) return t;
    engine::Debug::Log("EventParam: item " + std::to_string(index) + " is " + TypeName(*v) + ", not " + wanted);
    return nullptr;
}

int EventParam::GetInt(std::size_t index) const {
    const int* v = Read<int>(index, "an int");
    return v ? *v : 0;
}

float EventParam::GetFloat(std::size_t index) const {
    const float* v = Read<float>(index, "a float");
    return v ? *v : 0.0f;
}

const std::string& EventParam::GetString(std::size_t index) const {
    // Static, so the returned reference outlives the call.
    static const std::string kEmpty;
    const std::string* v = Read<std::string>(index, "a text");
    return v ? *v : kEmpty;
}

engine::Vec3 EventParam::GetVec3(std::size_t index) const {
    const engine::Vec3* v = Read<engine::Vec3>(index, "a Vec3");
    return v ? *v : engine::Vec3{};
}
