/*
 * Turns the JSON definition of a package component into a tree of UI objects, or into one error
 * text and no object. BuildPackageComponent makes a PackageBuilder, whose Component finds the
 * definition and hands it to FillComponent; that calls Child for each child, and Child goes back
 * to FillComponent for a component written in place or to a nested builder for one named by `src`.
 * The Members readers of a builder share its error string, so the first fault is the one reported.
 * Nested builders share one object counter, which bounds the whole tree.
 */
#include "platform/ui/detail/PackageBuilder.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Debug.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/UIPackage.h"

namespace engine {

namespace {

// The same rule as for templates: a member of the wrong type, a number out of
// its range or a member nobody reads is an error naming the package, the
// object and the member; the component is then not built.
constexpr float kCoord = 100000.0f;  // UI units: a hundred design screens either way

// Members each kind of definition may carry.
const std::set<std::string, std::less<>> kComponentMembers = {
    "type",   "size",      "opaque",  "clip",     "controllers", "children", "transitions", "item",
    "layout", "columnGap", "lineGap", "numItems", "max",         "bar",      "value",       "pressedScale"};
// Checked for each child, whatever its type. A child component written in place may also carry the
// extra names listed in Child, so a new component member has to be added both there and to
// kComponentMembers, or one of the two forms will refuse it.
const std::set<std::string, std::less<>> kChildMembers = {
    "type",  "name",    "x",         "y",    "width",    "height", "pivot",  "scale",     "rotation",
    "alpha", "visible", "touchable", "gear", "shape",    "color",  "radius", "lineColor", "lineSize",
    "src",   "flipX",   "text",      "font", "fontSize", "align",  "valign", "outline",   "outlineColor",
    "bold",  "title",   "relations"};
const std::set<std::string, std::less<>> kControllerMembers = {"name", "pages", "selected"};
const std::set<std::string, std::less<>> kTransitionMembers = {"name", "items", "loop"};
const std::set<std::string, std::less<>> kRelationMembers = {"x", "y", "safe"};
// The names here must match the list given to Members::Choice for "x" in Child: a name added only
// there would pass the check and then be picked as the first entry, Left.
const std::pair<const char*, Relations::H> kXRelations[] = {{"left", Relations::H::Left},
                                                            {"right", Relations::H::Right},
                                                            {"center", Relations::H::Center},
                                                            {"width", Relations::H::Width}};
const std::pair<const char*, Relations::V> kYRelations[] = {{"top", Relations::V::Top},
                                                            {"bottom", Relations::V::Bottom},
                                                            {"middle", Relations::V::Middle},
                                                            {"height", Relations::V::Height}};

// The relation named `name` (one Members::Choice has already checked).
template <class E, std::size_t N>
E PickRelation(const std::string& name, const std::pair<const char*, E> (&names)[N]) {
    for (const auto& [n, e] : names)
        if (name == n) return e;
    // Reached only for a name missing from the table; the first entry is also the default that
    // Choice gives when the member is absent.
    return names[0].second;
}
const std::set<std::string, std::less<>> kItemMembers = {"target", "kind", "time", "duration", "from", "to", "ease"};
const std::set<std::string, std::less<>> kGearMembers = {"controller", "visible", "xy", "look"};
const std::set<std::string, std::less<>> kLookMembers = {"alpha", "grayed"};

// Stream formatting keeps the limits short in messages: 100000 prints as "100000", where
// std::to_string would print "100000.000000".
std::string NumberText(float v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
}

// Reads the members of one JSON object; the first fault goes to `error`
// (prefixed with `place`) and every later read returns its fallback.
class Members {
public:
    // Keeps references to the JSON and to the error string, so both must outlive the reader; only
    // the place text is its own copy.
    Members(const nlohmann::json& j, std::string place, std::string& error)
        : mJ(j), mPlace(std::move(place)), mError(error) {}

