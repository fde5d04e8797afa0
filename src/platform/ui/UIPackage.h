#pragma once
// Access to the UI packages of the current engine's root.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GComponent;
class GObject;

/// A package of named components loaded from "Fgui/<Name>.json".
class UIPackage {
public:
    /// Adds the package at `path` ("Fgui/TipsPackage"); false with one log line when missing or malformed.
    static bool AddPackage(std::string_view path);
    /// Creates a component of a package; null with one log line when either is missing.
    static std::shared_ptr<GObject> CreateObject(std::string_view package, std::string_view component);
    static std::shared_ptr<GComponent> CreateComponent(std::string_view package, std::string_view component);
    static bool HasPackage(std::string_view name);

    /// Turns an authored text into the text shown (the game installs its text
    /// table here once, at start-up); without one a text shows as written.
    using TextSource = std::string (*)(std::string_view authored);
    static void SetTextSource(TextSource source);
    static std::string ShownText(std::string_view authored);
};

}  // namespace engine
