#pragma once
// The render module's cache of sprite textures. This is an internal class of
// the render module.
//
// A picture is PNG or SVG, told by its first bytes whatever its name; its
// size is read from its header before anything decodes it, and one that is
// larger than a screen's worth of pixels at its own size is refused with one
// log line naming the file. Each sprite asset keeps one texture. An SVG is rasterised at the largest
// pixel size it has been asked for, and drawn scaled down (by the GPU on
// screen) for anything smaller, so scale tweens, pop-ins and zooms reuse one
// raster instead of making one per size. A request larger than the raster
// rasterises again: synchronously in headless runs (screenshots stay
// deterministic), on a worker thread on screen, where the smaller raster is
// drawn until the larger one is ready. The file is read once (again only after
// its texture was dropped); textures not drawn in the current frame are
// dropped, oldest first, to keep the cache within its byte budget, before a
// new raster is uploaded rather than after. The worker holds at most a
// screen's worth of finished pixels at a time. On screen, pictures can be asked
// for ahead of their first draw (a level about to start): those are made after
// everything being drawn, and kept only where the budget has room for them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/Math.h"
#include "platform/render/RenderModule.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

namespace detail {

class TextureCache {
public:
    /// `fileFor` maps an asset path to its file (empty when invalid, with `why`).
    using FileFor = std::filesystem::path (*)(void* context, std::string_view path, std::string& why);
    TextureCache(FileFor fileFor, void* context);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Drops every texture (the renderer is going away or changed) and waits for the worker.
    void Reset(SDL_Renderer* renderer);
    /// The texture of `path` for at least `w` × `h` pixels (SVG; 0 for the natural size); null when
    /// the asset cannot be loaded (one log line per path). `frame` marks it as drawn in that frame.
    TextureRef Get(std::string_view path, int w, int h, long long frame);
    /// Asks for an SVG at `w` × `h` pixels before it is first drawn (on screen only): the raster is made
    /// on the worker after everything asked for by drawing, and kept only if it fits the budget beside
    /// what `frame` (and the frame before it) draws. A sprite already cached is only marked as wanted.
    void Prefetch(std::string_view path, int w, int h, long long frame);
    /// The natural size of an asset (its SVG width and height, or the PNG's), {0,0} when unreadable.
    Vec2 NaturalSize(std::string_view path);
    /// Uploads the rasters the worker has finished and keeps the cache within its budget.
    void Poll(long long frame);
    /// Blocks until the worker has no raster left to make, uploading what it finishes (tests, shutdown).
    void WaitIdle(long long frame);

    /// Calls `fn` with each cached texture's path and pixel size.
    template <class Fn>
    void ForEach(const Fn& fn) const {
        for (const auto& [path, e] : mEntries)
            if (e.texture) fn(std::string_view(path), e.texture->width(), e.texture->height());
    }

    /// Making rasters on a worker thread needs threads: a browser build without them makes them in the frame.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    void SetAsync(bool) { mAsync = false; }
#else
    void SetAsync(bool async) { mAsync = async; }
#endif
    bool async() const { return mAsync; }
    void SetBudget(std::size_t bytes) { mBudget = bytes; }
    /// Rasters are made at most this many pixels (larger requests get a uniformly smaller raster, drawn
    /// scaled up); a PNG, or an SVG drawn at its own size, larger than this is refused.
    void SetMaxPixels(long long pixels);
    /// The longest side of a picture that is decoded at its own size (pixels).
    static constexpr long long kMaxPictureSide = 16384;
    /// Pictures decoded at their own size may always have this many pixels, on a screen however small.
    static constexpr long long kMinPictureBound = 2048LL * 2048LL;
    std::size_t budget() const { return mBudget; }
    std::size_t count() const { return mEntries.size(); }
    /// Bytes of pixels held by cached textures (4 a pixel).
    std::size_t bytes() const { return mBytes; }
    /// SVG rasterisations made so far, on this thread and on the worker.
    long long rasterisations() const { return mRasterisations; }
    /// Milliseconds the owning thread has spent rasterising so far (the worker's time is not counted).
    double mainThreadRasterMs() const { return mMainThreadMs; }

private:
    struct Job;
    struct Entry {
        TextureRef texture;
        int reqW = 0, reqH = 0;    // the request the texture was rasterised for
        int wantW = 0, wantH = 0;  // the largest request seen
        std::size_t bytes = 0;
        long long lastUsed = -1;
        bool svg = false;         // by its first bytes, never by its name
        bool identified = false;  // its kind and size were read from the file
        bool failed = false;
        Vec2 natural{0, 0};                         // an SVG's own size (pixels) as its opening tag gives it
        std::shared_ptr<const std::string> source;  // the SVG text, read once
        std::shared_ptr<Job> pending;
    };

    /// Reads the file's first bytes and header: PNG or SVG (anything else is refused), within a
    /// screen's worth of pixels for a PNG. Keeps an SVG's text. `why` names the file and the fault.
    bool Identify(Entry& e, std::string_view path, std::string& why);
    /// Whether `w` × `h` pixels is within a screen's worth (and a texture's side); else `why` says so.
    bool WithinBound(double w, double h, const std::filesystem::path& file, std::string& why) const;
    /// Reads, checks and decodes a PNG (and only a PNG).
    SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& why);
    bool ReadSource(Entry& e, std::string_view path, std::string& why);
    /// Shrinks `w` × `h` uniformly to at most a screen's worth of pixels.
    void FitScreen(int& w, int& h) const;
    SDL_Surface* Rasterise(const std::string& svg, int w, int h);
    /// Uploads `surface` as the entry's texture, first making room for it among textures drawn before `keepFrom`.
    void Install(Entry& e, SDL_Surface* surface, int reqW, int reqH, long long keepFrom);
    void Queue(Entry& e, int w, int h, bool ahead);
    /// Drops the oldest textures last drawn before frame `keepFrom` (never `keep`'s) until `incoming`
    /// more bytes fit the budget.
    void Evict(long long keepFrom, std::size_t incoming = 0, const Entry* keep = nullptr);
    void WorkerLoop();
    bool HeldBack() const;  // under mMutex
    void DrawnNow(Job& job);
    void StopWorker();

    FileFor mFileFor;
    void* mContext;
    SDL_Renderer* mRenderer = nullptr;
    std::map<std::string, Entry, std::less<>> mEntries;
    std::map<std::string, Vec2, std::less<>> mNaturalSizes;
    std::size_t mBytes = 0;
    std::size_t mBudget = 64u << 20;
    long long mMaxPixels = 4096LL * 4096LL;
    long long mRasterisations = 0;
    double mMainThreadMs = 0;
    std::thread::id mOwner;
    bool mAsync = false;
    int mPendingJobs = 0;

    // The worker: one thread, started on the first queued raster.
    std::thread mWorker;
    std::mutex mMutex;
    std::condition_variable mWake, mIdle;
    std::deque<std::shared_ptr<Job>> mQueue;
    int mBusy = 0;
    bool mStop = false;
    // Bytes of finished rasters not yet uploaded: a raster that would take them past a
    // screen's worth waits to be started until they are.
    std::size_t mHeldBytes = 0;
    std::size_t mHeldCap = 4096u * 4096u * 4u;  // a screen's worth (mMaxPixels), read by the worker
};

}  // namespace detail
}  // namespace engine