    // Refuses a value that is not an object and any member found neither in `names` nor in `more`.
    // It looks only at the member names; the types and ranges of the values are checked by the
    // reads that follow.
    bool Known(const std::set<std::string, std::less<>>& names, std::initializer_list<const char*> more = {}) {
        if (!mJ.is_object()) return Fail("must be an object");
        for (auto it = mJ.begin(); it != mJ.end(); ++it) {
            if (names.count(it.key())) continue;
            bool extra = false;
            for (const char* m : more) extra = extra || it.key() == m;
            if (!extra) return Fail("unknown member \"" + it.key() + "\"");
        }
        return true;
    }
    // Null means the member is absent, or that the value read is not an object. A member written
    // as JSON null does exist and is returned, so most readers report it as the wrong type. The
    // pointer leads into the JSON itself and is good only as long as that is unchanged.
    const nlohmann::json* Find(const char* key) const {
        if (!mJ.is_object()) return nullptr;
        auto it = mJ.find(key);
        return it == mJ.end() ? nullptr : &*it;
    }
    float Num(const char* key, float fallback, float lo = -kCoord, float hi = kCoord) {
        const nlohmann::json* v = Find(key);
        if (!v || !mError.empty()) return fallback;
        // The comma expression records the fault and then returns the fallback; the other readers
        // use the same form. Callers may go on reading and check ok() once at the end.
        if (!v->is_number()) return Fail(Quote(key) + " must be a number"), fallback;
        std::optional<float> f = CheckedFloat(*v, lo, hi);
        if (!f)
            return Fail(Quote(key) + " = " + v->dump() + " is out of range (" + NumberText(lo) + " to " +
                        NumberText(hi) + ")"),
                   fallback;
        return *f;
    }
    // There is no separate type check: whatever CheckedInt does not accept within lo to hi gets
    // the one message about a whole number.
    int Int(const char* key, int fallback, int lo, int hi) {
        const nlohmann::json* v = Find(key);
        if (!v || !mError.empty()) return fallback;
        std::optional<long long> n = CheckedInt(*v, lo, hi);
        if (!n)
            return Fail(Quote(key) + " = " + v->dump() + " must be a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi)),
                   fallback;
        return static_cast<int>(*n);
    }
    std::string Str(const char* key, const std::string& fallback = "") {
        const nlohmann::json* v = Find(key);
        if (!v || !mError.empty()) return fallback;
        if (!v->is_string()) return Fail(Quote(key) + " must be a text"), fallback;
        return v->get<std::string>();
    }
    // A text that must be one of `names` (the first is the fallback).
    std::string Choice(const char* key, std::initializer_list<const char*> names) {
        // An absent member gives the first name, which passes the loop below. So does any read
        // after an earlier fault, so a default never raises an error of its own. The result is in
        // every case one of `names`, which lets callers map it without handling an unknown value.
        std::string v = Str(key, *names.begin());
        for (const char* n : names)
            if (v == n) return v;
        std::string list;
        for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        Fail(Quote(key) + " must be one of " + list);
        return *names.begin();
    }
    bool Bool(const char* key, bool fallback) {
        const nlohmann::json* v = Find(key);
        if (!v || !mError.empty()) return fallback;
        if (!v->is_boolean()) return Fail(Quote(key) + " must be true or false"), fallback;
        return v->get<bool>();
    }
    // [x, y], {"x":..,"y":..} or one number for both.
    Vec2 Pair(const char* key, Vec2 fallback, float lo = -kCoord, float hi = kCoord) {
        const nlohmann::json* v = Find(key);
        if (!v || !mError.empty()) return fallback;
        if (v->is_number()) {
            // Num looks the member up again and applies the same limits, so "scale": 2 becomes {2,
            // 2} and a single number out of range gets the message of Num.
            float f = Num(key, 0, lo, hi);
            return mError.empty() ? Vec2{f, f} : fallback;
        }
        Vec2 out = fallback;
        std::string err = detail::ReadValue(*v, out);
        if (!err.empty()) return Fail(Quote(key) + ": " + err), fallback;
        // Both parts must lie within the same limits; one bad part refuses the whole pair and the
        // fallback is returned.
        if (out.x < lo || out.x > hi || out.y < lo || out.y > hi)
            return Fail(Quote(key) + " is out of range (" + NumberText(lo) + " to " + NumberText(hi) + ")"), fallback;
        return out;
    }
    Color Col(const char* key, Color fallback) {
        const nlohmann::json* v = Find(key);
        // Unlike the other readers, this one takes JSON null as absent, so a definition can write
        // null to keep the default colour.
        if (!v || v->is_null() || !mError.empty()) return fallback;
        Color c = fallback;
        std::string err = detail::ReadValue(*v, c);
        if (!err.empty()) return Fail(Quote(key) + ": " + err), fallback;
        return c;
    }
    // Keeps only the first fault, since later ones may just follow from it. It returns false so
    // that a bool method can report and leave in one statement.
    bool Fail(const std::string& what) {
        if (mError.empty()) mError = mPlace + ": " + what;
        return false;
    }
    bool ok() const { return mError.empty(); }
    const std::string& place() const { return mPlace; }

private:
    static std::string Quote(const char* key) { return std::string("\"") + key + "\""; }
    const nlohmann::json& mJ;
    std::string mPlace;
    std::string& mError;
};

// Names are matched exactly, case included. A name that is not in the table gives QuadOut, the
// same ease an item gets when it names none, and no error is recorded.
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

// One component built from a package may hold at most this many objects
// (the largest window holds about a hundred): components that each nest ten
// of the next would otherwise build without end.
constexpr int kMaxObjects = 5000;
// Depth starts at 0 for the component asked for and grows by one for each `src` step, so depths 0
// to 16 are built and 17 is refused. This is what ends a component that contains itself.
// Components written in place keep the depth of their owner, as their nesting is bounded by the
// JSON text.
constexpr int kMaxNesting = 16;

// Builds objects from package definitions; reports the first problem.
class PackageBuilder {
public:
    // The outermost builder counts in its own mOwnCount, while a nested one is handed the outer
    // counter, so the limit holds for the tree and not for each package component. As mBuilt may
    // point into the builder itself, a copied builder would go on counting in the original.
    PackageBuilder(GRoot& root, std::string package, int* built = nullptr)
        : mRoot(root), mPackage(std::move(package)), mBuilt(built ? built : &mOwnCount) {}
    // Empty while all is well. Members readers write to it directly, so it must not be cleared or
    // replaced in the middle of a build.
    std::string error;

