/*
 * Keeps a list of handlers per event key and calls them synchronously when that key is emitted.
 * Adding, removing and emitting all work on the same map, and handlers are matched by target
 * object and bound method, so a freshly built equal handler finds the stored one. Misuse such as a
 * double add or an emission for an unknown key leaves a log line and otherwise does nothing. The
 * two name functions supply the text for those lines.
 */
#include "flow/EventManager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/core/Debug.h"

const char* EventKeyName(EventKey key) {
    switch (key) {
        case EventKey::show_native:
            return "show_native";
        case EventKey::hide_native:
            return "hide_native";
        case EventKey::OpenTips:
            return "OpenTips";
        case EventKey::RefreshFPS:
            return "RefreshFPS";
        case EventKey::RefreshMoney:
            return "RefreshMoney";
        case EventKey::RefreshGem:
            return "RefreshGem";
        case EventKey::UpdateArcherAngle:
            return "UpdateArcherAngle";
        case EventKey::DrawPos:
            return "DrawPos";
        case EventKey::ShootArrow:
            return "ShootArrow";
        case EventKey::WhiteEye:
            return "WhiteEye";
        case EventKey::CreateHeart:
            return "CreateHeart";
        case EventKey::ShowNewBabyTip:
            return "ShowNewBabyTip";
        case EventKey::HideFinger:
            return "HideFinger";
    }
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room;
    // to_chars writes no terminator, hence the byte held back for it.
    thread_local char number[16];
    auto end = std::to_chars(number, number + sizeof number - 1, static_cast<int>(key)).ptr;
    *end = '\0';
    return number;
}

std::string_view CallBack::MethodNameIn(std::string_view signature) {
    std::size_t start = signature.find("Method = ");
    // Without the marker the whole signature serves as the name, so log lines still identify the
    // handler.
    if (start == std::string_view::npos) return signature;
    // Skips the 9 characters of "Method = ". From "[with auto Method = &Cupid::Draw; ...]" the cut
    // runs from '&' to ';', and dropping the '&' leaves "Cupid::Draw".
    start += 9;
    std::size_t end = signature.find_first_of(";]", start);
    if (end == std::string_view::npos) end = signature.size();
    std::string_view name = signature.substr(start, end - start);
    if (!name.empty() && name.front() == '&') name.remove_prefix(1);
    return name;
}

void EventManager::AddEvent(EventKey eventType, const CallBack& callBack) {
    auto it = mEventPool.find(eventType);
    if (it == mEventPool.end()) {
        mEventPool.emplace(eventType, std::vector<CallBack>{callBack});
        return;
    }
    std::vector<CallBack>& list = it->second;
    if (std::find(list.begin(), list.end(), callBack) != list.end()) {
        engine::Debug::Log("已添加该事件监听:" + std::string(callBack.Name()));
        return;
    }
    list.push_back(callBack);
}

void EventManager::RemoveEvent(EventKey eventType, const CallBack& callBack) {
    auto it = mEventPool.find(eventType);
    if (it == mEventPool.end()) {
        engine::Debug::Log(std::string("没有添加该事件监听:") + EventKeyName(eventType));
        return;
    }
    std::vector<CallBack>& list = it->second;
    auto found = std::find(list.begin(), list.end(), callBack);
    // Erasing one match is enough because AddEvent refuses equal handlers. A handler missing from
    // a known key is ignored without a log line.
    if (found != list.end()) list.erase(found);
}

void EventManager::EmitEvent(EventKey eventType, const EventParam& param) {
    auto it = mEventPool.find(eventType);
    if (it == mEventPool.end()) {
        engine::Debug::Log(std::string("没有添加该事件:") + EventKeyName(eventType));
        return;
    }
    // The count is taken once: handlers added during the walk wait for the
    // next emission. The list is read by index, never through an iterator,
    // because an add may move its storage.
    const std::vector<CallBack>& list = it->second;
    const std::size_t n = list.size();
    // If a handler adds a fourth to a list of three, n stays 3; the second bound keeps the index
    // valid should the list shrink.
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        const CallBack handler = list[i];  // own copy: the slot may move while the handler runs
        handler(param);
    }
}

std::size_t EventManager::HandlerCount(EventKey eventType) const {
    auto it = mEventPool.find(eventType);
    // Looks the key up without inserting it, so asking for a count does not change what HasEvent
    // reports.
    return it == mEventPool.end() ? 0 : it->second.size();
}
