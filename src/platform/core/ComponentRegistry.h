#pragma once
// The registry of component types: a factory and the serialised fields of
// each type, so templates can create and configure components by name.
//
//   registry.Register<Cupid>("Cupid")
//       .Field("minDis", &Cupid::minDis)
//       .Field("arrowPos", &Cupid::arrowPos);   // Handle<GameObject>: a path
//
// Field values in JSON: numbers; booleans; texts; vectors as [x, y] or
// [x, y, z] (or {"x":..,"y":..,"z":..}); colours as [r, g, b, a] in 0..1 or
// "#rrggbb" / "#rrggbbaa"; enums as their number; references to other
// objects as a path relative to the component's object ("Eye", "../Heart",
// "." for itself, "/Root/Child" from the scene root, null or "" for none);
// lists as JSON arrays of any of these. References are resolved after the
// whole template has been built, so they may point anywhere inside it.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace engine {

/// What a field setter needs while a template is being built.
struct FieldContext {
    /// The object holding the component being configured.
    GameObject* object = nullptr;
    /// Work to run once the whole tree exists (reference resolution). Each
    /// returns an error text, empty on success.
    std::vector<std::function<std::string()>>* deferred = nullptr;
};

/// Reads one field value; returns an error text, empty on success.
using FieldSetter = std::function<std::string(Component&, const nlohmann::json&, FieldContext&)>;

struct FieldInfo {
    std::string name;
    FieldSetter set;
};

class ComponentType {
public:
    std::string name;
    std::function<std::unique_ptr<Component>()> factory;
    std::vector<FieldInfo> fields;

    /// Creates the component on `object` (Awake/OnEnable follow as for AddComponent).
    Component* Create(GameObject& object) const;
    const FieldInfo* FindField(std::string_view field) const;
};

namespace detail {
// ---- value readers ------------------------------------------------------------
std::string ReadValue(const nlohmann::json& j, float& out);
std::string ReadValue(const nlohmann::json& j, double& out);
std::string ReadValue(const nlohmann::json& j, int& out);
std::string ReadValue(const nlohmann::json& j, bool& out);
std::string ReadValue(const nlohmann::json& j, std::string& out);
std::string ReadValue(const nlohmann::json& j, Vec2& out);
std::string ReadValue(const nlohmann::json& j, Vec3& out);
std::string ReadValue(const nlohmann::json& j, Color& out);
bool JsonIsInteger(const nlohmann::json& j, long long& out);
bool JsonIsNullOrEmpty(const nlohmann::json& j);
bool JsonIsString(const nlohmann::json& j, std::string& out);
bool JsonArray(const nlohmann::json& j, std::size_t& size);
const nlohmann::json& JsonAt(const nlohmann::json& j, std::size_t i);
/// Finds the object a reference path names; null when absent.
GameObject* ResolvePath(GameObject& from, std::string_view path);

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <class V>
std::string NumberText(V v) {
    std::string s = std::to_string(v);
    if constexpr (std::is_floating_point_v<V>) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class V>
std::string ReadAny(const nlohmann::json& j, V& out, FieldContext& ctx) {
    if constexpr (IsHandle<V>::value) {
        using Target = typename IsHandle<V>::Target;
        out = nullptr;
        if (JsonIsNullOrEmpty(j)) return {};
        std::string path;
        if (!JsonIsString(j, path)) return "expected a path text";
        Handle<GameObject> from(ctx.object);
        V* slot = &out;
        ctx.deferred->push_back([slot, from, path]() -> std::string {
            if (!from) return "the object holding the reference is gone";
            GameObject* target = ResolvePath(*from.Get(), path);
            if (!target) return "no object at \"" + path + "\"";
            if constexpr (std::is_same_v<Target, GameObject>) {
                *slot = Handle<GameObject>(target);
            } else {
                Target* c = target->template GetComponent<Target>();
                if (!c) return "the object at \"" + path + "\" has no component of the referenced type";
                *slot = Handle<Target>(c);
            }
            return {};
        });
        return {};
    } else if constexpr (IsVector<V>::value) {
        std::size_t n = 0;
        if (!JsonArray(j, n)) return "expected a list";
        out.clear();
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::string err = ReadAny(JsonAt(j, i), out[i], ctx);
            if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
        }
        return {};
    } else if constexpr (std::is_enum_v<V>) {
        long long v = 0;
        if (!JsonIsInteger(j, v)) return "expected an enum number";
        out = static_cast<V>(v);
        return {};
    } else {
        return ReadValue(j, out);
    }
}
}  // namespace detail

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : mType(&type) {}

    /// A serialised field bound to a data member.
    /// (The member may belong to a base class of T.)
    template <class V, class B>
    ComponentTypeBuilder& Field(std::string name, V B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the field must be a member of the type or of a base");
        mType->fields.push_back({std::move(name), [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                                     return detail::ReadAny(j, static_cast<T&>(c).*member, ctx);
                                 }});
        return *this;
    }
    /// A number field that is a count, a size or a factor: values outside
    /// [lo, hi] are refused with a message, like values of the wrong type.
    template <class V, class B>
    requires std::is_arithmetic_v<V> ComponentTypeBuilder& Field(std::string name, V B::*member, V lo, V hi) {
        static_assert(std::is_base_of_v<B, T>, "the field must be a member of the type or of a base");
        mType->fields.push_back(
            {std::move(name), [member, lo, hi](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                 V v{};
                 std::string err = detail::ReadAny(j, v, ctx);
                 if (err.empty() && (v < lo || v > hi))
                     err = "must be from " + detail::NumberText(lo) + " to " + detail::NumberText(hi);
                 if (err.empty()) static_cast<T&>(c).*member = v;
                 return err;
             }});
        return *this;
    }
    /// A serialised field with its own reader (for setters and derived values).
    ComponentTypeBuilder& Custom(std::string name,
                                 std::function<std::string(T&, const nlohmann::json&, FieldContext&)> read) {
        mType->fields.push_back(
            {std::move(name), [read = std::move(read)](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                 return read(static_cast<T&>(c), j, ctx);
             }});
        return *this;
    }
    /// A serialised field read into a temporary of type V and handed to a setter.
    template <class V>
    ComponentTypeBuilder& Setter(std::string name, void (T::*setter)(V)) {
        using Plain = std::remove_cvref_t<V>;
        mType->fields.push_back({std::move(name), [setter](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                                     Plain v{};
                                     std::string err = detail::ReadAny(j, v, ctx);
                                     if (err.empty()) (static_cast<T&>(c).*setter)(v);
                                     return err;
                                 }});
        return *this;
    }

private:
    ComponentType* mType;
};

/// The component types an engine can create by name. Each engine has its own
/// (`Engine::Components()`), filled once at start-up: the platform's types by
/// `engine::Boot`, the game's by the game's boot. So a fresh engine knows the
/// same types whatever ran before it in the process.
class ComponentRegistry {
public:
    /// The registry of the current engine; outside any engine, an empty one.
    static const ComponentRegistry& Current();

    /// Registers (or re-registers) a type under `name`.
    template <class T>
    ComponentTypeBuilder<T> Register(std::string name) {
        auto& type = mTypes[name];
        type = std::make_unique<ComponentType>();
        type->name = name;
        type->factory = [] { return std::make_unique<T>(); };
        return ComponentTypeBuilder<T>(*type);
    }
    const ComponentType* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }

private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> mTypes;
};

}  // namespace engine
