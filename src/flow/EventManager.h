#pragma once
// The event bus: the one publish-subscribe channel between components and
// windows that must not know each other. Delivery is synchronous; everything
// runs on the main thread and nothing is locked.
//
//     EventManager::Instace().AddEvent(EventKey::DrawPos, CallBack::Bind<&Cupid::Draw>(this));
//     EventManager::Instace().EmitEvent(EventKey::DrawPos, EventParam{length, direction});
//     EventManager::Instace().RemoveEvent(EventKey::DrawPos, CallBack::Bind<&Cupid::Draw>(this));

#include <cstddef>
#include <map>
#include <string_view>
#include <type_traits>
#include <vector>

#include "flow/EventKey.h"
#include "flow/EventParam.h"

/// A handler: one method `void T::Method(const EventParam&)` of one target
/// object. Two handlers are equal when they name the same method of the same
/// object, however often they were built, so a listener can build a fresh one
/// to remove what it added. A handler does not own its target: the listener
/// removes it before the target goes away.
class CallBack {
public:
    /// The handler calling `Method` on `target`.
    template <auto Method, class T>
    static CallBack Bind(T* target) {
        using Class = typename MethodOf<decltype(Method)>::Class;
        static_assert(std::is_base_of_v<Class, T>, "the target must be an object of the method's class");
        Class* object = target;  // the method's own class, so a derived pointer binds equal to a base one
        return CallBack(static_cast<void*>(object), &Invoke<Method, Class>, NameOf<Method>());
    }

    /// Calls the method on the target.
    void operator()(const EventParam& param) const { mInvoke(mTarget, param); }

    friend bool operator==(const CallBack& a, const CallBack& b) {
        return a.mTarget == b.mTarget && a.mInvoke == b.mInvoke;
    }

    /// The method's qualified name, for log lines ("Cupid::Draw").
    std::string_view Name() const { return mName; }
    const void* Target() const { return mTarget; }

private:
    using Thunk = void (*)(void* target, const EventParam& param);

    template <class M>
    struct MethodOf {
        static_assert(sizeof(M) == 0, "a handler is a non-const method void (T::*)(const EventParam&)");
    };
    template <class C>
    struct MethodOf<void (C::*)(const EventParam&)> {
        using Class = C;
    };
    template <class C>
    struct MethodOf<void (C::*)(const EventParam&) noexcept> {
        using Class = C;
    };

    // One thunk per bound method: its address identifies the method.
    template <auto Method, class C>
    static void Invoke(void* target, const EventParam& param) {
        (static_cast<C*>(target)->*Method)(param);
    }

    // "Cupid::Draw" out of the compiler's signature text of this function,
    // which reads "...[with auto Method = &Cupid::Draw; ...]" (GCC) or
    // "...[Method = &Cupid::Draw]" (Clang). The view points into that text.
    template <auto Method>
    static std::string_view NameOf() {
        return MethodNameIn(__PRETTY_FUNCTION__);
    }
    static std::string_view MethodNameIn(std::string_view signature);

    CallBack(void* target, Thunk invoke, std::string_view name) : mTarget(target), mInvoke(invoke), mName(name) {}

    void* mTarget;
    Thunk mInvoke;
    std::string_view mName;
};

class EventManager {
public:
    /// The current engine's bus, made on the first call and destroyed with the engine.
    static EventManager& Instace();

    /// Appends `callBack` to the key's handlers unless an equal one is there
    /// already (then one log line names the handler).
    void AddEvent(EventKey eventType, const CallBack& callBack);
    /// Removes the handler equal to `callBack`; the others keep their order.
    /// Logs one line when the key never had a handler.
    void RemoveEvent(EventKey eventType, const CallBack& callBack);
    /// Calls the key's handlers in the order they were added, each with
    /// `param`, before returning. Logs one line when the key never had a
    /// handler. A handler added meanwhile is first called by the next
    /// emission. Handlers must not remove handlers of the key being emitted
    /// (the walk stops at the list's end, so doing so may skip a handler).
    /// Does not allocate.
    void EmitEvent(EventKey eventType, const EventParam& param = {});

    /// Whether the key has ever had a handler (it stays after its list empties).
    bool HasEvent(EventKey eventType) const { return mEventPool.count(eventType) != 0; }
    /// The number of handlers the key holds now.
    std::size_t HandlerCount(EventKey eventType) const;

    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

private:
    friend class GameServices;  // makes and destroys the one instance
    EventManager() = default;

    // The handlers of each key, in order of addition. A key enters with its
    // first handler and never leaves; its list may become empty.
    std::map<EventKey, std::vector<CallBack>> mEventPool;
};
