/*
 * Gathers triangles into batches for an SDL renderer, either a window's or a software one over a
 * memory surface, and builds each frame from them. The shape calls reduce to quads or triangle
 * fans that end in DrawTriangles, which appends to one pending batch until the texture, the
 * blending or some renderer state changes and Flush sends it. A frame clears the target, draws the
 * active cameras by depth, each through its image effects if it has them, and then runs the
 * overlays. Scale, clip, render target and pending batch are shared state, so code that changes
 * one of them or calls SDL directly must call Flush first.
 */
#include "platform/render/RenderModule.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sstream>

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/core/SafeFile.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuPasses.h"
#include "platform/render/Renderer.h"
#include "platform/render/detail/PngWriter.h"
#include "platform/render/detail/TextureCache.h"
#include "platform/ui/UIText.h"

namespace engine {

namespace {
SDL_Renderer* R(void* p) { return static_cast<SDL_Renderer*>(p); }
// Flush hands the batch to SDL by reinterpreting BatchVertex as SDL_Vertex. Two floats put the
// colour at byte 8, its four bytes put the texture coordinates at 12, and two more floats end the
// vertex at 20. A different SDL_Vertex stops the build here instead of garbling the picture.
static_assert(sizeof(SDL_Vertex) == 20 && offsetof(SDL_Vertex, color) == 8 && offsetof(SDL_Vertex, tex_coord) == 12,
              "batch vertices are laid out as SDL_Vertex");
SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
}  // namespace

RenderModule* RenderModule::sBatchOwner = nullptr;

Texture::~Texture() {
    // A batch still to be sent may draw this texture: send it first.
    RenderModule::FlushIfBatching(mTexture);
    if (mTexture) SDL_DestroyTexture(static_cast<SDL_Texture*>(mTexture));
}

// Static, so that a texture's destructor needs no link to a module. It compares the handle with
// the texture of the batch last started, and a null handle never matches, because untextured
// batches also carry null.
void RenderModule::FlushIfBatching(void* nativeTexture) {
    if (sBatchOwner && nativeTexture && sBatchOwner->mBatchTexture == nativeTexture) sBatchOwner->Flush();
}

bool Image::SavePng(const std::filesystem::path& file, std::string& error) const {
    // The buffer must hold at least width * height * 4 bytes, or the writer would read past its
    // end. The cast comes first so that the product is computed in std::size_t and not in int.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "empty image";
        return false;
    }
    return detail::WritePng(rgba.data(), width, height, file, error);
}

// ---- installation -----------------------------------------------------------------

RenderModule::RenderModule(Engine& engine, void* renderer, void* surface, bool windowed)
    : mEngine(engine), mRenderer(renderer), mSurface(surface), mWindowed(windowed) {
    mTextures = std::make_unique<detail::TextureCache>(
        [](void* e, std::string_view path, std::string& why) {
            return static_cast<Engine*>(e)->GetResources().FileFor(path, "", &why);
        },
        &engine);
    mTextures->Reset(R(renderer));
    mTextures->SetAsync(windowed);
    mTextures->SetMaxPixels(static_cast<long long>(engine.screenWidth()) * engine.screenHeight());
    // Sixteen bytes a screen pixel is four screens of RGBA. At 1920 × 1080 that gives 33,177,600
    // bytes; at 800 × 600 it would be 7,680,000, so the floor of 16,777,216 applies instead.
    // DrawFrame works out the same figure again each frame until SetTextureBudget is called.
    mTextures->SetBudget(
        std::max<std::size_t>(16u << 20, static_cast<std::size_t>(engine.screenWidth()) * engine.screenHeight() * 16));
    mBatch.reserve(4096);
}

RenderModule& RenderModule::InstallHeadless(Engine& engine) {
    // A second install changes nothing: the module already there is returned, even if it is a
    // windowed one.
    if (auto* m = engine.GetModule<RenderModule>()) return *m;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, engine.screenWidth(), engine.screenHeight(), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // The module is installed even when this fails. Its renderer is then null, and the drawing
    // calls return early on that.
    if (!r) Debug::Log(std::string("render: cannot create the software renderer: ") + SDL_GetError());
    auto m = std::unique_ptr<RenderModule>(new RenderModule(engine, r, surface, false));
    m->mOwnsRenderer = true;
    if (r) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return engine.Install(std::move(m));
}

