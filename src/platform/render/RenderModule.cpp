#include "platform/render/RenderModule.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Debug.h"
#include "platform/core/Layers.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIText.h"

namespace engine {

namespace {
SDL_Renderer* R(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}
}  // namespace

Texture::~Texture() {
    if (mTexture) SDL_DestroyTexture(static_cast<SDL_Texture*>(mTexture));
}

bool Image::SavePng(const std::filesystem::path& file, std::string& error) const {
    if (width <= 0 || height <= 0) {
        error = "empty image";
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    int rc = IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = std::string("cannot write ") + file.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

// ---- installation -----------------------------------------------------------------

RenderModule::RenderModule(Engine& engine, void* renderer, void* surface, bool windowed)
    : mEngine(engine), mRenderer(renderer), mSurface(surface), mWindowed(windowed) {}

RenderModule& RenderModule::InstallHeadless(Engine& engine) {
    if (auto* m = engine.GetModule<RenderModule>()) return *m;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, engine.screenWidth(), engine.screenHeight(), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) Debug::Log(std::string("render: cannot create the software renderer: ") + SDL_GetError());
    auto m = std::unique_ptr<RenderModule>(new RenderModule(engine, r, surface, false));
    m->mOwnsRenderer = true;
    if (r) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return engine.AddModule(std::move(m));
}

RenderModule& RenderModule::InstallWindow(Engine& engine, void* sdlRenderer) {
    if (auto* m = engine.GetModule<RenderModule>()) return *m;
    auto m = std::unique_ptr<RenderModule>(new RenderModule(engine, sdlRenderer, nullptr, true));
    SDL_SetRenderDrawBlendMode(R(sdlRenderer), SDL_BLENDMODE_BLEND);
    return engine.AddModule(std::move(m));
}

RenderModule& RenderModule::Of(Engine& engine) {
    if (auto* m = engine.GetModule<RenderModule>()) return *m;
    return InstallHeadless(engine);
}

RenderModule* RenderModule::Current() {
    Engine* e = Engine::Current();
    return e ? &Of(*e) : nullptr;
}

RenderModule::~RenderModule() { OnShutdown(); }

void RenderModule::OnShutdown() {
    // Text lines live on this renderer too.
    UIText::ClearCache();
    mTextures.clear();
    if (mOwnsRenderer && mRenderer) SDL_DestroyRenderer(R(mRenderer));
    if (mSurface) SDL_FreeSurface(static_cast<SDL_Surface*>(mSurface));
    mRenderer = nullptr;
    mSurface = nullptr;
    mOwnsRenderer = false;
}

int RenderModule::width() const { return mEngine.screenWidth(); }
int RenderModule::height() const { return mEngine.screenHeight(); }

void RenderModule::EnsureSurfaceSize() {
    if (mWindowed || !mOwnsRenderer) return;
    auto* s = static_cast<SDL_Surface*>(mSurface);
    if (s && s->w == width() && s->h == height()) return;
    // The screen size changed: a new surface and renderer (textures belong to the old renderer).
    UIText::ClearCache();
    mTextures.clear();
    if (mRenderer) SDL_DestroyRenderer(R(mRenderer));
    if (s) SDL_FreeSurface(s);
    s = SDL_CreateRGBSurfaceWithFormat(0, width(), height(), 32, SDL_PIXELFORMAT_RGBA32);
    mSurface = s;
    mRenderer = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (mRenderer) SDL_SetRenderDrawBlendMode(R(mRenderer), SDL_BLENDMODE_BLEND);
}

// ---- frames ------------------------------------------------------------------------

void RenderModule::OnEndOfFrame() {
    if (!mWindowed || !mRenderer) return;
    DrawFrame();
    SDL_RenderPresent(R(mRenderer));
}

void RenderModule::DrawFrame() {
    EnsureSurfaceSize();
    if (!mRenderer) return;
    SDL_SetRenderTarget(R(mRenderer), nullptr);
    SetClip(0, 0, 0, 0);
    Clear({0, 0, 0, 1});
    mCameraScratch.assign(mCameras.begin(), mCameras.end());
    // Insertion sort: stable, in place, and the list is a camera or two.
    for (std::size_t i = 1; i < mCameraScratch.size(); ++i)
        for (std::size_t j = i; j > 0 && mCameraScratch[j]->depth < mCameraScratch[j - 1]->depth; --j)
            std::swap(mCameraScratch[j], mCameraScratch[j - 1]);
    for (Camera* c : mCameraScratch)
        if (c->isActiveAndEnabled()) DrawCamera(*c);
    for (std::size_t i = 0; i < mOverlays.size(); ++i) mOverlays[i](*this);
    ++mFramesDrawn;
}

Image RenderModule::Capture() {
    DrawFrame();
    Image img;
    if (!mRenderer) return img;
    img.width = width();
    img.height = height();
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    SDL_RenderReadPixels(R(mRenderer), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4);
    return img;
}

bool RenderModule::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!mRenderer) {
        error = "no renderer";
        return false;
    }
    Image img = Capture();
    return img.SavePng(file, error);
}

// ---- textures ------------------------------------------------------------------------

Vec2 RenderModule::NaturalSize(std::string_view path) {
    if (auto it = mNaturalSizes.find(path); it != mNaturalSizes.end()) return it->second;
    Vec2 size{0, 0};
    auto file = mEngine.GetResources().FileFor(path, "");
    if (!file.empty()) {
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
            size = {static_cast<float>(s->w), static_cast<float>(s->h)};
            SDL_FreeSurface(s);
        }
    }
    mNaturalSizes.emplace(std::string(path), size);
    return size;
}

