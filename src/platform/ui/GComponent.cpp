#include "platform/ui/GComponent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Debug.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/UIText.h"

namespace engine {

namespace {
Color Fade(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
Color Gray(Color c) {
    float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {l, l, l, c.a};
}
void Corners(const UIDrawState& s, float w, float h, Vec2 out[4]) {
    out[0] = s.Apply({0, 0});
    out[1] = s.Apply({w, 0});
    out[2] = s.Apply({w, h});
    out[3] = s.Apply({0, h});
}
}  // namespace

// ---- Controller -----------------------------------------------------------------------

void Controller::SetSelectedIndex(int index) {
    if (pages.empty()) return;
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == mSelected) return;
    mSelected = index;
    if (owner) owner->ApplyGears();
    if (onChanged) onChanged();
}

std::string Controller::selectedPage() const {
    return mSelected >= 0 && mSelected < pageCount() ? pages[static_cast<std::size_t>(mSelected)] : std::string();
}

void Controller::SetSelectedPage(std::string_view page) {
    for (int i = 0; i < pageCount(); ++i)
        if (pages[static_cast<std::size_t>(i)] == page) SetSelectedIndex(i);
}

// ---- GComponent ------------------------------------------------------------------------

GComponent::GComponent() = default;
GComponent::~GComponent() {
    for (auto& c : mChildren) c->mParent = nullptr;
}

GObject* GComponent::AddChild(std::shared_ptr<GObject> child) { return AddChildAt(std::move(child), numChildren()); }

GObject* GComponent::AddChildAt(std::shared_ptr<GObject> child, int index) {
    if (!child) return nullptr;
    GObject* raw = child.get();
    if (raw->mParent == this) {
        auto it = std::find_if(mChildren.begin(), mChildren.end(), [&](auto& c) { return c.get() == raw; });
        std::shared_ptr<GObject> keep = *it;
        mChildren.erase(it);
        index = std::clamp(index, 0, numChildren());
        mChildren.insert(mChildren.begin() + index, std::move(keep));
        return raw;
    }
    if (raw->mParent) raw->mParent->RemoveChild(raw);
    raw->mParent = this;
    index = std::clamp(index, 0, numChildren());
    mChildren.insert(mChildren.begin() + index, std::move(child));
    return raw;
}

std::shared_ptr<GObject> GComponent::RemoveChild(GObject* child) {
    auto it = std::find_if(mChildren.begin(), mChildren.end(), [&](auto& c) { return c.get() == child; });
    if (it == mChildren.end()) return nullptr;
    std::shared_ptr<GObject> keep = *it;
    mChildren.erase(it);
    keep->mParent = nullptr;
    return keep;
}

void GComponent::RemoveChildren() {
    for (auto& c : mChildren) c->mParent = nullptr;
    mChildren.clear();
}

GObject* GComponent::GetChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return mChildren[static_cast<std::size_t>(index)].get();
}

GObject* GComponent::GetChild(std::string_view childName) const {
    for (const auto& c : mChildren)
        if (c->name == childName) return c.get();
    return nullptr;
}

GObject* GComponent::GetChildByPath(std::string_view path) const {
    const GComponent* cur = this;
    GObject* found = nullptr;
    while (!path.empty()) {
        std::size_t cut = path.find_first_of("./");
        std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        if (!cur) return nullptr;
        found = cur->GetChild(part);
        if (!found) return nullptr;
        cur = found->asCom();
    }
    return found;
}

int GComponent::GetChildIndex(const GObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (mChildren[static_cast<std::size_t>(i)].get() == child) return i;
    return -1;
}

std::shared_ptr<GObject> GComponent::SharedChild(const GObject* child) const {
    for (const auto& c : mChildren)
        if (c.get() == child) return c;
    return nullptr;
}

Controller* GComponent::GetController(std::string_view n) const {
    for (const auto& c : mControllers)
        if (c->name == n) return c.get();
    return nullptr;
}

Controller* GComponent::AddController(std::string n, std::vector<std::string> pages, int selected) {
    auto c = std::make_unique<Controller>();
    c->name = std::move(n);
    c->pages = std::move(pages);
    c->owner = this;
    Controller* raw = c.get();
    mControllers.push_back(std::move(c));
    if (selected != 0) raw->SetSelectedIndex(selected);
    return raw;
}

