#pragma once
// Drawing: the SDL renderer of the window (on screen) or of a software
// surface (headless), the texture cache, the cameras and everything that
// draws. Headless runs draw only the frames that are screenshotted; on screen
// every frame is drawn and presented at the end of the frame.
//
// Drawing calls take screen pixels with the origin at the top-left (SDL's).
// Cameras and components work in world units and convert.

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace engine {

class Camera;
class GameObject;
class GpuPasses;
class ImageEffect;
class Renderer;
class Transform;
namespace detail {
class TextureCache;
}

/// A texture on the renderer. Owned by the module's cache (or by its creator
/// for render targets); components keep shared references.
class Texture {
public:
    Texture(void* sdlTexture, int width, int height) : mTexture(sdlTexture), mWidth(width), mHeight(height) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    void* native() const { return mTexture; }

private:
    void* mTexture;
    int mWidth, mHeight;
};
using TextureRef = std::shared_ptr<Texture>;

/// One vertex of a drawn triangle list: screen pixels (top-left origin), texture coordinates, colour.
struct DrawVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// A CPU image (RGBA, 8 bits a channel) for screenshots and image effects.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // width * height * 4, rows top to bottom
    unsigned char* Pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const unsigned char* Pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    bool SavePng(const std::filesystem::path& file, std::string& error) const;
};

class RenderModule : public EngineModule {
public:
    static constexpr ModuleSlot kSlot = ModuleSlot::Render;
    /// Headless: a software surface of the engine's screen size.
    static RenderModule& InstallHeadless(Engine& engine);
    /// On screen: draws with the renderer of `sdlRenderer` (an SDL_Renderer*).
    static RenderModule& InstallWindow(Engine& engine, void* sdlRenderer);
    /// The module of `engine`, which must have one (a booted engine does).
    static RenderModule& Of(Engine& engine);
    /// The module of the current engine, or null when there is no engine or module.
    static RenderModule* Current();

    ~RenderModule() override;

    bool windowed() const { return mWindowed; }
    int width() const;
    int height() const;

    // ---- frames ------------------------------------------------------------------
    void OnEndOfFrame() override;
    void OnShutdown() override;
    /// Draws the current state now: cameras by depth, then the overlays (UI).
    void DrawFrame();
    /// Draws the current state and returns it as an image.
    Image Capture();
    /// The same into `into`, reusing its pixel buffer; false (and `into` empty) without a renderer.
    bool CaptureInto(Image& into);
    /// Draws the current state and writes it as a PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error);
    /// Frames drawn so far.
    long long framesDrawn() const { return mFramesDrawn; }

    // ---- textures ----------------------------------------------------------------
    /// A sprite from an SVG or PNG asset ("Sprites/cupid.svg") for drawing at
    /// up to `pixelWidth` × `pixelHeight` (SVGs; PNGs keep their size). Each
    /// SVG keeps one raster, at the largest size asked for so far, and is drawn
    /// scaled for anything smaller; on screen a larger raster is made on a
    /// worker thread while the smaller one is drawn. Null, with one log line
    /// per path, when it cannot be loaded.
    TextureRef LoadTexture(std::string_view path, int pixelWidth = 0, int pixelHeight = 0);
    /// Asks for a sprite at `pixelWidth` × `pixelHeight` ahead of its first draw (a level about to
    /// be shown). On screen its raster is made on the worker, after everything being drawn, and kept
    /// only if it fits the texture budget beside what is on screen; headless it does nothing.
    void PrefetchTexture(std::string_view path, int pixelWidth, int pixelHeight);
    /// Prefetches what every renderer under `root`, active or not, would draw through the main camera.
    void PrefetchTree(const GameObject& root);
    /// Warms the templates at `paths` (a level about to be shown): what they would draw,
    /// built in this order where they will stand (under an object placed, turned and scaled
    /// as `standIn`, or at the origin without one), is prefetched. The copy stands under an
    /// inactive object that nothing wakes in (no body, sound or routine joins in) and is gone
    /// again before this returns; then what it and the play so far freed goes back to the
    /// system. Headless it does nothing and loads nothing (every raster is made when drawn).
    void WarmTemplates(std::initializer_list<std::string_view> paths, const Transform* standIn);
    /// The natural size in pixels of a sprite asset (its SVG width and height or PNG size), {0,0} when unreadable.
    Vec2 NaturalSize(std::string_view path);
    /// A texture made from an image (image effects, generated art).
    TextureRef MakeTexture(const Image& image);
    std::size_t cachedTextures() const;
    /// Bytes of pixels the sprite cache holds; textures not drawn in the current frame are
    /// dropped, oldest first, past `bytes` (unless set: four screens' worth, at least 16 MiB).
    /// No raster has more pixels than the screen.
    std::size_t cachedTextureBytes() const;
    void SetTextureBudget(std::size_t bytes);
    /// Calls `fn` with each cached sprite's path and pixel size (benchmarks, diagnostics).
    void ForEachCachedTexture(const std::function<void(std::string_view path, int w, int h)>& fn) const;
    /// SVG rasterisations made so far (each is a parse and a raster).
    long long rasterisations() const;
    /// Milliseconds this thread has spent rasterising SVGs so far (not the worker's).
    double rasterMilliseconds() const;
    /// Makes larger rasters on a worker thread (on by default on screen, off headless,
    /// where every screenshot must come out the same).
    void SetBackgroundRasterisation(bool on);
    bool backgroundRasterisation() const;
    /// Waits until the worker has made every raster asked for, and puts them in use.
    void FinishBackgroundRasters();