TextureRef RenderModule::LoadTexture(std::string_view path, int pixelWidth, int pixelHeight) {
    if (!mRenderer || path.empty()) return nullptr;
    const bool svg = path.size() > 4 && path.substr(path.size() - 4) == ".svg";
    if (!svg) pixelWidth = pixelHeight = 0;
    std::string key = std::string(path) + "@" + std::to_string(pixelWidth) + "x" + std::to_string(pixelHeight);
    if (auto it = mTextures.find(key); it != mTextures.end()) return it->second;

    auto file = mEngine.GetResources().FileFor(path, "");
    SDL_Surface* surface = nullptr;
    std::string why;
    if (file.empty()) {
        why = "not a valid asset path";
    } else if (svg && pixelWidth > 0 && pixelHeight > 0) {
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        if (rw) {
            surface = IMG_LoadSizedSVG_RW(rw, pixelWidth, pixelHeight);
            SDL_RWclose(rw);
        }
        if (!surface) why = rw ? IMG_GetError() : "file not found (" + file.string() + ")";
    } else {
        surface = IMG_Load(file.c_str());
        if (!surface) why = IMG_GetError();
    }
    if (!surface) {
        if (!mReportedMissing[std::string(path)]) {
            mReportedMissing[std::string(path)] = true;
            Debug::Log("render: cannot load sprite \"" + std::string(path) + "\": " + why);
        }
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(R(mRenderer), surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto ref = std::make_shared<Texture>(t, w, h);
    mTextures.emplace(std::move(key), ref);
    return ref;
}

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
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(R(mRenderer), s.r, s.g, s.b, s.a);
    SDL_RenderClear(R(mRenderer));
}

void RenderModule::DrawTriangles(const Texture* texture, const DrawVertex* v, int count) {
    if (!mRenderer || count < 3) return;
    static thread_local std::vector<SDL_Vertex> verts;
    verts.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        verts[static_cast<std::size_t>(i)] = {
            {v[i].position.x, v[i].position.y}, ToSdl(v[i].color), {v[i].uv.x, v[i].uv.y}};
    }
    SDL_Texture* t = texture ? static_cast<SDL_Texture*>(texture->native()) : nullptr;
    if (t && mOpaque) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(R(mRenderer), t, verts.data(), count, nullptr, 0);
    if (t && mOpaque) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
}

void RenderModule::DrawQuad(const Texture* texture, const Vec2 c[4], Color color, Vec2 uvMin, Vec2 uvMax) {
    const Vec2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    DrawVertex v[6] = {{c[0], uv[0], color}, {c[1], uv[1], color}, {c[2], uv[2], color},
                       {c[0], uv[0], color}, {c[2], uv[2], color}, {c[3], uv[3], color}};
    DrawTriangles(texture, v, 6);
}

void RenderModule::FillRect(float x, float y, float w, float h, Color color) {
    const Vec2 c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    DrawQuad(nullptr, c, color);
}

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
    std::vector<Vec2> pts(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(segments);
        pts[static_cast<std::size_t>(i)] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
    }
    FillConvex(pts.data(), segments, color);
}

void RenderModule::FillRoundedRect(float x, float y, float w, float h, float radius, Color color) {
    radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    if (radius < 0.5f) return FillRect(x, y, w, h, color);
    std::vector<Vec2> pts;
    const int seg = 8;
    const Vec2 centres[4] = {{x + w - radius, y + radius},
                             {x + w - radius, y + h - radius},
                             {x + radius, y + h - radius},
                             {x + radius, y + radius}};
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
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(R(mRenderer), nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), static_cast<int>(std::ceil(w)),
               static_cast<int>(std::ceil(h))};
    SDL_RenderSetClipRect(R(mRenderer), &r);
}

Image RenderModule::RenderToImage(int w, int h, const std::function<void()>& draw) {
    Image img;
    if (!mRenderer || w <= 0 || h <= 0) return img;
    SDL_Texture* target = SDL_CreateTexture(R(mRenderer), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return img;
    SDL_Texture* previous = SDL_GetRenderTarget(R(mRenderer));
    SDL_SetRenderTarget(R(mRenderer), target);
    draw();
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_RenderReadPixels(R(mRenderer), nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4);
    SDL_SetRenderTarget(R(mRenderer), previous);
    SDL_DestroyTexture(target);
    return img;
}

// ---- cameras and renderers ---------------------------------------------------------------

void RenderModule::AddCamera(Camera& camera) {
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
    std::vector<ImageEffect*> effects;
    camera.CollectEffects(effects);
    for (ImageEffect* e : effects) e->OnPreRender();

    auto drawScene = [&] {
        if (camera.clearFlags == CameraClearFlags::SolidColor) Clear(camera.backgroundColor);
        mSortScratch.clear();
        for (Renderer* r : mRenderers)
            if (r->isActiveAndEnabled() && (camera.cullingMask & (1 << r->gameObject().layer())))
                mSortScratch.push_back(r);
        std::stable_sort(mSortScratch.begin(), mSortScratch.end(), [](Renderer* a, Renderer* b) {
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return a->serial() < b->serial();
        });
        for (Renderer* r : mSortScratch) r->Draw(*this, camera);
    };
    if (effects.empty()) {
        drawScene();
        return;
    }
    // With image effects the camera draws into an image, the effects run over
    // it in order, and the result goes to the screen.
    Image src = RenderToImage(width(), height(), drawScene);
    Image dst = src;
    for (ImageEffect* e : effects) {
        e->OnRenderImage(src, dst);
        std::swap(src, dst);
    }
    if (TextureRef t = MakeTexture(src)) {
        SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(t->native()), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(R(mRenderer), static_cast<SDL_Texture*>(t->native()), nullptr, nullptr);
    }
}

}  // namespace engine