    // Checks run before anything is created: package, definition, depth, count, member names.
    // `depth` is the number of `src` steps taken to get here. Null is returned only with `error`
    // set.
    std::shared_ptr<GObject> Component(const std::string& comp, int depth = 0) {
        GRoot::PackageData* pkg = mRoot.FindPackage(mPackage);
        if (!pkg) return Fail("package \"" + mPackage + "\" is not added");
        auto it = pkg->components.find(comp);
        if (it == pkg->components.end() || !it->is_object())
            return Fail("package \"" + mPackage + "\" has no component \"" + comp + "\"");
        if (depth > kMaxNesting)
            return Fail("component \"" + comp + "\" nests more than " + std::to_string(kMaxNesting) +
                        " deep (does it contain itself?)");
        if (!Count()) return nullptr;
        // The place starts as "Package/Component" and grows on the way down, so a fault in a child
        // named ok of component Main in package Tips is reported under "Tips/Main/ok".
        Members m(*it, mPackage + "/" + comp, error);
        if (!m.Known(kComponentMembers)) return nullptr;
        std::string kind = m.Choice("type", {"component", "button", "list", "progress"});
        std::shared_ptr<GComponent> c = MakeComponentOfKind(kind);
        // Child replaces this name when the child that refers to the component has one of its own;
        // resourceName keeps the name from the package.
        c->name = comp;
        c->packageName = mPackage;
        c->resourceName = comp;
        Vec2 size = m.Pair("size", {0, 0}, 0, kCoord);
        // Stops here on a bad type or size, before any child is built from a definition already
        // known to be faulty.
        if (!m.ok()) return nullptr;
        c->SetSize(size.x, size.y);
        if (!FillComponent(*c, m, depth)) return nullptr;
        return c;
    }

private:
    // Does for the builder what Members::Fail does for a reader: it keeps the first text and
    // returns null, so a method that returns an object can report and leave at once.
    std::shared_ptr<GObject> Fail(std::string e) {
        if (error.empty()) error = std::move(e);
        return nullptr;
    }
    // Adds one before comparing, so the object numbered kMaxObjects is still allowed and the next
    // one fails. Call it before creating the object, so that a runaway definition stops without
    // building more.
    bool Count() {
        if (++*mBuilt <= kMaxObjects) return true;
        Fail("more than " + std::to_string(kMaxObjects) + " objects in one component (components nested too widely)");
        return false;
    }

