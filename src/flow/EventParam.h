#pragma once
// The payload of one event: an ordered array of items, each an int, a float,
// a text or a 3D vector. Handlers read the items by position and type, as the
// key's comment in EventKey.h fixes.
//
// Up to kInlineItems items live inside the object, so building and passing a
// small payload does not touch the heap (a short text stays in std::string's
// own small buffer). Further items go to a heap-allocated overflow list.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

/// One payload item.
using EventValue = std::variant<int, float, std::string, engine::Vec3>;

class EventParam {
public:
    /// Items held without a heap allocation.
    static constexpr std::size_t kInlineItems = 4;

    /// The empty payload (length 0).
    EventParam() = default;
    /// A payload of `items`, in order: `EventParam{12}`, `EventParam{len, dir}`.
    /// A double is refused on purpose: write 1.5f for a float item.
    EventParam(std::initializer_list<EventValue> items);

    std::size_t Count() const { return mCount; }
    bool Empty() const { return mCount == 0; }

    /// Appends one item.
    void Add(EventValue item);
    void Clear();

    /// The item at `index`, or null past the end.
    const EventValue* At(std::size_t index) const;
    /// Whether the item at `index` exists and holds a T (int, float, std::string or engine::Vec3).
    template <class T>
    bool Is(std::size_t index) const {
        const EventValue* v = At(index);
        return v && std::holds_alternative<T>(*v);
    }

    /// Typed reads. An index past the end or an item of another type is a bug
    /// in the emitter or the handler: the read writes one line to the debug
    /// log and gives 0, 0.0f, the empty text or the zero vector.
    int GetInt(std::size_t index) const;
    float GetFloat(std::size_t index) const;
    const std::string& GetString(std::size_t index) const;
    engine::Vec3 GetVec3(std::size_t index) const;

private:
    template <class T>
    const T* Read(std::size_t index, const char* wanted) const;

    std::array<EventValue, kInlineItems> mInline{};
    std::vector<EventValue> mOverflow;  // items from kInlineItems on
    std::size_t mCount = 0;
};
