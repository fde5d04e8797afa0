/*
 * Static entry points that forward package loading, lookup and creation to the current GRoot,
 * answering false or null when there is none, and pass authored texts through one process-wide,
 * replaceable text function.
 */
#include "platform/ui/UIPackage.h"

#include "platform/ui/GRoot.h"

namespace engine {

bool UIPackage::AddPackage(std::string_view path) {
    GRoot* r = GRoot::inst();
    return r && r->LoadPackage(path);
}

std::shared_ptr<GObject> UIPackage::CreateObject(std::string_view package, std::string_view component) {
    GRoot* r = GRoot::inst();
    return r ? r->Create(package, component) : nullptr;
}

std::shared_ptr<GComponent> UIPackage::CreateComponent(std::string_view package, std::string_view component) {
    // An object that exists but is not a GComponent also comes back as null.
    return std::dynamic_pointer_cast<GComponent>(CreateObject(package, component));
}

namespace {
UIPackage::TextSource gTextSource = nullptr;
}  // namespace

void UIPackage::SetTextSource(TextSource source) { gTextSource = source; }

std::string UIPackage::ShownText(std::string_view authored) {
    return gTextSource ? gTextSource(authored) : std::string(authored);
}

bool UIPackage::HasPackage(std::string_view name) {
    GRoot* r = GRoot::inst();
    return r && r->FindPackage(name);
}

}  // namespace engine