Transition* GComponent::GetTransition(std::string_view n) const {
    for (const auto& t : mTransitions)
        if (t->name == n) return t.get();
    return nullptr;
}

Transition* GComponent::AddTransition(std::unique_ptr<Transition> t) {
    t->owner = this;
    mTransitions.push_back(std::move(t));
    return mTransitions.back().get();
}

bool GComponent::HitTestLocal(Vec2 local) const { return opaque && GObject::HitTestLocal(local); }

void GComponent::DrawSelf(RenderModule& module, const UIDrawState& state) {
    if (clip) {
        Vec2 a = state.Apply({0, 0}), b = state.Apply({mWidth, mHeight});
        module.SetClip(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    // Children may be added or removed by nothing during drawing; a plain walk is fine.
    for (const auto& c : mChildren) c->Draw(module, state);
    if (clip) module.SetClip(0, 0, 0, 0);
}

void GComponent::Advance(float dt) {
    for (auto& t : mTransitions) t->Advance(dt);
    // A child may remove itself while it advances: then the next child has
    // moved into its place and must not be skipped.
    for (std::size_t i = 0; i < mChildren.size();) {
        GObject* c = mChildren[i].get();
        std::shared_ptr<GObject> keep = mChildren[i];
        c->Advance(dt);
        if (i < mChildren.size() && mChildren[i].get() == c) ++i;
    }
}

void GComponent::ApplyGears() {
    for (auto& c : mChildren) c->ApplyGear();
}

// ---- GGraph -----------------------------------------------------------------------------

void GGraph::DrawSelf(RenderModule& module, const UIDrawState& s) {
    Color fill = Fade(grayed ? Gray(color) : color, s.alpha);
    if (fill.a <= 0.0f && lineSize <= 0) return;
    const bool axisAligned = std::fabs(s.b) < 1e-6f && std::fabs(s.c) < 1e-6f;
    if (shape == GraphShape::Ellipse) {
        Vec2 c = s.Apply({mWidth * 0.5f, mHeight * 0.5f});
        float rx = std::fabs(s.a) * mWidth * 0.5f, ry = std::fabs(s.d) * mHeight * 0.5f;
        if (!axisAligned) {
            rx = std::hypot(s.a, s.b) * mWidth * 0.5f;
            ry = std::hypot(s.c, s.d) * mHeight * 0.5f;
        }
        if (lineSize > 0) {
            float l = lineSize * std::hypot(s.a, s.b);
            module.FillEllipse(c.x, c.y, rx, ry, Fade(lineColor, s.alpha), 48);
            module.FillEllipse(c.x, c.y, std::max(0.0f, rx - l), std::max(0.0f, ry - l), fill, 48);
        } else {
            module.FillEllipse(c.x, c.y, rx, ry, fill, 48);
        }
        return;
    }
    if (shape == GraphShape::RoundRect && axisAligned) {
        Vec2 a = s.Apply({0, 0}), b = s.Apply({mWidth, mHeight});
        float x = std::min(a.x, b.x), y = std::min(a.y, b.y), w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
        float r = cornerRadius * std::fabs(s.a);
        if (lineSize > 0) {
            float l = lineSize * std::fabs(s.a);
            module.FillRoundedRect(x, y, w, h, r, Fade(lineColor, s.alpha));
            module.FillRoundedRect(x + l, y + l, w - 2 * l, h - 2 * l, std::max(0.0f, r - l), fill);
        } else {
            module.FillRoundedRect(x, y, w, h, r, fill);
        }
        return;
    }
    Vec2 c[4];
    if (lineSize > 0) {
        Corners(s, mWidth, mHeight, c);
        module.FillConvex(c, 4, Fade(lineColor, s.alpha));
        UIDrawState inner = s;
        inner.tx = s.Apply({lineSize, lineSize}).x;
        inner.ty = s.Apply({lineSize, lineSize}).y;
        Corners(inner, mWidth - 2 * lineSize, mHeight - 2 * lineSize, c);
    } else {
        Corners(s, mWidth, mHeight, c);
    }
    module.FillConvex(c, 4, fill);
}

bool GGraph::HitTestLocal(Vec2 p) const {
    if (!GObject::HitTestLocal(p)) return false;
    if (shape != GraphShape::Ellipse) return true;
    float dx = (p.x - mWidth * 0.5f) / (mWidth * 0.5f), dy = (p.y - mHeight * 0.5f) / (mHeight * 0.5f);
    return dx * dx + dy * dy <= 1.0f;
}

// ---- GImage -----------------------------------------------------------------------------

void GImage::DrawSelf(RenderModule& module, const UIDrawState& s) {
    if (src.empty()) return;
    Vec2 c[4];
    Corners(s, mWidth, mHeight, c);
    int pw = static_cast<int>(std::ceil(Vec2::Distance(c[0], c[1])));
    int ph = static_cast<int>(std::ceil(Vec2::Distance(c[0], c[3])));
    // Round the raster size up so small scale tweens reuse the same texture.
    pw = std::max(8, (pw + 15) / 16 * 16);
    ph = std::max(8, (ph + 15) / 16 * 16);
    TextureRef t = module.LoadTexture(src, pw, ph);
    if (!t) return;
    Color col = Fade(grayed ? Gray(color) : color, s.alpha);
    module.DrawQuad(t.get(), c, col, {flipX ? 1.0f : 0.0f, 0}, {flipX ? 0.0f : 1.0f, 1});
}

// ---- GTextField -----------------------------------------------------------------------------

void GTextField::SetText(std::string t) {
    mText = std::move(t);
    mTemplate = mText;
}

GTextField& GTextField::SetVar(std::string_view n, std::string_view value) {
    mVars[std::string(n)] = std::string(value);
    return *this;
}

void GTextField::FlushVars() {
    std::string out;
    const std::string& t = mTemplate;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '{') {
            std::size_t close = t.find('}', i);
            if (close != std::string::npos) {
                std::string_view key(t.data() + i + 1, close - i - 1);
                auto it = mVars.find(key);
                if (it != mVars.end()) {
                    out += it->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += t[i++];
    }
    mText = std::move(out);
}

void GTextField::DrawSelf(RenderModule& module, const UIDrawState& s) {
    if (mText.empty()) return;
    const float scale = std::hypot(s.a, s.b);
    const int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    const int outlinePx = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * scale))) : 0;
    UIText::Line line = UIText::Render(module, mText, font, px, bold, color, outlinePx, outlineColor);
    if (!line.texture) return;
    // Place the rendered text inside the field by its alignment (in field units).
    const float tw = static_cast<float>(line.texture->width()) / scale;
    const float th = static_cast<float>(line.texture->height()) / scale;
    float ox = 0, oy = 0;
    if (align == AlignType::Center) ox = (mWidth - tw) * 0.5f;
    if (align == AlignType::Right) ox = mWidth - tw;
    if (verticalAlign == VertAlignType::Middle) oy = (mHeight - th) * 0.5f;
    if (verticalAlign == VertAlignType::Bottom) oy = mHeight - th;
    Vec2 c[4] = {s.Apply({ox, oy}), s.Apply({ox + tw, oy}), s.Apply({ox + tw, oy + th}), s.Apply({ox, oy + th})};
    module.DrawQuad(line.texture.get(), c, {1, 1, 1, s.alpha});
}

