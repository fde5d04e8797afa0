#pragma once
// Templates: a JSON tree of objects parsed into definitions, from which
// objects are built. The objects keep no pointer to the definition.
//
// An object node:
//   { "name": "Cupid", "tag": "MainCamera", "layer": 3 or "Floor", "active": true,
//     "transform": { "position": [x, y, z], "rotation": [x, y, z] (degrees),
//                    "scale": [x, y, z] },
//     "components": [ { "type": "SpriteRenderer", "enabled": true, <fields> } ],
//     "children": [ <object nodes> ] }
// A child may instead be an instance of another template, with overrides:
//   { "template": "Prefab/heart", "name": ..., "active": ..., "transform": ...,
//     "components": [ { "type": "T", <fields set on its T, added if it has none> } ],
//     "children": [ <more children> ],
//     "overrides": [ { "path": "Eye/Pupil", "active": false, "name": ...,
//                      "layer": ..., "transform": {...},
//                      "components": [ { "type": "T", <fields> } ] } ] }
// A level template may carry extra top-level members (such as "solution");
// they are kept as `extras` for the tools that read them.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct ComponentDef {
    std::string type;
    nlohmann::json fields = nlohmann::json::object();  // every member except "type"
};

struct TransformDef {
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // Euler degrees
    std::optional<Vec3> scale;
};

struct OverrideDef {
    std::string path;
    std::optional<std::string> name;
    std::optional<int> layer;
    std::optional<bool> active;
    TransformDef transform;
    std::vector<ComponentDef> components;
};

struct ObjectDef {
    std::string templatePath;  // non-empty: an instance of that template
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    TransformDef transform;
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
    std::vector<OverrideDef> overrides;
};

class Template {
public:
    /// Parses a template; on failure returns null and sets `error`.
    static std::shared_ptr<const Template> Parse(const std::string& path, const nlohmann::json& doc,
                                                 std::string& error);
    /// Parses one object node (scenes hold lists of them).
    static bool ParseObject(const nlohmann::json& node, ObjectDef& out, const std::string& where, std::string& error);

    const std::string& path() const { return mPath; }
    const ObjectDef& root() const { return mRoot; }
    /// Top-level members that are not part of the object tree ("solution", ...).
    const nlohmann::json& extras() const { return mExtras; }

private:
    std::string mPath;
    ObjectDef mRoot;
    nlohmann::json mExtras = nlohmann::json::object();
};

}  // namespace engine
