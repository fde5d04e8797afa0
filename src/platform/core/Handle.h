#pragma once
// Weak handles to objects that may be destroyed while others still refer to
// them (scene objects, components, UI objects).
//
// A Trackable owns a small shared token; a Handle keeps the token alive and
// reads the object through it. When the Trackable is destroyed it clears the
// token, so every handle reads as empty afterwards and never touches freed
// memory.

#include <memory>

namespace engine {

namespace detail {
/// Shared between an object and its handles; `alive` is false once the object is gone.
struct LifeToken {
    bool alive = true;
};
}  // namespace detail

class Trackable {
public:
    Trackable() : mToken(std::make_shared<detail::LifeToken>()) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { mToken->alive = false; }

    /// The token handles share; never null.
    const std::shared_ptr<detail::LifeToken>& LifeToken() const { return mToken; }

private:
    std::shared_ptr<detail::LifeToken> mToken;
};

/// A weak reference to a T (a Trackable); reads as null once the object is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}             // NOLINT: a handle reads like a pointer
    Handle(T* object) { Reset(object); }  // NOLINT

    template <class U>
    Handle(const Handle<U>& other) : mObject(other.mObject), mToken(other.mToken) {}  // NOLINT

    void Reset(T* object = nullptr) {
        mObject = object;
        mToken = object ? object->LifeToken() : nullptr;
    }

    /// The object, or null when there is none or it has been destroyed.
    T* Get() const { return (mToken && mToken->alive) ? mObject : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

    /// True when the handle once pointed at an object that is now gone.
    bool Expired() const { return mToken && !mToken->alive; }

private:
    template <class U>
    friend class Handle;
    T* mObject = nullptr;
    std::shared_ptr<detail::LifeToken> mToken;
};

}  // namespace engine