// ---- GButton ------------------------------------------------------------------------------

GButton::GButton() {
    onTouchBegin.Add([this](UIEvent&) { SetPressed(true); });
    onTouchEnd.Add([this](UIEvent&) { SetPressed(false); });
}

std::string GButton::title() const {
    if (auto* t = GetChild("title"))
        if (auto* tf = const_cast<GObject*>(t)->asTextField()) return tf->text();
    return {};
}

void GButton::SetTitle(std::string t) {
    if (auto* c = GetChild("title"))
        if (auto* tf = c->asTextField()) tf->SetText(std::move(t));
}

void GButton::SetPressed(bool p) {
    mPressed = p;
    if (Controller* c = GetController("button")) c->SetSelectedPage(p ? "down" : "up");
}

bool GButton::HitTestLocal(Vec2 local) const { return GObject::HitTestLocal(local); }

void GButton::DrawSelf(RenderModule& module, const UIDrawState& state) {
    if (mPressed && !GetController("button") && pressedScale != 1.0f) {
        // Shrink around the centre while pressed.
        UIDrawState s = state;
        const float cx = mWidth * 0.5f, cy = mHeight * 0.5f;
        Vec2 centre = state.Apply({cx, cy});
        s.a *= pressedScale;
        s.b *= pressedScale;
        s.c *= pressedScale;
        s.d *= pressedScale;
        Vec2 moved = s.Apply({cx, cy});
        s.tx += centre.x - moved.x;
        s.ty += centre.y - moved.y;
        GComponent::DrawSelf(module, s);
        return;
    }
    GComponent::DrawSelf(module, state);
}