RenderModule& RenderModule::InstallWindow(Engine& engine, void* sdlRenderer) {
    if (auto* m = engine.GetModule<RenderModule>()) return *m;
    // The renderer stays the caller's: mOwnsRenderer keeps its default of false, so OnShutdown
    // does not destroy it.
    auto m = std::unique_ptr<RenderModule>(new RenderModule(engine, sdlRenderer, nullptr, true));
    SDL_SetRenderDrawBlendMode(R(sdlRenderer), SDL_BLENDMODE_BLEND);
    return engine.Install(std::move(m));
}

RenderModule& RenderModule::Of(Engine& engine) { return RequireModule<RenderModule>(engine, "RenderModule"); }

RenderModule* RenderModule::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetModule<RenderModule>() : nullptr;
}

RenderModule::~RenderModule() {
    OnShutdown();
    if (sBatchOwner == this) sBatchOwner = nullptr;
}

// The order matters. The batch is emptied first, so textures destroyed below find nothing to send.
// Textures and targets go before the renderer, because SDL frees a renderer's textures along with
// it, and the surface goes last because the software renderer draws into it. The pointers are
// nulled at the end, so the second run from the destructor does not free them again.
void RenderModule::OnShutdown() {
    // Text lines live on this renderer too.
    mBatch.clear();
    if (mRenderer) DropRenderTargets();
    UIText::ClearCache();
    mTextures->Reset(nullptr);
    if (mOwnsRenderer && mRenderer) SDL_DestroyRenderer(R(mRenderer));
    if (mSurface) SDL_FreeSurface(static_cast<SDL_Surface*>(mSurface));
    mRenderer = nullptr;
    mSurface = nullptr;
    mOwnsRenderer = false;
}

int RenderModule::width() const { return mEngine.screenWidth(); }
int RenderModule::height() const { return mEngine.screenHeight(); }

void RenderModule::EnsureSurfaceSize() {
    // After OnShutdown mOwnsRenderer is false, so a late DrawFrame stops here and does not build a
    // new surface. A surface that could not be created leaves null behind, and the next DrawFrame
    // tries again.
    if (mWindowed || !mOwnsRenderer) return;
    auto* s = static_cast<SDL_Surface*>(mSurface);
    if (s && s->w == width() && s->h == height()) return;
    // The screen size changed: a new surface and renderer (textures belong to the old renderer).
    UIText::ClearCache();
    mBatch.clear();
    mTextures->Reset(nullptr);
    if (mRenderer) DropRenderTargets();
    if (mRenderer) SDL_DestroyRenderer(R(mRenderer));
    if (s) SDL_FreeSurface(s);
    s = SDL_CreateRGBSurfaceWithFormat(0, width(), height(), 32, SDL_PIXELFORMAT_RGBA32);
    mSurface = s;
    mRenderer = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (mRenderer) SDL_SetRenderDrawBlendMode(R(mRenderer), SDL_BLENDMODE_BLEND);
    mTextures->Reset(R(mRenderer));
}

// ---- frames ------------------------------------------------------------------------

void RenderModule::OnEndOfFrame() {
    // Runs ahead of the early return and before this frame's drawing, so it closes the pool's use
    // by the frame drawn before.
    if (mGpu) mGpu->EndFrame();
    if (!mWindowed || !mRenderer) return;
    DrawFrame();
    Flush();
    SDL_RenderPresent(R(mRenderer));
}

void RenderModule::DrawFrame() {
    // May replace the renderer or leave it null, so the null check has to come after it.
    EnsureSurfaceSize();
    if (!mRenderer) return;
    // No raster larger than the screen; the budget follows the screen's size.
    const long long screenPixels = static_cast<long long>(width()) * height();
    mTextures->SetMaxPixels(screenPixels);
    if (!mBudgetSet)
        mTextures->SetBudget(std::max<std::size_t>(16u << 20, static_cast<std::size_t>(screenPixels) * 4 * 4));
    mTextures->Poll(mFramesDrawn);
    // The frame starts from known state, the screen as target and no clip, whatever earlier
    // drawing left set.
    SDL_SetRenderTarget(R(mRenderer), nullptr);
    SetClip(0, 0, 0, 0);
    // The whole window, letterbox bars included; cameras then clear only the game.
    Flush();
    SDL_SetRenderDrawColor(R(mRenderer), 0, 0, 0, 255);
    SDL_RenderClear(R(mRenderer));
    // The loop runs over a copy, so a camera added or removed while another draws does not disturb
    // the iteration, and sorting leaves the registration order in mCameras as it was.
    mCameraScratch.assign(mCameras.begin(), mCameras.end());
    // Insertion sort: stable, in place, and the list is a camera or two.
    for (std::size_t i = 1; i < mCameraScratch.size(); ++i)
        for (std::size_t j = i; j > 0 && mCameraScratch[j]->depth < mCameraScratch[j - 1]->depth; --j)
            std::swap(mCameraScratch[j], mCameraScratch[j - 1]);
    // Lower depths draw first, so a camera of higher depth paints over them; cameras of equal
    // depth keep the order in which they were added.
    for (Camera* c : mCameraScratch)
        if (c->isActiveAndEnabled()) DrawCamera(*c);
    for (std::size_t i = 0; i < mOverlays.size(); ++i) mOverlays[i](*this);
    Flush();
    // Counted only once the frame is complete. Until then the old value serves as the frame number
    // that Poll, LoadTexture and PrefetchTexture pass to the cache, so everything drawn in one
    // frame carries the same number. Capture draws a frame too and so advances the count.
    ++mFramesDrawn;
}

