#include "platform/ui/detail/PackageBuilder.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Resources.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"

namespace engine {

namespace {

Color ReadColor(const nlohmann::json& j, Color fallback) {
    Color c = fallback;
    if (!j.is_null() && !detail::ReadValue(j, c).empty()) return fallback;
    return c;
}

float Num(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string Str(const nlohmann::json& j, const char* key, const std::string& fallback = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool Bool(const nlohmann::json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

Vec2 Pair(const nlohmann::json& j, const char* key, Vec2 fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    Vec2 v = fallback;
    if (it->is_number()) return {it->get<float>(), it->get<float>()};
    if (!detail::ReadValue(*it, v).empty()) return fallback;
    return v;
}

EaseType EaseByName(const std::string& n) {
    static const std::pair<const char*, EaseType> names[] = {
        {"Linear", EaseType::Linear},         {"SineIn", EaseType::SineIn},         {"SineOut", EaseType::SineOut},
        {"SineInOut", EaseType::SineInOut},   {"QuadIn", EaseType::QuadIn},         {"QuadOut", EaseType::QuadOut},
        {"QuadInOut", EaseType::QuadInOut},   {"CubicIn", EaseType::CubicIn},       {"CubicOut", EaseType::CubicOut},
        {"CubicInOut", EaseType::CubicInOut}, {"CircIn", EaseType::CircIn},         {"CircOut", EaseType::CircOut},
        {"CircInOut", EaseType::CircInOut},   {"BackIn", EaseType::BackIn},         {"BackOut", EaseType::BackOut},
        {"BackInOut", EaseType::BackInOut},   {"ElasticOut", EaseType::ElasticOut}, {"BounceOut", EaseType::BounceOut},
        {"ExpoOut", EaseType::ExpoOut},       {"QuartOut", EaseType::QuartOut},     {"QuintOut", EaseType::QuintOut},
    };
    for (auto& [k, v] : names)
        if (n == k) return v;
    return EaseType::QuadOut;
}

}  // namespace

// Builds objects from package definitions; reports the first problem.
class PackageBuilder {
public:
    PackageBuilder(GRoot& root, std::string package) : mRoot(root), mPackage(std::move(package)) {}
    std::string error;

    std::shared_ptr<GObject> Component(const std::string& comp, int depth = 0) {
        GRoot::PackageData* pkg = mRoot.FindPackage(mPackage);
        if (!pkg) return Fail("package \"" + mPackage + "\" is not added");
        auto it = pkg->components.find(comp);
        if (it == pkg->components.end() || !it->is_object())
            return Fail("package \"" + mPackage + "\" has no component \"" + comp + "\"");
        if (depth > 16) return Fail("component \"" + comp + "\" nests too deeply (does it contain itself?)");
        std::string kind = Str(*it, "type", "component");
        std::shared_ptr<GComponent> c = MakeComponentOfKind(kind);
        c->name = comp;
        c->packageName = mPackage;
        c->resourceName = comp;
        Vec2 size = Pair(*it, "size", {0, 0});
        c->SetSize(size.x, size.y);
        if (!FillComponent(*c, *it, depth)) return nullptr;
        return c;
    }

private:
    std::shared_ptr<GObject> Fail(std::string e) {
        if (error.empty()) error = std::move(e);
        return nullptr;
    }

    static std::shared_ptr<GComponent> MakeComponentOfKind(const std::string& kind) {
        if (kind == "button") return std::make_shared<GButton>();
        if (kind == "list") return std::make_shared<GList>();
        if (kind == "progress") return std::make_shared<GProgressBar>();
        return std::make_shared<GComponent>();
    }

    bool FillComponent(GComponent& c, const nlohmann::json& def, int depth) {
        c.opaque = Bool(def, "opaque", c.opaque);
        c.clip = Bool(def, "clip", c.clip);
        if (auto ctrls = def.find("controllers"); ctrls != def.end() && ctrls->is_array()) {
            for (const auto& cd : *ctrls) {
                std::vector<std::string> pages;
                if (cd.contains("pages") && cd["pages"].is_array())
                    for (const auto& p : cd["pages"]) pages.push_back(p.is_string() ? p.get<std::string>() : p.dump());
                c.AddController(Str(cd, "name", "c1"), pages, 0);
            }
        }
        if (auto kids = def.find("children"); kids != def.end()) {
            if (!kids->is_array()) return static_cast<bool>(Fail(c.name + ": \"children\" must be a list"));
            for (const auto& k : *kids) {
                std::shared_ptr<GObject> child = Child(k, c, depth);
                if (!child) return false;
                c.AddChild(child);
            }
        }
        if (auto trs = def.find("transitions"); trs != def.end() && trs->is_array()) {
            for (const auto& td : *trs) {
                auto t = std::make_unique<Transition>();
                t->name = Str(td, "name", "t0");
                if (td.contains("items") && td["items"].is_array())
                    for (const auto& id : td["items"]) {
                        Transition::Item item;
                        item.target = Str(id, "target");
                        std::string kind = Str(id, "kind", "alpha");
                        item.kind = kind == "xy"         ? Transition::Kind::XY
                                    : kind == "scale"    ? Transition::Kind::Scale
                                    : kind == "visible"  ? Transition::Kind::Visible
                                    : kind == "rotation" ? Transition::Kind::Rotation
                                                         : Transition::Kind::Alpha;
                        item.time = Num(id, "time", 0);
                        item.duration = Num(id, "duration", 0);
                        item.from = Pair(id, "from", {0, 0});
                        item.to = Pair(id, "to", {0, 0});
                        if (id.contains("from") && id["from"].is_boolean())
                            item.from = {id["from"].get<bool>() ? 1.f : 0.f, 0};
                        if (id.contains("to") && id["to"].is_boolean()) item.to = {id["to"].get<bool>() ? 1.f : 0.f, 0};
                        item.ease = EaseByName(Str(id, "ease", "QuadOut"));
                        t->items.push_back(item);
                    }
                c.AddTransition(std::move(t));
            }
        }
        // Controllers' initial pages, now that the children (and their gears) exist.
        if (auto ctrls = def.find("controllers"); ctrls != def.end() && ctrls->is_array()) {
            for (const auto& cd : *ctrls)
                if (Controller* ctl = c.GetController(Str(cd, "name", "c1"))) {
                    int sel = static_cast<int>(Num(cd, "selected", 0));
                    if (sel != 0) ctl->SetSelectedIndex(sel);
                }
        }
        c.ApplyGears();
        if (auto* list = c.asList()) {
            list->defaultItem = Str(def, "item", list->defaultItem);
            std::string layout = Str(def, "layout", "row");
            list->layout = layout == "column" ? ListLayout::Column
                           : layout == "flow" ? ListLayout::Flow
                                              : ListLayout::Row;
            list->columnGap = Num(def, "columnGap", 0);
            list->lineGap = Num(def, "lineGap", 0);
            list->packageName = mPackage;
            int n = static_cast<int>(Num(def, "numItems", 0));
            if (n > 0) list->SetNumItems(n);
        }
        if (auto* bar = c.asProgress()) {
            bar->max = Num(def, "max", 100);
            bar->barName = Str(def, "bar", "bar");
            bar->SetValue(Num(def, "value", 0));
        }
        if (auto* button = c.asButton()) button->pressedScale = Num(def, "pressedScale", button->pressedScale);
        return true;
    }

    std::shared_ptr<GObject> Child(const nlohmann::json& d, GComponent& owner, int depth) {
        if (!d.is_object()) return Fail(owner.name + ": each child must be an object");
        const std::string type = Str(d, "type", "graph");
        std::shared_ptr<GObject> o;
        if (type == "graph") {
            auto g = std::make_shared<GGraph>();
            std::string shape = Str(d, "shape", "rect");
            g->shape = shape == "ellipse"     ? GraphShape::Ellipse
                       : shape == "roundRect" ? GraphShape::RoundRect
                                              : GraphShape::Rect;
            g->color = ReadColor(d.value("color", nlohmann::json()), g->color);
            g->cornerRadius = Num(d, "radius", 0);
            g->lineColor = ReadColor(d.value("lineColor", nlohmann::json()), g->lineColor);
            g->lineSize = Num(d, "lineSize", 0);
            o = g;
        } else if (type == "image") {
            auto img = std::make_shared<GImage>();
            img->src = Str(d, "src");
            img->color = ReadColor(d.value("color", nlohmann::json()), img->color);
            img->flipX = Bool(d, "flipX", false);
            o = img;
        } else if (type == "text") {
            auto t = std::make_shared<GTextField>();
            t->SetText(Str(d, "text"));
            t->font = Str(d, "font");
            t->fontSize = Num(d, "fontSize", t->fontSize);
            t->color = ReadColor(d.value("color", nlohmann::json()), t->color);
            std::string a = Str(d, "align", "left"), v = Str(d, "valign", "top");
            t->align = a == "center" ? AlignType::Center : a == "right" ? AlignType::Right : AlignType::Left;
            t->verticalAlign = v == "middle"   ? VertAlignType::Middle
                               : v == "bottom" ? VertAlignType::Bottom
                                               : VertAlignType::Top;
            t->outline = Num(d, "outline", 0);
            t->outlineColor = ReadColor(d.value("outlineColor", nlohmann::json()), t->outlineColor);
            t->bold = Bool(d, "bold", false);
            o = t;
        } else if (type == "component" || type == "button" || type == "list" || type == "progress") {
            std::string src = Str(d, "src");
            if (!src.empty()) {
                std::string pkg = mPackage, comp = src;
                if (auto slash = src.find('/'); slash != std::string::npos) {
                    pkg = src.substr(0, slash);
                    comp = src.substr(slash + 1);
                }
                PackageBuilder nested(mRoot, pkg);
                if (!mRoot.FindPackage(pkg)) return Fail("package \"" + pkg + "\" is not added");
                o = nested.Component(comp, depth + 1);
                if (!o) return Fail(nested.error);
                if (auto* button = o->asButton(); button && d.contains("title")) button->SetTitle(Str(d, "title"));
            } else {
                auto c = MakeComponentOfKind(type);
                c->packageName = mPackage;
                c->SetSize(Num(d, "width", 0), Num(d, "height", 0));
                if (!FillComponent(*c, d, depth)) return nullptr;
                if (auto* button = c->asButton(); button && d.contains("title")) button->SetTitle(Str(d, "title"));
                o = c;
            }
        } else {
            return Fail(owner.name + ": unknown child type \"" + type + "\"");
        }
        o->name = Str(d, "name", o->name);
        const float w = Num(d, "width", o->width()), h = Num(d, "height", o->height());
        o->SetSize(w, h);
        o->SetPosition(Num(d, "x", 0), Num(d, "y", 0));
        Vec2 pv = Pair(d, "pivot", o->pivot());
        o->SetPivot(pv.x, pv.y);
        Vec2 sc = Pair(d, "scale", {1, 1});
        o->SetScale(sc.x, sc.y);
        o->SetRotation(Num(d, "rotation", 0));
        o->SetAlpha(Num(d, "alpha", 1));
        o->SetVisible(Bool(d, "visible", true));
        o->SetTouchable(Bool(d, "touchable", true));
        if (auto g = d.find("gear"); g != d.end() && g->is_object()) {
            Controller* ctl = owner.GetController(Str(*g, "controller", "c1"));
            if (!ctl) return Fail(owner.name + "/" + o->name + ": gear names no controller of its component");
            auto& gear = o->gear();
            gear.controller = ctl;
            if (g->contains("visible") && (*g)["visible"].is_array())
                for (const auto& p : (*g)["visible"]) gear.visiblePages.push_back(p.get<int>());
            if (g->contains("xy") && (*g)["xy"].is_object())
                for (auto& [page, xy] : (*g)["xy"].items()) {
                    Vec2 v;
                    detail::ReadValue(xy, v);
                    gear.positions.emplace_back(std::atoi(page.c_str()), v);
                }
            if (g->contains("look") && (*g)["look"].is_object())
                for (auto& [page, look] : (*g)["look"].items())
                    gear.looks.push_back({std::atoi(page.c_str()), Num(look, "alpha", 1), Bool(look, "grayed", false)});
        }
        return o;
    }

    GRoot& mRoot;
    std::string mPackage;
};

namespace detail {

std::shared_ptr<GObject> BuildPackageComponent(GRoot& root, const std::string& package, const std::string& component,
                                               std::string& error) {
    PackageBuilder b(root, package);
    std::shared_ptr<GObject> o = b.Component(component);
    error = b.error;
    return o;
}

}  // namespace detail

}  // namespace engine
