/*
 * Logs constructions and calls in order, linking the two by the number each made object carries.
 */
#include "platform/sdk/JavaBridge.h"

namespace engine {

JavaObjectRef RecordingJavaBridge::NewObject(std::string_view className, const JavaArgs& args) {
    // Counted before the push, so the first object gets 1 and 0 stays free for objects made
    // elsewhere.
    const int id = static_cast<int>(mConstructions.size()) + 1;
    mConstructions.push_back({std::string(className), args, id});
    return std::make_shared<Object>(std::string(className), id);
}

void RecordingJavaBridge::Call(const JavaObjectRef& object, std::string_view method, const JavaArgs& args) {
    if (!object) return;
    mInvocations.push_back({IdOf(object), object->className(), std::string(method), args});
}

int RecordingJavaBridge::IdOf(const JavaObjectRef& object) {
    // A null reference also casts to null and gives 0.
    const auto* o = dynamic_cast<const Object*>(object.get());
    return o ? o->id() : 0;
}

}  // namespace engine