Image RenderModule::Capture() {
    Image img;
    CaptureInto(img);
    return img;
}

bool RenderModule::CaptureInto(Image& img) {
    DrawFrame();
    Flush();
    // Checked after DrawFrame and not before, since a change of screen size can lose the renderer
    // there.
    if (!mRenderer) {
        img = Image{};
        return false;
    }
    img.width = width();
    img.height = height();
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    // SDL_PIXELFORMAT_RGBA32 names the byte order R, G, B, A on any machine, which is the layout
    // of Image. The pitch is four bytes a pixel with no padding, so a width of 800 makes rows of
    // 3200 bytes.
    SDL_RenderReadPixels(R(mRenderer), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4);
    return true;
}

bool RenderModule::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!mRenderer) {
        error = "no renderer";
        return false;
    }
    // The pixels go through buffers kept from one screenshot to the next.
    CaptureInto(mShotScratch);
    return mShotScratch.SavePng(file, error);
}

// ---- textures ------------------------------------------------------------------------

Vec2 RenderModule::NaturalSize(std::string_view path) { return mTextures->NaturalSize(path); }

TextureRef RenderModule::LoadTexture(std::string_view path, int pixelWidth, int pixelHeight) {
    return mTextures->Get(path, pixelWidth, pixelHeight, mFramesDrawn);
}

void RenderModule::PrefetchTexture(std::string_view path, int pixelWidth, int pixelHeight) {
    mTextures->Prefetch(path, pixelWidth, pixelHeight, mFramesDrawn);
}

void RenderModule::PrefetchTree(const GameObject& root) {
    Camera* camera = MainCamera();
    // Without a camera there is no view to work out sizes from, and without the worker nothing
    // would be made ahead of time, so the tree is not even walked.
    if (!camera || !mTextures->async()) return;
    std::vector<Renderer*> renderers;
    root.GetComponentsInChildren<Renderer>(renderers, /*includeInactive=*/true);
    for (const Renderer* r : renderers) r->Prefetch(*this, *camera);
}

void RenderModule::WarmTemplates(std::initializer_list<std::string_view> paths, const Transform* standIn) {
    if (!backgroundRasterisation()) return;
    std::vector<std::shared_ptr<const Template>> templates;
    for (std::string_view path : paths) templates.push_back(Resources::Load(path));
    World& world = mEngine.GetWorld();
    GameObject* ahead = world.CreateGameObject("WarmAhead");
    // Must come before anything is instantiated under it: the copies are then born below an
    // inactive parent and do not wake.
    ahead->SetActive(false);
    if (standIn) {
        ahead->transform().SetPosition(standIn->position());
        ahead->transform().SetRotation(standIn->rotation());
        ahead->transform().SetLocalScale(standIn->lossyScale());
    }
    // A path that failed to load left a null entry, which is skipped, so the others are still
    // warmed.
    for (const auto& t : templates)
        if (t) Instantiate(t, &ahead->transform());
    PrefetchTree(*ahead);
    world.DestroyImmediate(ahead);
#if defined(__GLIBC__)
    // What the copy and the play so far freed goes back to the system before the warmed
    // pictures arrive, rather than staying in the heap's free lists.
    malloc_trim(0);
#endif
}

std::size_t RenderModule::cachedTextures() const { return mTextures->count(); }
std::size_t RenderModule::cachedTextureBytes() const { return mTextures->bytes(); }
void RenderModule::SetTextureBudget(std::size_t bytes) {
    // From here on DrawFrame leaves the budget alone; otherwise the next frame would put back the
    // one derived from the screen's size.
    mBudgetSet = true;
    mTextures->SetBudget(bytes);
}
void RenderModule::ForEachCachedTexture(const std::function<void(std::string_view, int, int)>& fn) const {
    mTextures->ForEach(fn);
}
double RenderModule::rasterMilliseconds() const { return mTextures->mainThreadRasterMs(); }
long long RenderModule::rasterisations() const { return mTextures->rasterisations(); }
void RenderModule::SetBackgroundRasterisation(bool on) { mTextures->SetAsync(on); }
bool RenderModule::backgroundRasterisation() const { return mTextures->async(); }
void RenderModule::FinishBackgroundRasters() { mTextures->WaitIdle(mFramesDrawn); }