// ---- GList -----------------------------------------------------------------------------------

void GList::SetNumItems(int n) {
    n = std::max(0, n);
    while (numChildren() > n) RemoveChild(GetChildAt(numChildren() - 1));
    while (numChildren() < n) {
        std::string pkg = packageName, comp = defaultItem;
        if (auto slash = defaultItem.find('/'); slash != std::string::npos) {
            pkg = defaultItem.substr(0, slash);
            comp = defaultItem.substr(slash + 1);
        }
        std::shared_ptr<GObject> item = UIPackage::CreateObject(pkg, comp);
        if (!item) break;  // logged by the package
        AddChild(std::move(item));
    }
    if (itemRenderer)
        for (int i = 0; i < numChildren(); ++i) itemRenderer(i, *GetChildAt(i));
    Layout();
}

void GList::Layout() {
    float x = 0, y = 0, rowH = 0;
    for (int i = 0; i < numChildren(); ++i) {
        GObject* c = GetChildAt(i);
        if (layout == ListLayout::Row) {
            c->SetPosition(x, 0);
            x += c->width() + columnGap;
        } else if (layout == ListLayout::Column) {
            c->SetPosition(0, y);
            y += c->height() + lineGap;
        } else {
            if (x > 0 && x + c->width() > mWidth) {
                x = 0;
                y += rowH + lineGap;
                rowH = 0;
            }
            c->SetPosition(x, y);
            x += c->width() + columnGap;
            rowH = std::max(rowH, c->height());
        }
    }
}

// ---- GProgressBar ------------------------------------------------------------------------------

void GProgressBar::SetValue(float v) {
    mValue = std::clamp(v, 0.0f, max > 0 ? max : 0.0f);
    GObject* bar = GetChild(barName);
    if (!bar) return;
    if (mBarFullWidth < 0) mBarFullWidth = bar->width();
    bar->SetSize(max > 0 ? mBarFullWidth * mValue / max : 0.0f, bar->height());
}

// ---- Transition ---------------------------------------------------------------------------------

float Transition::totalDuration() const {
    float end = 0;
    for (const auto& i : items) end = std::max(end, i.time + i.duration);
    return end;
}

void Transition::Play(std::function<void()> onComplete) {
    if (mPlaying) return;  // the running play goes on
    mPlaying = true;
    mTime = 0;
    mOnComplete = std::move(onComplete);
    ApplyAt(0);
    if (totalDuration() <= 0) Advance(0);
}

void Transition::Stop(bool setToEnd) {
    if (!mPlaying) return;
    if (setToEnd) ApplyAt(totalDuration());
    mPlaying = false;
    mOnComplete = nullptr;
}

void Transition::ApplyAt(float t) {
    if (!owner) return;
    for (const auto& it : items) {
        if (t < it.time && !(t == 0 && it.time == 0)) continue;
        GObject* target = it.target.empty() ? owner : owner->GetChild(it.target);
        if (!target) continue;
        float k = it.duration > 0 ? Clamp01((t - it.time) / it.duration) : 1.0f;
        if (t < it.time) k = 0;
        float e = Ease(it.ease, k);
        Vec2 v = it.from + (it.to - it.from) * e;
        switch (it.kind) {
            case Kind::XY:
                target->SetPosition(v.x, v.y);
                break;
            case Kind::Alpha:
                target->SetAlpha(v.x);
                break;
            case Kind::Scale:
                target->SetScale(v.x, v.y);
                break;
            case Kind::Rotation:
                target->SetRotation(v.x);
                break;
            case Kind::Visible:
                target->SetVisible(k >= 1.0f ? it.to.x > 0.5f : it.from.x > 0.5f);
                break;
        }
    }
}

void Transition::Advance(float dt) {
    if (!mPlaying) return;
    mTime += dt;
    const float total = totalDuration();
    if (mTime + 1e-5f >= total) {
        ApplyAt(total);
        mPlaying = false;
        auto done = std::move(mOnComplete);
        mOnComplete = nullptr;
        if (done) done();
        return;
    }
    ApplyAt(mTime);
}

}  // namespace engine