    static std::shared_ptr<GComponent> MakeComponentOfKind(const std::string& kind) {
        if (kind == "button") return std::make_shared<GButton>();
        if (kind == "list") return std::make_shared<GList>();
        if (kind == "progress") return std::make_shared<GProgressBar>();
        return std::make_shared<GComponent>();
    }

    // Fills a component from `def`, both for package components and for those written in place.
    // The order matters: controllers come before children, because a child's gear looks its
    // controller up in `c`, and the selected pages come after the children, because their gears
    // must exist to follow them. Returns false with `error` set, and the caller then drops the
    // half-filled component.
    bool FillComponent(GComponent& c, Members& def, int depth) {
        // The component's present value is the fallback, so each kind keeps the default it was
        // constructed with unless the definition says otherwise.
        c.opaque = def.Bool("opaque", c.opaque);
        c.clip = def.Bool("clip", c.clip);
        const nlohmann::json* ctrls = def.Find("controllers");
        if (ctrls && !ctrls->is_array()) return def.Fail("\"controllers\" must be a list");
        if (ctrls)
            for (std::size_t i = 0; i < ctrls->size(); ++i) {
                Members cd((*ctrls)[i], def.place() + " controller " + std::to_string(i), error);
                if (!cd.Known(kControllerMembers)) return false;
                std::vector<std::string> pages;
                if (const nlohmann::json* p = cd.Find("pages")) {
                    // Page names that are not texts are kept as their JSON form, so a page written
                    // as 3 is named "3".
                    if (!p->is_array() || p->size() > 1000) return cd.Fail("\"pages\" must be a list of at most 1000");
                    for (const auto& page : *p)
                        pages.push_back(page.is_string() ? page.get<std::string>() : page.dump());
                }
                // Every controller starts on page 0 here; its "selected" member is read only in
                // the second pass, after the children have been added.
                c.AddController(cd.Str("name", "c1"), pages, 0);
                if (!cd.ok()) return false;
            }
        if (const nlohmann::json* kids = def.Find("children")) {
            if (!kids->is_array()) return def.Fail("\"children\" must be a list");
            for (const auto& k : *kids) {
                // The child is complete, gear included, before it is added, so one that fails
                // never becomes part of `c`.
                std::shared_ptr<GObject> child = Child(k, c, def.place(), depth);
                if (!child) return false;
                c.AddChild(child);
            }
        }
        if (const nlohmann::json* trs = def.Find("transitions")) {
            if (!trs->is_array()) return def.Fail("\"transitions\" must be a list");
            for (std::size_t ti = 0; ti < trs->size(); ++ti) {
                Members td((*trs)[ti], def.place() + " transition " + std::to_string(ti), error);
                if (!td.Known(kTransitionMembers)) return false;
                auto t = std::make_unique<Transition>();
                t->name = td.Str("name", "t0");
                t->loop = td.Bool("loop", false);
                if (const nlohmann::json* items = td.Find("items")) {
                    if (!items->is_array()) return td.Fail("\"items\" must be a list");
                    for (std::size_t ii = 0; ii < items->size(); ++ii) {
                        const nlohmann::json& id = (*items)[ii];
                        Members im(id, td.place() + " item " + std::to_string(ii), error);
                        if (!im.Known(kItemMembers)) return false;
                        Transition::Item item;
                        // Only the name is stored. It is not looked up here, so a target that
                        // matches no child raises no error while building.
                        item.target = im.Str("target");
                        std::string kind = im.Choice("kind", {"alpha", "xy", "scale", "visible", "rotation"});
                        item.kind = kind == "xy"         ? Transition::Kind::XY
                                    : kind == "scale"    ? Transition::Kind::Scale
                                    : kind == "visible"  ? Transition::Kind::Visible
                                    : kind == "rotation" ? Transition::Kind::Rotation
                                                         : Transition::Kind::Alpha;
                        item.time = im.Num("time", 0, 0, 3600);
                        item.duration = im.Num("duration", 0, 0, 3600);
                        // Both ends are stored as a Vec2 whatever the kind. A boolean becomes 1 or
                        // 0 in x, so "to": true gives {1, 0}; a single number fills both parts, so
                        // 0.5 gives {0.5, 0.5}; an absent end is {0, 0}.
                        for (auto [key, slot] : {std::pair{"from", &item.from}, std::pair{"to", &item.to}}) {
                            const nlohmann::json* v = im.Find(key);
                            if (v && v->is_boolean())
                                *slot = {v->get<bool>() ? 1.f : 0.f, 0};
                            else
                                *slot = im.Pair(key, {0, 0});
                        }
                        item.ease = EaseByName(im.Str("ease", "QuadOut"));
                        if (!im.ok()) return false;
                        t->items.push_back(item);
                    }
                }
                if (!td.ok()) return false;
                // Ownership moves to the component, so `t` must not be used after this.
                c.AddTransition(std::move(t));
            }
        }
        // Controllers' initial pages, now that the children (and their gears) exist.
        if (ctrls)
            for (std::size_t i = 0; i < ctrls->size(); ++i) {
                // The place is built the same way as in the first pass, so both passes report a
                // fault in controller 0 under the same words.
                Members cd((*ctrls)[i], def.place() + " controller " + std::to_string(i), error);
                if (Controller* ctl = c.GetController(cd.Str("name", "c1"))) {
                    // The upper limit is the last page, so three pages allow 0 to 2. With no pages
                    // the max keeps the range at 0 to 0 instead of ending at -1.
                    int sel = cd.Int("selected", 0, 0, std::max(0, ctl->pageCount() - 1));
                    if (!cd.ok()) return false;
                    // Page 0 needs no call because the first pass already created the controller
                    // there.
                    if (sel != 0) ctl->SetSelectedIndex(sel);
                }
            }
        // Run once for all controllers, including those left on page 0, for which no page was
        // selected above.
        c.ApplyGears();
        // The members below belong to one kind each and are read only when the component is of
        // that kind; the as... calls give null for the others.
        if (auto* list = c.asList()) {
            list->defaultItem = def.Str("item", list->defaultItem);
            std::string layout = def.Choice("layout", {"row", "column", "flow"});
            list->layout = layout == "column" ? ListLayout::Column
                           : layout == "flow" ? ListLayout::Flow
                                              : ListLayout::Row;
            list->columnGap = def.Num("columnGap", 0);
            list->lineGap = def.Num("lineGap", 0);
            // Set before SetNumItems, together with the default item, layout and gaps, so that the
            // list is fully described when it is told how many items it has.
            list->packageName = mPackage;
            int n = def.Int("numItems", 0, 0, 1000);
            if (!def.ok()) return false;
            if (n > 0) {
                *mBuilt += n;
                if (!Count()) return false;
                list->SetNumItems(n);
            }
        }
        if (auto* bar = c.asProgress()) {
            bar->max = def.Num("max", 100, -1e9f, 1e9f);
            bar->barName = def.Str("bar", "bar");
            bar->SetValue(def.Num("value", 0, -1e9f, 1e9f));
        }
        if (auto* button = c.asButton()) button->pressedScale = def.Num("pressedScale", button->pressedScale, 0, 100);
        // The reads since the last check have only recorded their faults, so this is where a bad
        // bar or button member fails the component.
        return def.ok();
    }