// Gives null without a renderer, for an image with no area, or when SDL cannot make the texture.
// Otherwise the reference owns the SDL texture, and ~Texture destroys it when the last reference
// goes.
TextureRef RenderModule::MakeTexture(const Image& image) {
    if (!mRenderer || image.width <= 0 || image.height <= 0) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(R(mRenderer), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return std::make_shared<Texture>(t, image.width, image.height);
}

// ---- drawing -------------------------------------------------------------------------

void RenderModule::Clear(Color c) {
    if (!mRenderer) return;
    Flush();
    SDL_Renderer* r = R(mRenderer);
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(r, s.r, s.g, s.b, s.a);
    // Headless, or inside a render target, the whole target is the picture, so a plain clear will
    // do. SDL_RenderClear ignores the viewport, which is why it cannot be used for the letterboxed
    // window.
    if (!mWindowed || SDL_GetRenderTarget(r)) {
        SDL_RenderClear(r);
        return;
    }
    // On screen the game may sit in a letterbox (the platform's viewport):
    // clear only the game's rectangle, like a clear ignoring any clip, so
    // the bars stay black.
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
    if (clipped) SDL_RenderGetClipRect(r, &clip);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(r, &mode);
    // Without blending the fill replaces what is there, alpha included, as a clear does; with
    // blending a half-transparent clear colour would let the old picture show through. The blend
    // mode and the clip are both put back afterwards.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, mode);
    if (clipped) SDL_RenderSetClipRect(r, &clip);
}

// With nothing gathered this costs nothing and does not count as a batch. Without a renderer the
// vertices are dropped, so they cannot pile up or reach a later renderer.
void RenderModule::Flush() {
    if (mBatch.empty() || !mRenderer) {
        mBatch.clear();
        return;
    }
    auto* t = static_cast<SDL_Texture*>(mBatchTexture);
    // Textures rest in blend mode between batches. An opaque batch switches its texture to no
    // blending just for this one call and then puts blending back, so the next ordinary draw of
    // the same texture still blends.
    if (t && mBatchOpaque) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    // With no index list SDL takes the vertices three by three in order, so each caller must add
    // whole triangles or every later one in the batch would be shifted.
    SDL_RenderGeometry(R(mRenderer), t, reinterpret_cast<const SDL_Vertex*>(mBatch.data()),
                       static_cast<int>(mBatch.size()), nullptr, 0);
    if (t && mBatchOpaque) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    mBatch.clear();
    ++mBatches;
}

void RenderModule::DrawTriangles(const Texture* texture, const DrawVertex* v, int count) {
    if (!mRenderer || count < 3) return;
    void* t = texture ? texture->native() : nullptr;
    const bool opaque = t && mOpaque;
    // A batch holds one texture and one blending choice. Draws with textures A, A, B, A therefore
    // go out as three batches, which keeps the painting order. An untextured draw is never opaque,
    // so it joins other untextured ones whatever SetOpaque says.
    if (t != mBatchTexture || opaque != mBatchOpaque) {
        Flush();
        mBatchTexture = t;
        mBatchOpaque = opaque;
        sBatchOwner = this;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Color c = ToSdl(v[i].color);
        mBatch.push_back({v[i].position.x, v[i].position.y, c.r, c.g, c.b, c.a, v[i].uv.x, v[i].uv.y});
    }
    if (mTrackBounds) {
        for (int i = 0; i < count; ++i) {
            // SDL applies the render scale when it draws, so it is applied here by hand to get
            // target pixels: x = 10 at scale 0.5 counts as 5.
            const float x = v[i].position.x * mScaleX, y = v[i].position.y * mScaleY;
            mBounds[0] = std::min(mBounds[0], x);
            mBounds[1] = std::min(mBounds[1], y);
            mBounds[2] = std::max(mBounds[2], x);
            mBounds[3] = std::max(mBounds[3], y);
        }
    }
}

void RenderModule::BeginDrawnBounds() {
    mTrackBounds = true;
    // The box starts inside out, from plus infinity to minus infinity, so the first vertex sets
    // all four sides. If none comes it stays inverted, and EndDrawnBounds reads that as nothing
    // drawn.
    mBounds[0] = mBounds[1] = std::numeric_limits<float>::infinity();
    mBounds[2] = mBounds[3] = -std::numeric_limits<float>::infinity();
}

bool RenderModule::EndDrawnBounds(float& x0, float& y0, float& x1, float& y1) {
    mTrackBounds = false;
    if (!(mBounds[0] <= mBounds[2]) || !(mBounds[1] <= mBounds[3])) return false;
    x0 = mBounds[0];
    y0 = mBounds[1];
    x1 = mBounds[2];
    y1 = mBounds[3];
    return true;
}

// Axis-aligned quads (nearly every sprite, ground tile and UI image) land on
// whole pixels. Each edge is rounded, never the size, so pieces that share an
// edge share the rounded edge and meet without a gap or an overlap at any
// position and scale. (SDL's software renderer turns such quads into
// rectangles and truncates their position and size separately, which leaves
// a one-pixel seam between neighbours at fractional positions.) Rotated quads
// are left as they are. `sx`, `sy` is the render scale: edges land on the
// target's pixels, not on the pixels of the coordinates drawn in.
bool RenderModule::SnapToPixels(const Vec2 in[4], Vec2 out[4], float sx, float sy) {
    constexpr float kSlack = 1e-3f;  // pixels: rounding noise of an unrotated transform
    auto same = [](float a, float b) { return std::fabs(a - b) <= kSlack; };
    // Corners go round the quad; either its first side is horizontal, or (a quarter turn) vertical.
    const bool level =
        same(in[0].y, in[1].y) && same(in[1].x, in[2].x) && same(in[2].y, in[3].y) && same(in[3].x, in[0].x);
    const bool upright =
        same(in[0].x, in[1].x) && same(in[1].y, in[2].y) && same(in[2].x, in[3].x) && same(in[3].y, in[0].y);
    if (!level && !upright) return false;
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones, before the division below.
    if (!(sx > 0.0f) || !(sy > 0.0f)) return false;
    // The quad's two x edges and two y edges.
    const float xa = in[0].x, xb = in[2].x, ya = in[0].y, yb = in[2].y;
    auto snap = [](float v, float scale) { return std::round(v * scale) / scale; };
    // At scale 1 a quad from 10.4 to 20.6 becomes 10 to 21, and a neighbour that starts at 20.6
    // starts at 21 too. At scale 2 an edge at 10.3 is pixel 20.6, rounds to 21 and comes back as
    // 10.5.
    float Xa = snap(xa, sx), Xb = snap(xb, sx), Ya = snap(ya, sy), Yb = snap(yb, sy);
    if (!std::isfinite(Xa) || !std::isfinite(Xb) || !std::isfinite(Ya) || !std::isfinite(Yb)) return false;
    // A sliver thinner than a pixel keeps its own edges rather than vanishing.
    if (Xa == Xb && xa != xb) Xa = xa, Xb = xb;
    if (Ya == Yb && ya != yb) Ya = ya, Yb = yb;
    // The corners go out in the order they came in, so the texture coordinates that DrawQuad pairs
    // with them by index still fit. In an upright quad the first side runs along y, hence corner 1
    // at Xa, Yb.
    if (level) {
        out[0] = {Xa, Ya};
        out[1] = {Xb, Ya};
        out[2] = {Xb, Yb};
        out[3] = {Xa, Yb};
    } else {
        out[0] = {Xa, Ya};
        out[1] = {Xa, Yb};
        out[2] = {Xb, Yb};
        out[3] = {Xb, Ya};
    }
    return true;
}

void RenderModule::DrawQuad(const Texture* texture, const Vec2 corners[4], Color color, Vec2 uvMin, Vec2 uvMax) {
    const Color colors[4] = {color, color, color, color};
    DrawQuad(texture, corners, colors, uvMin, uvMax);
}

void RenderModule::DrawQuad(const Texture* texture, const Vec2 corners[4], const Color k[4], Vec2 uvMin, Vec2 uvMax) {
    Vec2 snapped[4];
    const Vec2* c = SnapToPixels(corners, snapped, mScaleX, mScaleY) ? snapped : corners;
    const Vec2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    // Two triangles, 0-1-2 and 0-2-3, which share the diagonal from corner 0 to corner 2. Corner
    // colours are blended within each triangle.
    DrawVertex v[6] = {{c[0], uv[0], k[0]}, {c[1], uv[1], k[1]}, {c[2], uv[2], k[2]},
                       {c[0], uv[0], k[0]}, {c[2], uv[2], k[2]}, {c[3], uv[3], k[3]}};
    DrawTriangles(texture, v, 6);
}

void RenderModule::FillRect(float x, float y, float w, float h, Color color) {
    const Vec2 c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    DrawQuad(nullptr, c, color);
}

// A fan around the first point: five points give the triangles 0-1-2, 0-2-3 and 0-3-4, nine
// vertices in all. This covers the shape properly only if it is convex. Fewer than three points
// draw nothing.
void RenderModule::FillConvex(const Vec2* p, int count, Color color) {
    if (count < 3) return;
    mScratch.clear();
    for (int i = 1; i + 1 < count; ++i) {
        mScratch.push_back({p[0], {}, color});
        mScratch.push_back({p[i], {}, color});
        mScratch.push_back({p[i + 1], {}, color});
    }
    DrawTriangles(nullptr, mScratch.data(), static_cast<int>(mScratch.size()));
}

void RenderModule::FillEllipse(float cx, float cy, float rx, float ry, Color color, int segments) {
    segments = std::max(8, segments);
    // The outline goes into mPointScratch because FillConvex clears and fills mScratch while it is
    // still reading the points.
    mPointScratch.resize(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        mPointScratch[static_cast<std::size_t>(i)] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
    }
    FillConvex(mPointScratch.data(), segments, color);
}

void RenderModule::FillRoundedRect(float x, float y, float w, float h, float radius, Color color) {
    // The radius is held to half the shorter side so that the corner arcs cannot cross: 100 × 20
    // with a radius of 30 uses 10. Below half a pixel the corners would not show, and a plain
    // rectangle is drawn.
    radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    if (radius < 0.5f) return FillRect(x, y, w, h, color);
    std::vector<Vec2>& pts = mPointScratch;
    pts.clear();
    const int seg = 8;
    const Vec2 centres[4] = {{x + w - radius, y + radius},
                             {x + w - radius, y + h - radius},
                             {x + radius, y + h - radius},
                             {x + radius, y + radius}};
    // Y points down, so -90 degrees is the top: the arcs go clockwise from the top-right corner,
    // and the points come out in order round the outline. Each arc has nine points, ends included,
    // 36 in all; the straight sides are simply the gaps between one arc and the next.
    for (int c = 0; c < 4; ++c) {
        float start = -90.0f + 90.0f * static_cast<float>(c);
        for (int i = 0; i <= seg; ++i) {
            float a = (start + 90.0f * static_cast<float>(i) / seg) * kDeg2Rad;
            pts.push_back({centres[c].x + radius * std::cos(a), centres[c].y + radius * std::sin(a)});
        }
    }
    FillConvex(pts.data(), static_cast<int>(pts.size()), color);
}

void RenderModule::SetClip(float x, float y, float w, float h) {
    if (!mRenderer) return;
    // The triangles gathered so far belong to the old clip, and SDL applies the clip in force when
    // they are sent.
    Flush();
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(R(mRenderer), nullptr);
        return;
    }
    constexpr int kFar = 1 << 24;  // pixels: far past any screen, yet safe to add up
    SDL_Rect r{ClampToInt(std::floor(x), -kFar, kFar), ClampToInt(std::floor(y), -kFar, kFar),
               ClampToInt(std::ceil(w), 0, kFar), ClampToInt(std::ceil(h), 0, kFar)};
    SDL_RenderSetClipRect(R(mRenderer), &r);
}

