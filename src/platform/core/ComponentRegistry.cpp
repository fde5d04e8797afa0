/*
 * Creates components by type name and turns JSON values into typed fields. A type found through
 * ComponentRegistry makes its component, and its field setters reach the ReadValue overloads
 * through ReadAny in the header. Each reader returns an error text, empty on success, and writes
 * its output only when the whole value was good. ResolvePath serves the reference fields, whose
 * lookups are deferred until the whole object tree exists.
 */
#include "platform/core/ComponentRegistry.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/SafeFile.h"
#include "platform/core/World.h"

namespace engine {

Component* ComponentType::Create(GameObject& object) const {
    std::unique_ptr<Component> c = factory();
    // Taken before the move empties c; the object owns the component, and the caller gets a plain
    // pointer.
    Component* raw = c.get();
    object.Attach(std::move(c), name);
    return raw;
}

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    // Names are not checked for duplicates, so the field registered first wins.
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ComponentRegistry& ComponentRegistry::Current() {
    if (Engine* e = Engine::Current()) return e->Components();
    // One shared empty registry, so callers outside an engine get a valid reference whose Find
    // returns null.
    static const ComponentRegistry none;
    return none;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = mTypes.find(name);
    return it == mTypes.end() ? nullptr : it->second.get();
}

namespace detail {

// No authored number is this large; anything past it is a slip (or 1e308) that
// would turn positions and sizes into infinities.
constexpr float kLargestNumber = 1e9f;

std::string ReadValue(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return "expected a number";
    std::optional<float> v = CheckedFloat(j, -kLargestNumber, kLargestNumber);
    if (!v) return "number out of range (at most 1e9 either way)";
    out = *v;
    return {};
}
std::string ReadValue(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return "expected a number";
    std::optional<float> v = CheckedFloat(j, -kLargestNumber, kLargestNumber);
    if (!v) return "number out of range (at most 1e9 either way)";
    // The range is checked through a float, but the value is read again as a double to keep its
    // full precision.
    out = j.get<double>();
    return {};
}
std::string ReadValue(const nlohmann::json& j, int& out) {
    // A number written with a fraction part is refused, even 3.0, because the JSON library stores
    // it as floating point.
    if (!j.is_number_integer()) return "expected a whole number";
    std::optional<long long> v = CheckedInt(j);
    if (!v) return "number out of range";
    out = static_cast<int>(*v);
    return {};
}
std::string ReadValue(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return "expected true or false";
    out = j.get<bool>();
    return {};
}
std::string ReadValue(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return "expected a text";
    out = j.get<std::string>();
    return {};
}

// Reads a list of minCount to maxCount numbers, or an object keyed by the single letters in names,
// which needs at least maxCount of them. Entries the JSON leaves out keep what the caller put in
// out. A failure halfway leaves earlier entries written, which is why callers pass a temporary
// array.
static std::string ReadFloats(const nlohmann::json& j, float* out, std::size_t minCount, std::size_t maxCount,
                              const char* names) {
    if (j.is_array()) {
        if (j.size() < minCount || j.size() > maxCount)
            return "expected " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return "expected numbers";
            std::string err = ReadValue(j[i], out[i]);
            if (!err.empty()) return err;
        }
        return {};
    }
    if (j.is_object()) {
        for (std::size_t i = 0; i < maxCount; ++i) {
            std::string key(1, names[i]);
            if (j.contains(key)) {
                if (!j[key].is_number()) return "expected a number for " + key;
                std::string err = ReadValue(j[key], out[i]);
                if (!err.empty()) return err + " for " + key;
            }
        }
        return {};
    }
    return "expected a list of numbers";
}

std::string ReadValue(const nlohmann::json& j, Vec2& out) {
    // Seeded with the current value, so {"x": 3} changes x and keeps y.
    float v[2] = {out.x, out.y};
    std::string err = ReadFloats(j, v, 2, 2, "xy");
    if (err.empty()) out = {v[0], v[1]};
    return err;
}
std::string ReadValue(const nlohmann::json& j, Vec3& out) {
    float v[3] = {0, 0, 0};
    // An object keeps the parts it leaves out, while a two-number list sets z to 0: over (1, 2,
    // 3), {"y": 5} gives (1, 5, 3) and [4, 5] gives (4, 5, 0).
    if (j.is_object()) {
        v[0] = out.x;
        v[1] = out.y;
        v[2] = out.z;
    }
    std::string err = ReadFloats(j, v, 2, 3, "xyz");
    if (err.empty()) out = {v[0], v[1], v[2]};
    return err;
}
std::string ReadValue(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return "expected \"#rrggbb\" or \"#rrggbbaa\"";
        if (s[0] != '#') return "expected a colour starting with #";
        float ch[4] = {1, 1, 1, 1};
        // Pair i sits at characters 2i + 1 and 2i + 2, after the #. "#ff8000" runs three rounds
        // and gives 1, 128 / 255 (about 0.5) and 0, leaving alpha at 1; nine characters run a
        // fourth round for alpha.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            unsigned v = 0;
            for (int k = 1; k <= 2; ++k) {
                char c = s[i * 2 + static_cast<std::size_t>(k)];
                v *= 16;
                if (c >= '0' && c <= '9')
                    v += static_cast<unsigned>(c - '0');
                else if (c >= 'a' && c <= 'f')
                    v += static_cast<unsigned>(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')
                    v += static_cast<unsigned>(c - 'A' + 10);
                else
                    return "bad hex digit in colour \"" + s + "\"";
            }
            ch[i] = static_cast<float>(v) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return {};
    }
    // Missing parts become 1 rather than keeping the field's old value, so {"a": 0.5} is
    // half-transparent white.
    float v[4] = {1, 1, 1, 1};
    if (j.is_object()) {
        const char* names[] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i)
            if (j.contains(names[i])) {
                std::optional<float> c = CheckedFloat(j[names[i]], -kLargestNumber, kLargestNumber);
                if (!c) return std::string("expected a number for ") + names[i];
                v[i] = *c;
            }
        out = {v[0], v[1], v[2], v[3]};
        return {};
    }
    std::string err = ReadFloats(j, v, 3, 4, "rgba");
    if (err.empty()) out = {v[0], v[1], v[2], v[3]};
    return err;
}

bool JsonIsInteger(const nlohmann::json& j, long long& out) {
    if (!j.is_number_integer()) return false;
    // The bounds are spelled out to admit the whole long long range, since ReadAny uses this for
    // enums of whatever underlying type.
    std::optional<long long> v =
        CheckedInt(j, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
    if (!v) return false;
    out = *v;
    return true;
}
// Either form means no reference: ReadAny then leaves the handle null and defers nothing.
bool JsonIsNullOrEmpty(const nlohmann::json& j) {
    return j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty());
}
bool JsonIsString(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
bool JsonArray(const nlohmann::json& j, std::size_t& size) {
    if (!j.is_array()) return false;
    size = j.size();
    return true;
}
// The index is not checked here; ReadAny stays below the size JsonArray gave it.
const nlohmann::json& JsonAt(const nlohmann::json& j, std::size_t i) { return j[i]; }

GameObject* ResolvePath(GameObject& from, std::string_view path) {
    if (path.empty()) return nullptr;
    if (path == ".") return &from;
    // The leading slash is dropped, so "/Root/Child" asks the world for "Root/Child"; other paths
    // start at the object's own transform.
    if (path.front() == '/') return from.world().Find(path.substr(1));
    Transform* t = from.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace detail
}  // namespace engine
