#pragma once
// The bridge to the Android host application's Java side: construct a Java
// object from a fully qualified class name and arguments, and call a method
// without a result by name with string and int arguments.
//
// On the desktop there is no Java: DesktopJavaBridge makes no objects (null)
// and its calls have no effect, so code holding a null object does nothing.
// RecordingJavaBridge records constructions and calls for tests.
//
// An Android implementation slots in behind the same interface, over JNI
// (SDL's SDL_AndroidGetJNIEnv and SDL_AndroidGetActivity give the thread's
// environment and the activity):
// - NewObject: load the class through the activity's class loader
//   (activity.getClassLoader().loadClass(name), since FindClass on a native
//   thread only sees system classes), build the constructor signature from
//   the arguments (a text is Ljava/lang/String;, an int is I), look up
//   "<init>", NewObjectA, and keep a global reference in a JavaObject
//   subclass whose destructor deletes it.
// - Call: GetMethodID(class, method, "(...)V") with the same signature
//   rules, CallVoidMethodA, then clear any pending Java exception and log one
//   line (a failed call must not crash the game).
// - The host's calls into the game (by method name) arrive on its own thread
//   through a native method; they are queued and run on the main thread in
//   the frame loop, like every other SDK event.

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sdk/Sdk.h"

namespace engine {

/// One argument of a Java call: a text or an int.
using JavaArg = std::variant<std::string, int>;
using JavaArgs = std::vector<JavaArg>;

/// A Java object on the other side of the bridge.
class JavaObject {
public:
    explicit JavaObject(std::string className) : mClassName(std::move(className)) {}
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;
    const std::string& className() const { return mClassName; }

private:
    std::string mClassName;
};

/// Shared, so that whoever holds it keeps the Java object alive.
using JavaObjectRef = std::shared_ptr<JavaObject>;

class JavaBridge : public SdkService {
public:
    /// Whether Java is there at all.
    virtual bool available() const = 0;
    /// A new object of `className` made with `args`; null when it cannot be made.
    virtual JavaObjectRef NewObject(std::string_view className, const JavaArgs& args) = 0;
    /// Calls `method` (no result) on `object` with `args`; a null object is ignored.
    virtual void Call(const JavaObjectRef& object, std::string_view method, const JavaArgs& args) = 0;
};

/// The desktop: no Java.
class DesktopJavaBridge final : public JavaBridge {
public:
    bool available() const override { return false; }
    JavaObjectRef NewObject(std::string_view, const JavaArgs&) override { return nullptr; }
    void Call(const JavaObjectRef&, std::string_view, const JavaArgs&) override {}
};

/// Records what crosses the bridge; every construction makes a new object.
class RecordingJavaBridge final : public JavaBridge {
public:
    /// The objects it makes carry a number, 1 for the first.
    class Object final : public JavaObject {
    public:
        Object(std::string className, int id) : JavaObject(std::move(className)), mId(id) {}
        int id() const { return mId; }

    private:
        int mId;
    };
    struct Construction {
        std::string className;
        JavaArgs args;
        int objectId = 0;
    };
    struct Invocation {
        int objectId = 0;  // 0 for an object this bridge did not make
        std::string className;
        std::string method;
        JavaArgs args;
    };

    bool available() const override { return true; }
    JavaObjectRef NewObject(std::string_view className, const JavaArgs& args) override;
    void Call(const JavaObjectRef& object, std::string_view method, const JavaArgs& args) override;

    const std::vector<Construction>& constructions() const { return mConstructions; }
    const std::vector<Invocation>& invocations() const { return mInvocations; }
    /// The number of an object this bridge made (0 otherwise).
    static int IdOf(const JavaObjectRef& object);

private:
    std::vector<Construction> mConstructions;
    std::vector<Invocation> mInvocations;
};

}  // namespace engine
