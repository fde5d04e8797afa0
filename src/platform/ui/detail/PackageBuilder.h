#pragma once
// Internal to the UI toolkit: a package's stored definitions and the builder
// that turns one of its components into objects.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/GRoot.h"

namespace engine {

struct GRoot::PackageData {
    std::string name;
    nlohmann::json components;  // name -> definition
};

namespace detail {

/// Builds `component` of the added `package`; null with `error` set to the first problem found.
std::shared_ptr<GObject> BuildPackageComponent(GRoot& root, const std::string& package, const std::string& component,
                                               std::string& error);

}  // namespace detail

}  // namespace engine