    // ---- drawing (screen pixels, top-left origin) --------------------------------------
    void Clear(Color c);
    /// Draws triangles (three vertices each), textured when `texture` is set.
    void DrawTriangles(const Texture* texture, const DrawVertex* vertices, int count);
    /// A textured quad from four corners (top-left, top-right, bottom-right, bottom-left of the texture).
    void DrawQuad(const Texture* texture, const Vec2 corners[4], Color color, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
    /// The same with a colour per corner (blended across the quad), placed on pixels as `DrawQuad` places it.
    void DrawQuad(const Texture* texture, const Vec2 corners[4], const Color colors[4], Vec2 uvMin, Vec2 uvMax);
    /// Draws opaque pictures (backgrounds) without blending, which the software renderer does much faster.
    void SetOpaque(bool opaque) { mOpaque = opaque; }
    void FillRect(float x, float y, float w, float h, Color color);
    /// A filled convex polygon.
    void FillConvex(const Vec2* points, int count, Color color);
    void FillEllipse(float cx, float cy, float rx, float ry, Color color, int segments = 40);
    void FillRoundedRect(float x, float y, float w, float h, float radius, Color color);
    /// Clips drawing to a rectangle (w <= 0 turns clipping off).
    void SetClip(float x, float y, float w, float h);
    /// Scales everything drawn after it (render-to-image passes at another resolution).
    void SetScale(float sx, float sy);
    /// Puts the edges of an axis-aligned quad (corners in `DrawQuad`'s order) on whole pixels of
    /// the target at render scale `sx`, `sy`: each edge is rounded on its own, so quads that share
    /// an edge still share it. False (and `out` untouched) for a rotated quad.
    static bool SnapToPixels(const Vec2 in[4], Vec2 out[4], float sx = 1.0f, float sy = 1.0f);
    /// Sends the triangles gathered so far to the renderer. Consecutive draws
    /// with the same texture and blending go out as one batch; anything that
    /// talks to the SDL renderer directly calls this first.
    void Flush();
    /// Batches sent to the renderer so far.
    long long batchesDrawn() const { return mBatches; }
    /// Gathers the bounding box of the triangles drawn from here on (in the target's pixels, the
    /// render scale applied) until `EndDrawnBounds`, which gives it as [x0, x1) × [y0, y1);
    /// false when nothing was drawn. Effects use it to work only where a mask has something.
    void BeginDrawnBounds();
    bool EndDrawnBounds(float& x0, float& y0, float& x1, float& y1);

    /// Draws into an image-sized target instead of the screen while `draw` runs; returns the pixels.
    Image RenderToImage(int width, int height, const std::function<void()>& draw);
    /// Same, into `out` (its buffer reused); the target starts transparent.
    void RenderToImage(int width, int height, const std::function<void()>& draw, Image& out);

    /// Called after the cameras, in order of addition (the UI root draws here).
    void AddOverlay(std::function<void(RenderModule&)> draw) { mOverlays.push_back(std::move(draw)); }

    // ---- registration (cameras and renderers do this themselves) ----------------------
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    const std::vector<Camera*>& cameras() const { return mCameras; }
    /// The first enabled camera tagged "MainCamera", else the first camera; null when none.
    Camera* MainCamera() const;
    /// Draws what `camera` sees (its clear, then the renderers in its culling mask by sorting order).
    void DrawCamera(Camera& camera);

    /// Screen effects on render targets, when the renderer runs them (an
    /// accelerated one) and they are switched on; null otherwise, and then
    /// effects run as CPU passes (always so headless).
    GpuPasses* gpuPasses();
    /// The pool of effect render targets if one was made (to give targets back), whether or not effects use it now.
    GpuPasses* gpuPool() const { return mGpu.get(); }
    /// Switches the GPU form of screen effects on (the default) or off (benchmarks, comparisons).
    void SetGpuEffects(bool on) { mGpuEffectsOn = on; }
    /// True while the camera being drawn runs its effects on the GPU (effects ask in OnPreRender).
    bool effectsOnGpu() const { return mEffectsOnGpu; }

    void* nativeRenderer() const { return mRenderer; }
    /// Sends the gathered batch when it draws `nativeTexture` (an SDL_Texture* about to be destroyed).
    static void FlushIfBatching(void* nativeTexture);

private:
    RenderModule(Engine& engine, void* renderer, void* surface, bool windowed);
    void EnsureSurfaceSize();

    Engine& mEngine;
    std::unique_ptr<detail::TextureCache> mTextures;
    void* mRenderer = nullptr;  // SDL_Renderer*
    void* mSurface = nullptr;   // SDL_Surface* (headless)
    bool mWindowed = false;
    bool mOwnsRenderer = false;
    long long mFramesDrawn = 0;
    std::vector<std::function<void(RenderModule&)>> mOverlays;
    std::vector<Camera*> mCameras;
    std::vector<Renderer*> mRenderers;
    std::vector<Renderer*> mSortScratch;
    std::vector<Camera*> mCameraScratch;
    std::vector<DrawVertex> mScratch;
    std::vector<Vec2> mPointScratch;
    std::vector<ImageEffect*> mEffectScratch;
    Image mShotScratch;
    Image mEffectSrc, mEffectDst;
    void* mEffectTexture = nullptr;  // SDL_Texture* the effects' result goes to the screen through
    int mEffectW = 0, mEffectH = 0;
    std::unique_ptr<GpuPasses> mGpu;
    bool mGpuProbed = false;
    bool mGpuEffectsOn = true;
    bool mEffectsOnGpu = false;
    void DrawEffectsOnGpu(const std::function<void()>& drawScene);
    struct RenderTarget {
        void* texture = nullptr;  // SDL_Texture*
        int w = 0, h = 0;
        bool busy = false;  // being drawn into
    };
    std::array<RenderTarget, 3> mTargets{};
    std::size_t mNextTarget = 0;
    void DropRenderTargets();
    bool mOpaque = false;
    float mScaleX = 1.0f, mScaleY = 1.0f;  // the render scale (SetScale)
    bool mTrackBounds = false;
    float mBounds[4] = {};  // x0, y0, x1, y1 of what was drawn while tracking
    // The batch being gathered: SDL vertices (stored as floats: x, y, rgba, u, v).
    struct BatchVertex {
        float x, y;
        unsigned char r, g, b, a;
        float u, v;
    };
    std::vector<BatchVertex> mBatch;
    void* mBatchTexture = nullptr;
    bool mBatchOpaque = false;
    long long mBatches = 0;
    bool mBudgetSet = false;
    static RenderModule* sBatchOwner;  // the module whose batch was last started
};

}  // namespace engine