    // Builds one child of `owner`, which must already have its controllers. The steps are: read
    // the type, check the member names, create the object for its type, then apply the members
    // common to all types, the relations and the gear. The caller adds the result to the owner.
    std::shared_ptr<GObject> Child(const nlohmann::json& j, GComponent& owner, const std::string& ownerPlace,
                                   int depth) {
        if (!j.is_object()) return Fail(ownerPlace + ": each child must be an object");
        // The name is read by hand because it forms part of the place that Members needs. Asking
        // contains first matters: operator[] on a const JSON object requires the key to exist. A
        // child with no usable name appears as "?" in messages.
        std::string childName = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "?";
        Members d(j, ownerPlace + "/" + childName, error);
        if (!Count()) return nullptr;
        const std::string type =
            d.Choice("type", {"graph", "image", "text", "component", "button", "list", "progress"});
        if (!d.ok()) return nullptr;
        // A component written in place carries the members of a component definition too.
        const bool inlineComponent = type != "graph" && type != "image" && type != "text" && d.Str("src").empty();
        const bool known =
            inlineComponent
                ? d.Known(kChildMembers, {"opaque", "clip", "controllers", "children", "transitions", "item", "layout",
                                          "columnGap", "lineGap", "numItems", "max", "bar", "value", "pressedScale"})
                : d.Known(kChildMembers);
        if (!known) return nullptr;
        std::shared_ptr<GObject> o;
        if (type == "graph") {
            auto g = std::make_shared<GGraph>();
            std::string shape = d.Choice("shape", {"rect", "ellipse", "roundRect"});
            g->shape = shape == "ellipse"     ? GraphShape::Ellipse
                       : shape == "roundRect" ? GraphShape::RoundRect
                                              : GraphShape::Rect;
            // The fallback is the colour a new object already has, so leaving the member out keeps
            // the class default; the image and text branches do the same.
            g->color = d.Col("color", g->color);
            g->cornerRadius = d.Num("radius", 0, 0, kCoord);
            g->lineColor = d.Col("lineColor", g->lineColor);
            g->lineSize = d.Num("lineSize", 0, 0, 1000);
            o = g;
        } else if (type == "image") {
            auto img = std::make_shared<GImage>();
            img->src = d.Str("src");
            img->color = d.Col("color", img->color);
            img->flipX = d.Bool("flipX", false);
            o = img;
        } else if (type == "text") {
            auto t = std::make_shared<GTextField>();
            // The text goes through the installed text source now, while building, so a source
            // installed later does not change objects that already exist.
            t->SetText(UIPackage::ShownText(d.Str("text")));
            t->font = d.Str("font");
            t->fontSize = d.Num("fontSize", t->fontSize, 1, 1000);
            t->color = d.Col("color", t->color);
            std::string a = d.Choice("align", {"left", "center", "right"});
            std::string v = d.Choice("valign", {"top", "middle", "bottom"});
            t->align = a == "center" ? AlignType::Center : a == "right" ? AlignType::Right : AlignType::Left;
            t->verticalAlign = v == "middle"   ? VertAlignType::Middle
                               : v == "bottom" ? VertAlignType::Bottom
                                               : VertAlignType::Top;
            t->outline = d.Num("outline", 0, 0, 100);
            t->outlineColor = d.Col("outlineColor", t->outlineColor);
            t->bold = d.Bool("bold", false);
            o = t;
        } else {
            std::string src = d.Str("src");
            // With a `src` the kind comes from the definition it names, not from this child's
            // "type", which here only has to be one of the component types.
            if (!src.empty()) {
                std::string pkg = mPackage, comp = src;
                // Splits at the first slash: "Common/Close" is component Close of package Common,
                // while plain "Close" is looked up in the package being built. Any further slash
                // stays in the component name.
                if (auto slash = src.find('/'); slash != std::string::npos) {
                    pkg = src.substr(0, slash);
                    comp = src.substr(slash + 1);
                }
                // The nested builder has its own error string, so its fault has to be copied with
                // Fail below. That text already names the inner package and component, so no place
                // is added.
                PackageBuilder nested(mRoot, pkg, mBuilt);
                if (!mRoot.FindPackage(pkg)) return Fail("package \"" + pkg + "\" is not added");
                o = nested.Component(comp, depth + 1);
                if (!o) return Fail(nested.error);
                // A title is applied only when the result really is a button; Find tells an absent
                // title, which leaves the button's own, from an empty one, which replaces it.
                if (auto* button = o->asButton(); button && d.Find("title"))
                    button->SetTitle(UIPackage::ShownText(d.Str("title")));
            } else {
                auto c = MakeComponentOfKind(type);
                c->packageName = mPackage;
                // Set before the fill, so that children are added to a component that already has
                // its size. The common code below reads the same two members again and arrives at
                // the same size.
                c->SetSize(d.Num("width", 0, 0, kCoord), d.Num("height", 0, 0, kCoord));
                if (!FillComponent(*c, d, depth)) return nullptr;
                if (auto* button = c->asButton(); button && d.Find("title"))
                    button->SetTitle(UIPackage::ShownText(d.Str("title")));
                o = c;
            }
        }
        // From here on members are read and applied without checking each one. A fault makes the
        // later reads return their fallbacks, and the final ok() check then discards the object,
        // so those values are never seen.
        o->name = d.Str("name", o->name);
        // The fallback is the object's present size, so a `src` component keeps the size from its
        // own definition unless the child gives a width or height; each can be replaced alone.
        const float w = d.Num("width", o->width(), 0, kCoord), h = d.Num("height", o->height(), 0, kCoord);
        o->SetSize(w, h);
        o->SetPosition(d.Num("x", 0), d.Num("y", 0));
        Vec2 pv = d.Pair("pivot", o->pivot(), -100, 100);
        o->SetPivot(pv.x, pv.y);
        Vec2 sc = d.Pair("scale", {1, 1}, -1000, 1000);
        o->SetScale(sc.x, sc.y);
        o->SetRotation(d.Num("rotation", 0));
        o->SetAlpha(d.Num("alpha", 1, 0, 1));
        o->SetVisible(d.Bool("visible", true));
        o->SetTouchable(d.Bool("touchable", true));
        if (const nlohmann::json* r = d.Find("relations")) {
            Members rm(*r, d.place() + " relations", error);
            if (!rm.Known(kRelationMembers)) return nullptr;
            Relations rel;
            // Choice has checked the name, so PickRelation finds it. Leaving out x gives left and
            // leaving out y gives top, the first entries of both lists.
            rel.x = PickRelation(rm.Choice("x", {"left", "right", "center", "width"}), kXRelations);
            rel.y = PickRelation(rm.Choice("y", {"top", "bottom", "middle", "height"}), kYRelations);
            rel.safe = rm.Bool("safe", false);
            if (!rm.ok()) return nullptr;
            o->SetRelations(rel);
        }
        if (const nlohmann::json* g = d.Find("gear")) {
            Members gm(*g, d.place() + " gear", error);
            if (!gm.Known(kGearMembers)) return nullptr;
            // The controller is looked up in the owner, not in the child, even when the child is a
            // component with controllers of its own. The default name "c1" is the same one
            // FillComponent gives an unnamed controller, so the two meet.
            Controller* ctl = owner.GetController(gm.Str("controller", "c1"));
            if (!gm.ok()) return nullptr;
            if (!ctl) return Fail(d.place() + ": gear names no controller of its component");
            auto& gear = o->gear();
            // A plain pointer to a controller held by the owner; it must stay valid for as long as
            // the gear is used.
            gear.controller = ctl;
            // Shared limit for the three gear members below: with four pages the valid numbers are
            // 0 to 3, and with none only 0 is accepted.
            const int lastPage = std::max(0, ctl->pageCount() - 1);
            if (const nlohmann::json* vis = gm.Find("visible")) {
                if (!vis->is_array()) return Fail(gm.place() + ": \"visible\" must be a list of page numbers");
                for (const auto& p : *vis) {
                    std::optional<long long> page = CheckedInt(p, 0, lastPage);
                    if (!page)
                        return Fail(gm.place() + ": \"visible\" page " + p.dump() +
                                    " must be a page number from 0 to " + std::to_string(lastPage));
                    gear.visiblePages.push_back(static_cast<int>(*page));
                }
            }
            // JSON object keys are texts, so page numbers have to be parsed. The whole key must be
            // used up: "2" gives 2, while "2a", "+2" and an empty key are refused. On failure the
            // fault is recorded and `out` is left as it was.
            auto pageOf = [&](const std::string& key, int& out) {
                int n = -1;
                auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
                if (ec != std::errc() || end != key.data() + key.size() || n < 0 || n > lastPage) {
                    Fail(gm.place() + ": page \"" + key + "\" must be a page number from 0 to " +
                         std::to_string(lastPage));
                    return false;
                }
                out = n;
                return true;
            };
            if (const nlohmann::json* xys = gm.Find("xy")) {
                if (!xys->is_object()) return Fail(gm.place() + ": \"xy\" must map pages to positions");
                for (auto& [page, xy] : xys->items()) {
                    int n = 0;
                    if (!pageOf(page, n)) return nullptr;
                    Vec2 v;
                    std::string err = detail::ReadValue(xy, v);
                    // The range is checked here because the value is read with ReadValue and not
                    // through Members::Pair. An error already found is kept and not replaced by
                    // the range message.
                    if (err.empty() && (std::fabs(v.x) > kCoord || std::fabs(v.y) > kCoord)) err = "out of range";
                    if (!err.empty()) return Fail(gm.place() + ": \"xy\" page " + page + ": " + err);
                    gear.positions.emplace_back(n, v);
                }
            }
            if (const nlohmann::json* looks = gm.Find("look")) {
                if (!looks->is_object()) return Fail(gm.place() + ": \"look\" must map pages to looks");
                for (auto& [page, look] : looks->items()) {
                    int n = 0;
                    if (!pageOf(page, n)) return nullptr;
                    Members lm(look, gm.place() + " look " + page, error);
                    if (!lm.Known(kLookMembers)) return nullptr;
                    // A look that leaves out a member gets full alpha and no graying. The entry is
                    // stored before the check below; if that fails, the whole object is dropped
                    // with it.
                    gear.looks.push_back({n, lm.Num("alpha", 1, 0, 1), lm.Bool("grayed", false)});
                    if (!lm.ok()) return nullptr;
                }
            }
        }
        // Catches the faults recorded by the unchecked reads above, so an object with a bad member
        // is never handed to the owner.
        if (!d.ok()) return nullptr;
        return o;
    }

    GRoot& mRoot;
    std::string mPackage;
    int mOwnCount = 0;
    int* mBuilt;
};

namespace detail {

// Each call starts a new builder and so a new object count. `error` is overwritten in both cases:
// empty when an object is returned, and the first fault when the result is null.
std::shared_ptr<GObject> BuildPackageComponent(GRoot& root, const std::string& package, const std::string& component,
                                               std::string& error) {
    PackageBuilder b(root, package);
    std::shared_ptr<GObject> o = b.Component(component);
    error = b.error;
    return o;
}

}  // namespace detail

}  // namespace engine