void RenderModule::SetScale(float sx, float sy) {
    if (!mRenderer) return;
    // Sent under the old scale, for which the quads in the batch were snapped. The scale is also
    // remembered, since DrawQuad snaps by it and the drawn bounds are multiplied by it.
    Flush();
    SDL_RenderSetScale(R(mRenderer), sx, sy);
    mScaleX = sx;
    mScaleY = sy;
}

Image RenderModule::RenderToImage(int w, int h, const std::function<void()>& draw) {
    Image img;
    RenderToImage(w, h, draw, img);
    return img;
}

void RenderModule::RenderToImage(int w, int h, const std::function<void()>& draw, Image& out) {
    if (!mRenderer || w <= 0 || h <= 0) {
        out = Image{};
        return;
    }
    // Whatever is pending was meant for the target in use now and would otherwise land in the new
    // one.
    Flush();
    // Targets are kept by size (the screen's and an effect's mask, typically) and start transparent.
    RenderTarget* slot = nullptr;
    for (RenderTarget& t : mTargets)
        if (t.texture && !t.busy && t.w == w && t.h == h) slot = &t;
    // No free target of this size, so the next slot in turn that is not busy is taken over. The
    // turn moves on with each try: requests for new sizes use slots 0, 1, 2 and then 0 again, so
    // one size does not keep evicting the same slot. The number of tries is bounded, which ends
    // the search when all are busy.
    for (std::size_t tries = 0; !slot && tries < mTargets.size(); ++tries) {
        RenderTarget& t = mTargets[mNextTarget];
        mNextTarget = (mNextTarget + 1) % mTargets.size();
        if (!t.busy) slot = &t;
    }
    if (!slot) {
        // Drawing into images three deep: nothing sane draws like that.
        out = Image{};
        return;
    }
    if (!slot->texture || slot->w != w || slot->h != h) {
        if (slot->texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(slot->texture));
        slot->texture = SDL_CreateTexture(R(mRenderer), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        slot->w = w;
        slot->h = h;
        if (!slot->texture) {
            out = Image{};
            return;
        }
    }
    auto* target = static_cast<SDL_Texture*>(slot->texture);
    SDL_Texture* previous = SDL_GetRenderTarget(R(mRenderer));
    SDL_SetRenderTarget(R(mRenderer), target);
    SDL_SetRenderDrawColor(R(mRenderer), 0, 0, 0, 0);
    SDL_RenderClear(R(mRenderer));
    // Marks the slot while draw runs, because draw may call RenderToImage itself and must not be
    // given the target it is drawing into.
    slot->busy = true;
    draw();
    // The last triangles are still only gathered. They have to reach this target before the pixels
    // are read, and the pixels have to be read before the previous target is put back.
    Flush();
    slot->busy = false;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_RenderReadPixels(R(mRenderer), nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4);
    // The previous target is not always the screen: in a nested call it is the outer image, which
    // goes on being drawn.
    SDL_SetRenderTarget(R(mRenderer), previous);
}

// Must run while the renderer that made these textures is still alive. Forgetting the probe as
// well lets gpuPasses try again on the next renderer.
void RenderModule::DropRenderTargets() {
    for (RenderTarget& t : mTargets) {
        if (t.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(t.texture));
        t = RenderTarget{};
    }
    if (mEffectTexture) SDL_DestroyTexture(static_cast<SDL_Texture*>(mEffectTexture));
    mEffectTexture = nullptr;
    mEffectW = mEffectH = 0;
    mGpu.reset();
    mGpuProbed = false;
}

GpuPasses* RenderModule::gpuPasses() {
    if (!mGpuEffectsOn || !mWindowed || !mRenderer) return nullptr;
    // The probe is made once and its failure remembered, so a renderer that cannot run the passes
    // is not asked again every frame. The effects then take the CPU path.
    if (!mGpuProbed) {
        mGpuProbed = true;
        mGpu = std::make_unique<GpuPasses>(mRenderer);
        if (!mGpu->available()) mGpu.reset();
    }
    return mGpu.get();
}

// ---- cameras and renderers ---------------------------------------------------------------

void RenderModule::AddCamera(Camera& camera) {
    // A camera added twice would be drawn twice, so repeats are ignored. Removal keeps the order
    // of the rest, which settles ties in depth and the fallback in MainCamera.
    if (std::find(mCameras.begin(), mCameras.end(), &camera) == mCameras.end()) mCameras.push_back(&camera);
}
void RenderModule::RemoveCamera(Camera& camera) {
    mCameras.erase(std::remove(mCameras.begin(), mCameras.end(), &camera), mCameras.end());
}
void RenderModule::AddRenderer(Renderer& r) {
    if (std::find(mRenderers.begin(), mRenderers.end(), &r) == mRenderers.end()) mRenderers.push_back(&r);
}
void RenderModule::RemoveRenderer(Renderer& r) {
    mRenderers.erase(std::remove(mRenderers.begin(), mRenderers.end(), &r), mRenderers.end());
}

// A tagged camera wins wherever it stands in the list, but only if it is active and enabled; the
// fallback obeys the same condition.
Camera* RenderModule::MainCamera() const {
    Camera* first = nullptr;
    for (Camera* c : mCameras) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void RenderModule::DrawCamera(Camera& camera) {
    std::vector<ImageEffect*>& effects = mEffectScratch;
    effects.clear();
    camera.CollectEffects(effects);
    // On the GPU only when every effect of the camera has a GPU form; a chain is never split.
    GpuPasses* gpu = effects.empty() ? nullptr : gpuPasses();
    // Set before the OnPreRender calls below, since effects ask effectsOnGpu there to prepare for
    // the right path.
    mEffectsOnGpu =
        gpu && std::all_of(effects.begin(), effects.end(), [gpu](ImageEffect* e) { return e->HasGpuForm(*gpu); });
    for (ImageEffect* e : effects) e->OnPreRender();

    auto drawScene = [&] {
        if (camera.clearFlags == CameraClearFlags::SolidColor) Clear(camera.backgroundColor);
        mSortScratch.clear();
        // Layer n is bit n of the mask, so a renderer on layer 3 is drawn when the mask contains
        // 8. The list is built afresh for each camera, because masks differ.
        for (Renderer* r : mRenderers)
            if (r->isActiveAndEnabled() && (camera.cullingMask & (1 << r->gameObject().layer())))
                mSortScratch.push_back(r);
        // Serials are unique, so the order is total and a plain (allocation-free) sort is stable.
        std::sort(mSortScratch.begin(), mSortScratch.end(), [](Renderer* a, Renderer* b) {
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->serial() < b->serial();
        });
        for (Renderer* r : mSortScratch) r->Draw(*this, camera);
    };
    if (effects.empty()) {
        drawScene();
        return;
    }
    if (mEffectsOnGpu) {
        DrawEffectsOnGpu(drawScene);
        mEffectsOnGpu = false;
        return;
    }
    // With image effects the camera draws into an image, the effects run over
    // it in order, and the result goes to the screen.
    // The images and the texture are kept from frame to frame.
    Image& src = mEffectSrc;
    Image& dst = mEffectDst;
    RenderToImage(width(), height(), drawScene, src);
    dst.width = src.width;
    dst.height = src.height;
    // The effect's output starts as a copy of its input, so the pixels the first effect does not
    // write keep the scene.
    dst.rgba = src.rgba;
    for (ImageEffect* e : effects) {
        e->OnRenderImage(src, dst);
        // After the swap src holds the newest picture, so each effect reads what the one before it
        // wrote, and the result is in src at the end. The pixel buffers change hands without being
        // copied.
        std::swap(src, dst);
    }
    Flush();
    if (src.width <= 0 || src.height <= 0) return;
    if (!mEffectTexture || mEffectW != src.width || mEffectH != src.height) {
        if (mEffectTexture) SDL_DestroyTexture(static_cast<SDL_Texture*>(mEffectTexture));
        mEffectTexture =
            SDL_CreateTexture(R(mRenderer), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, src.width, src.height);
        mEffectW = src.width;
        mEffectH = src.height;
        // The result replaces what is on the target instead of blending over it.
        if (mEffectTexture) SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(mEffectTexture), SDL_BLENDMODE_NONE);
    }
    if (auto* t = static_cast<SDL_Texture*>(mEffectTexture)) {
        SDL_UpdateTexture(t, nullptr, src.rgba.data(), src.width * 4);
        SDL_RenderCopy(R(mRenderer), t, nullptr, nullptr);
    }
}

void RenderModule::DrawEffectsOnGpu(const std::function<void()>& drawScene) {
    GpuPasses& gpu = *mGpu;
    Flush();
    SDL_Texture* previous = SDL_GetRenderTarget(R(mRenderer));
    GpuImage src = gpu.Get(width(), height());
    GpuImage dst = gpu.Get(width(), height());
    // The loop swaps src and dst and may clear src, so both targets are remembered here and given
    // back at the end whichever path was taken.
    const GpuImage first = src, second = dst;
    if (src && dst) {
        // The camera draws into a target that starts transparent, as on the CPU path.
        gpu.Target(src, true);
        drawScene();
        Flush();
        // On screen the last effect draws straight to it, which saves a full-screen copy.
        GpuImage screen;
        screen.width = width();
        screen.height = height();
        screen.screen = true;
        for (std::size_t i = 0; i < mEffectScratch.size(); ++i) {
            // A null previous target means the screen. When drawing into an image instead, no
            // effect counts as last: the final result stays in src after the swap and is copied to
            // the previous target below.
            const bool last = i + 1 == mEffectScratch.size() && !previous;
            mEffectScratch[i]->OnRenderImageGpu(gpu, src, last ? screen : dst);
            Flush();
            if (last) {
                // Emptied so that the copy below is skipped, since the picture is already on the
                // screen.
                src = {};
                break;
            }
            std::swap(src, dst);
        }
        SDL_SetRenderTarget(R(mRenderer), previous);
        if (src) gpu.Copy(src, GpuImage{previous, width(), height(), 0, false});
    } else {
        // No targets to be had (out of video memory): the frame without its effects.
        SDL_SetRenderTarget(R(mRenderer), previous);
        drawScene();
    }
    gpu.Release(first);
    gpu.Release(second);
}

}  // namespace engine
