/*
 * Turns parsed JSON into object definitions and stops at the first fault with a text that says
 * where it is. Template::Parse splits the tools' members from a template's top level and hands the
 * rest to ParseObject, which calls itself for each child. Members that nodes and overrides have in
 * common go through ParseCommon, and its callers deal with the keys it leaves unhandled. Component
 * types and field names are checked against the current ComponentRegistry, so types must be
 * registered before anything is parsed. After a failure the output may be partly filled and must
 * not be used.
 */
#include "platform/core/Template.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"

namespace engine {

namespace {

// Touches `error` only on failure, which Template::Parse relies on when it tests the text at its
// end.
bool ParseVec3(const nlohmann::json& j, Vec3& out, const std::string& where, std::string& error) {
    std::string err = detail::ReadValue(j, out);
    if (!err.empty()) error = where + ": " + err;
    return err.empty();
}

// A member that is absent leaves its optional empty, so "not given" stays distinct from a given
// zero.
bool ParseTransform(const nlohmann::json& j, TransformDef& out, const std::string& where, std::string& error) {
    if (!j.is_object()) {
        error = where + ": \"transform\" must be an object";
        return false;
    }
    for (auto& [key, v] : j.items()) {
        // The value is preset before ReadValue sees it, and scale starts from ones instead of
        // Vec3's default. The member's name is checked only after reading, so an unknown member
        // with a malformed value reports the value.
        Vec3 value;
        if (key == "scale") value = Vec3::One();
        if (!ParseVec3(v, value, where + " transform." + key, error)) return false;
        if (key == "position")
            out.position = value;
        else if (key == "rotation")
            out.rotation = value;
        else if (key == "scale")
            out.scale = value;
        else {
            error = where + ": unknown transform member \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// Accepts an integer or a name, and both end as an index in `out`. A float such as 3.0 does not
// count as an integer to the JSON library and falls through to the last message.
bool ParseLayer(const nlohmann::json& j, std::optional<int>& out, const std::string& where, std::string& error) {
    if (j.is_number_integer()) {
        int l = j.get<int>();
        if (l < 0 || l > 31) {
            error = where + ": layer " + std::to_string(l) + " is out of range 0-31";
            return false;
        }
        out = l;
        return true;
    }
    if (j.is_string()) {
        int l = LayerMask::NameToLayer(j.get<std::string>());
        if (l < 0) {
            error = where + ": unknown layer name \"" + j.get<std::string>() + "\"";
            return false;
        }
        out = l;
        return true;
    }
    error = where + ": \"layer\" must be a number or a layer name";
    return false;
}

bool ParseComponents(const nlohmann::json& j, std::vector<ComponentDef>& out, const std::string& where,
                     std::string& error) {
    if (!j.is_array()) {
        error = where + ": \"components\" must be a list";
        return false;
    }
    for (const auto& c : j) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            error = where + ": each component needs a \"type\" text";
            return false;
        }
        ComponentDef def;
        def.type = c["type"].get<std::string>();
        // The type is looked up before the other members, because its registry entry decides which
        // field names are allowed.
        const ComponentType* type = ComponentRegistry::Current().Find(def.type);
        if (!type) {
            error = where + ": unknown component type \"" + def.type + "\"";
            return false;
        }
        for (auto& [key, v] : c.items()) {
            if (key == "type") continue;
            // Accepted for every type without asking the registry, and then stored in `fields`
            // like the rest.
            if (key == "enabled") {
                if (!v.is_boolean()) {
                    error = where + " " + def.type + ".enabled: expected true or false";
                    return false;
                }
            } else if (!type->FindField(key)) {
                error = where + ": component " + def.type + " has no field \"" + key + "\"";
                return false;
            }
            // Stored as raw JSON: apart from "enabled" only the name was checked, so a value of
            // the wrong kind is not noticed here.
            def.fields[key] = v;
        }
        out.push_back(std::move(def));
    }
    return true;
}

// Gives two answers: the return value is false on a fault, and `handled` is false when the key is
// not a common one. An unhandled key still returns true, so callers test the result first and
// `handled` second. `key` must exist in `node`, because operator[] on a const JSON object cannot
// insert a missing member.
bool ParseCommon(const nlohmann::json& node, const std::string& key, std::optional<std::string>& name,
                 std::optional<int>& layer, std::optional<bool>& active, TransformDef& transform,
                 std::vector<ComponentDef>& components, const std::string& where, std::string& error, bool& handled) {
    handled = true;
    const nlohmann::json& v = node[key];
    if (key == "name") {
        // The comma operator stores the message first and then yields false as the return value.
        if (!v.is_string()) return error = where + ": \"name\" must be a text", false;
        name = v.get<std::string>();
    } else if (key == "layer") {
        return ParseLayer(v, layer, where, error);
    } else if (key == "active") {
        if (!v.is_boolean()) return error = where + ": \"active\" must be true or false", false;
        active = v.get<bool>();
    } else if (key == "transform") {
        return ParseTransform(v, transform, where, error);
    } else if (key == "components") {
        return ParseComponents(v, components, where, error);
    } else {
        handled = false;
    }
    return true;
}

}  // namespace

// `out` should arrive freshly made: lists are appended to, and members absent from the node are
// not reset.
bool Template::ParseObject(const nlohmann::json& node, ObjectDef& out, const std::string& where, std::string& error) {
    if (!node.is_object()) {
        error = where + ": an object node must be a JSON object";
        return false;
    }
    // The place used in messages grows with the names: "Eye" inside a top node "Cupid" gives
    // "/Cupid/Eye". A node without a text name adds nothing, so its faults are reported at its
    // parent's place.
    std::string here = where;
    if (node.contains("name") && node["name"].is_string()) here = where + "/" + node["name"].get<std::string>();
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        bool handled = false;
        if (!ParseCommon(node, key, out.name, out.layer, out.active, out.transform, out.components, here, error,
                         handled))
            return false;
        if (handled) continue;
        if (key == "tag") {
            if (!it->is_string()) return error = here + ": \"tag\" must be a text", false;
            out.tag = it->get<std::string>();
        } else if (key == "template") {
            if (!it->is_string() || it->get<std::string>().empty())
                return error = here + ": \"template\" must be a template path", false;
            out.templatePath = it->get<std::string>();
        } else if (key == "children") {
            if (!it->is_array()) return error = here + ": \"children\" must be a list", false;
            for (const auto& child : *it) {
                ObjectDef c;
                if (!ParseObject(child, c, here, error)) return false;
                out.children.push_back(std::move(c));
            }
        } else if (key == "overrides") {
            if (!it->is_array()) return error = here + ": \"overrides\" must be a list", false;
            for (const auto& o : *it) {
                if (!o.is_object()) return error = here + ": each override must be an object", false;
                // A missing "path" leaves it empty and is no fault here.
                OverrideDef od;
                for (auto oit = o.begin(); oit != o.end(); ++oit) {
                    bool h = false;
                    if (!ParseCommon(o, oit.key(), od.name, od.layer, od.active, od.transform, od.components,
                                     here + " override", error, h))
                        return false;
                    if (h) continue;
                    if (oit.key() == "path") {
                        if (!oit->is_string()) return error = here + ": override \"path\" must be a text", false;
                        od.path = oit->get<std::string>();
                    } else {
                        return error = here + ": unknown override member \"" + oit.key() + "\"", false;
                    }
                }
                out.overrides.push_back(std::move(od));
            }
        } else {
            return error = here + ": unknown member \"" + key + "\"", false;
        }
    }
    // Checked after the loop because the JSON library iterates keys in sorted order, so
    // "overrides" is met before "template". An empty list passes on a plain node.
    if (!out.overrides.empty() && out.templatePath.empty())
        return error = here + ": \"overrides\" belong to template instances only", false;
    return true;
}

// `error` must come in empty, since the test before the final return gives null whenever it holds
// text.
std::shared_ptr<const Template> Template::Parse(const std::string& path, const nlohmann::json& doc,
                                                std::string& error) {
    if (!doc.is_object()) {
        error = "the template must be a JSON object";
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->mPath = path;
    nlohmann::json tree = nlohmann::json::object();
    // Tools' members ride along at the top level of a template.
    static const char* kToolMembers[] = {"solution", "needs", "par", "notes", "comment"};
    // ParseObject refuses unknown members, so the tools' members are set aside first. This happens
    // at the top level only: "notes" on a child is still a fault.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool tool = false;
        for (const char* m : kToolMembers) tool = tool || it.key() == m;
        if (tool)
            t->mExtras[it.key()] = *it;
        else
            tree[it.key()] = *it;
    }
    if (!ParseObject(tree, t->mRoot, "", error)) return nullptr;
    if (!error.empty()) return nullptr;
    return t;
}

}  // namespace engine
