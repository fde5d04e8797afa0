#include "platform/render/detail/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/core/Debug.h"
#include "platform/core/SafeFile.h"
#include "platform/render/RenderModule.h"

namespace engine::detail {

namespace {

// Reads an image file by the one rule for files; `why` names the file and the fault.
bool ReadAsset(const std::filesystem::path& file, FileKind kind, std::string& out, std::string& why) {
    switch (ReadWholeFile(file, kind, out, why)) {
        case ReadStatus::Ok:
            return true;
        case ReadStatus::Missing:
            why = "file not found (" + file.string() + ")";
            return false;
        case ReadStatus::Refused:
            return false;
    }
    return false;
}

// A cut SVG would rasterise the part before the cut and show half a sprite.
bool SvgLooksWhole(std::string_view text, std::string& why) {
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (text.find("<svg") == std::string_view::npos) {
        why = "not an SVG document (no <svg> element)";
        return false;
    }
    if (end < 6 || text.substr(end - 6, 6) != "</svg>") {
        why = "the SVG is cut short (it does not end with </svg>)";
        return false;
    }
    return true;
}

// Decodes PNG bytes and nothing else (SDL_image would take a BMP, GIF, TGA, ... under any name).
SDL_Surface* DecodePng(const std::string& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return s;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A raster made on screen before the full one is ready is at most this many
// pixels a side: fast enough to make on the spot, sharp enough for a frame or two.
constexpr int kPreviewSide = 160;

// The value of attribute `name` in the opening <svg ...> tag, in pixels: a
// plain number, or one in px, pt, pc, mm, cm or in (at 96 pixels an inch, as
// the rasteriser counts them); 0 when absent or in units of something else.
float SvgLength(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const bool startsWord =
            at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
        std::size_t p = at + name.size();
        if (!startsWord || p >= tag.size() || tag[p] != '=') continue;
        ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return 0;
        const char quote = tag[p++];
        const std::size_t end = tag.find(quote, p);
        if (end == std::string_view::npos) return 0;
        std::string value(tag.substr(p, end - p));
        char* rest = nullptr;
        const float v = std::strtof(value.c_str(), &rest);
        const std::string_view unit(rest);
        if (rest == value.c_str() || !std::isfinite(v) || !(v > 0)) return 0;
        if (unit.empty() || unit == "px") return v;
        if (unit == "pt") return v * 96.0f / 72.0f;
        if (unit == "pc") return v * 16.0f;
        if (unit == "mm") return v * 96.0f / 25.4f;
        if (unit == "cm") return v * 96.0f / 2.54f;
        if (unit == "in") return v * 96.0f;
        return 0;
    }
    return 0;
}

// The opening <svg ...> tag of an SVG document (empty when there is none near its start).
std::string_view SvgOpeningTag(std::string_view text) {
    const std::string_view head = text.substr(0, 4096);
    const std::size_t open = head.find("<svg");
    const std::size_t close = open == std::string_view::npos ? std::string_view::npos : head.find('>', open);
    if (close == std::string_view::npos) return {};
    return head.substr(open, close - open);
}

// An SVG's natural size in pixels, as its opening tag gives it: width and
// height, else the viewBox's. {0,0} when it gives none.
Vec2 SvgNaturalSize(std::string_view text) {
    const std::string_view tag = SvgOpeningTag(text);
    if (tag.empty()) return {0, 0};
    const float w = SvgLength(tag, "width"), h = SvgLength(tag, "height");
    if (w > 0 && h > 0) return {w, h};
    for (std::size_t at = tag.find("viewBox="); at != std::string_view::npos; at = std::string_view::npos) {
        std::size_t p = at + 8;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) break;
        const char quote = tag[p++];
        const std::size_t end = tag.find(quote, p);
        if (end == std::string_view::npos) break;
        std::string value(tag.substr(p, end - p));
        for (char& c : value)
            if (c == ',') c = ' ';
        float box[4] = {0, 0, 0, 0};
        const char* q = value.c_str();
        for (float& v : box) {
            char* next = nullptr;
            v = std::strtof(q, &next);
            if (next == q) return {0, 0};
            q = next;
        }
        if (std::isfinite(box[2]) && std::isfinite(box[3]) && box[2] > 0 && box[3] > 0) {
            // One side given: the other follows the box's proportions.
            if (w > 0) return {w, w * box[3] / box[2]};
            if (h > 0) return {h * box[2] / box[3], h};
            return {box[2], box[3]};
        }
    }
    return {0, 0};
}

// What a picture file holds, told by its first bytes, never by its name.
enum class PictureKind { Png, Svg, Other };

PictureKind SniffPicture(std::string_view bytes, std::string& what) {
    static constexpr char kPng[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view(kPng, 8)) return PictureKind::Png;
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<' && text.find("<svg") != std::string_view::npos)
        return PictureKind::Svg;
    struct Magic {
        std::string_view start;
        const char* name;
    };
    static constexpr Magic kOthers[] = {{"BM", "a BMP image"},
                                        {"GIF8", "a GIF image"},
                                        {"\xFF\xD8\xFF", "a JPEG image"},
                                        {"gimp xcf", "a GIMP XCF image"},
                                        {"RIFF", "a RIFF file"},
                                        {"II*", "a TIFF image"},
                                        {"MM\0*", "a TIFF image"},
                                        {"P6", "a PNM image"},
                                        {"/* XPM */", "an XPM image"},
                                        {"qoif", "a QOI image"}};
    for (const Magic& m : kOthers)
        if (bytes.substr(0, m.start.size()) == m.start) {
            what = std::string("it is ") + m.name + ", not a PNG or SVG picture";
            return PictureKind::Other;
        }
    what = bytes.empty() ? "it is empty, not a PNG or SVG picture" : "it is not a PNG or SVG picture";
    return PictureKind::Other;
}

// A PNG's width and height from its header (the IHDR chunk, first after the signature).
bool PngSize(std::string_view bytes, long long& w, long long& h) {
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return false;
    auto u32 = [&](std::size_t at) {
        return (static_cast<long long>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<long long>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<long long>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<long long>(static_cast<unsigned char>(bytes[at + 3]));
    };
    w = u32(16);
    h = u32(20);
    return w > 0 && h > 0;
}

std::string PixelsText(long long pixels) {
    std::string digits = std::to_string(pixels), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

struct TextureCache::Job {
    std::shared_ptr<const std::string> source;
    int w = 0, h = 0;
    std::size_t bytes = 0;          // of the raster it makes
    bool ahead = false;             // asked for ahead of its first draw: after every other raster
    SDL_Surface* result = nullptr;  // set by the worker
    bool done = false;              // under the cache's mutex
    bool abandoned = false;         // the entry went away; the worker frees the result
};

TextureCache::TextureCache(FileFor fileFor, void* context)
    : mFileFor(fileFor), mContext(context), mOwner(std::this_thread::get_id()) {}

TextureCache::~TextureCache() {
    StopWorker();
    mEntries.clear();
}

void TextureCache::StopWorker() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        for (auto& job : mQueue) job->abandoned = true;
        mQueue.clear();
    }
    mWake.notify_all();
    if (mWorker.joinable()) mWorker.join();
    mStop = false;
    // Rasters finished but never collected.
    for (auto& [path, e] : mEntries) {
        if (e.pending && e.pending->result) SDL_FreeSurface(e.pending->result);
        e.pending.reset();
    }
    mPendingJobs = 0;
    mHeldBytes = 0;
}

void TextureCache::Reset(SDL_Renderer* renderer) {
    StopWorker();
    mEntries.clear();
    mBytes = 0;
    mRenderer = renderer;
}

bool TextureCache::ReadSource(Entry& e, std::string_view path, std::string& why) {
    const std::filesystem::path file = mFileFor(mContext, path, why);
    if (file.empty()) return false;
    std::string text;
    if (!ReadAsset(file, FileKind::Svg, text, why)) return false;
    if (!SvgLooksWhole(text, why)) {
        why = file.string() + ": " + why;
        return false;
    }
    e.source = std::make_shared<const std::string>(std::move(text));
    return true;
}

SDL_Surface* TextureCache::Rasterise(const std::string& svg, int w, int h) {
    const Uint64 t0 = SDL_GetPerformanceCounter();
    struct Timed {
        Uint64 t0;
        double* sink;
        ~Timed() {
            if (sink)
                *sink += static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
                         static_cast<double>(SDL_GetPerformanceFrequency());
        }
    } timed{t0, std::this_thread::get_id() == mOwner ? &mMainThreadMs : nullptr};
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

void TextureCache::Install(Entry& e, SDL_Surface* surface, int reqW, int reqH, long long keepFrom) {
    const int w = surface->w, h = surface->h;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    // The raster it replaces goes first when nothing else draws it (the cache holds the only
    // reference), and older textures make room before the new one is uploaded, so the cache
    // never holds both or runs past its budget while the upload is under way.
    if (e.texture && e.texture.use_count() == 1) {
        e.texture.reset();
        mBytes -= e.bytes;
        e.bytes = 0;
        e.reqW = e.reqH = 0;
    }
    Evict(keepFrom, bytes, &e);
    SDL_Texture* t = SDL_CreateTextureFromSurface(mRenderer, surface);
    SDL_FreeSurface(surface);
    if (!t) return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    mBytes -= e.bytes;
    e.texture = std::make_shared<Texture>(t, w, h);
    e.bytes = bytes;
    mBytes += e.bytes;
    e.reqW = reqW;
    e.reqH = reqH;
}

void TextureCache::Queue(Entry& e, int w, int h, bool ahead) {
    auto job = std::make_shared<Job>();
    job->source = e.source;
    job->w = w;
    job->h = h;
    job->bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    job->ahead = ahead;
    e.pending = job;
    ++mPendingJobs;
    ++mRasterisations;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // What is on screen now comes before what is asked for ahead.
        auto at = mQueue.end();
        if (!ahead)
            at = std::find_if(mQueue.begin(), mQueue.end(), [](const std::shared_ptr<Job>& j) { return j->ahead; });
        mQueue.insert(at, std::move(job));
        if (!mWorker.joinable()) mWorker = std::thread([this] { WorkerLoop(); });
    }
    mWake.notify_one();
}

void TextureCache::DrawnNow(Job& job) {
    // Asked for ahead and now drawn: it goes before the others asked for ahead.
    std::lock_guard<std::mutex> lock(mMutex);
    job.ahead = false;
    auto it =
        std::find_if(mQueue.begin(), mQueue.end(), [&](const std::shared_ptr<Job>& j) { return j.get() == &job; });
    if (it == mQueue.end()) return;  // being made or made
    std::shared_ptr<Job> keep = std::move(*it);
    mQueue.erase(it);
    auto at = std::find_if(mQueue.begin(), mQueue.end(), [](const std::shared_ptr<Job>& j) { return j->ahead; });
    mQueue.insert(at, std::move(keep));
}

void TextureCache::FitScreen(int& w, int& h) const {
    if (static_cast<long long>(w) * h <= mMaxPixels) return;
    // Bigger than the screen (a picture zooming past its edges): a screen's worth of pixels is plenty.
    const double shrink = std::sqrt(static_cast<double>(mMaxPixels) / (static_cast<double>(w) * h));
    w = std::max(1, static_cast<int>(w * shrink));
    h = std::max(1, static_cast<int>(h * shrink));
}

void TextureCache::SetMaxPixels(long long pixels) {
    pixels = std::max(pixels, 1LL);
    if (pixels == mMaxPixels) return;
    mMaxPixels = pixels;
    std::lock_guard<std::mutex> lock(mMutex);
    mHeldCap = static_cast<std::size_t>(pixels) * 4;
}

bool TextureCache::HeldBack() const {
    return !mQueue.empty() && mHeldBytes > 0 && mHeldBytes + mQueue.front()->bytes > mHeldCap;
}

void TextureCache::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        // Finished rasters wait for the owning thread to upload them; a raster is not started
        // while it and those waiting would pass a screen's worth of pixels.
        mWake.wait(lock, [this] { return mStop || (!mQueue.empty() && !HeldBack()); });
        if (mStop) return;
        std::shared_ptr<Job> job = std::move(mQueue.front());
        mQueue.pop_front();
        ++mBusy;
        mHeldBytes += job->bytes;
        lock.unlock();
        SDL_Surface* s = Rasterise(*job->source, job->w, job->h);
        lock.lock();
        --mBusy;
        if (job->abandoned || !s) {
            if (s) SDL_FreeSurface(s);
            mHeldBytes -= job->bytes;
        }
        if (!job->abandoned) {
            job->result = s;
            job->done = true;
        }
        if ((mQueue.empty() && mBusy == 0) || HeldBack()) mIdle.notify_all();
    }
}

void TextureCache::WaitIdle(long long frame) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mIdle.wait(lock, [this] { return !mWorker.joinable() || (mQueue.empty() && mBusy == 0) || HeldBack(); });
            if (!mWorker.joinable() || (mQueue.empty() && mBusy == 0)) break;
        }
        // The worker waits for its finished rasters to be taken.
        Poll(frame);
    }
    Poll(frame);
}

bool TextureCache::WithinBound(double w, double h, const std::filesystem::path& file, std::string& why) const {
    // Never less than 2048 x 2048, so a small window does not refuse what a phone's screen draws.
    const long long bound = std::max(mMaxPixels, kMinPictureBound);
    if (w * h <= static_cast<double>(bound) && w <= kMaxPictureSide && h <= kMaxPictureSide) return true;
    why = file.string() + ": a picture of " + PixelsText(std::llround(w)) + " \u00d7 " + PixelsText(std::llround(h)) +
          " pixels, more than a screen's worth (" + PixelsText(bound) + " pixels, at most " +
          PixelsText(kMaxPictureSide) + " a side); it is not drawn";
    return false;
}

bool TextureCache::Identify(Entry& e, std::string_view path, std::string& why) {
    const std::filesystem::path file = mFileFor(mContext, path, why);
    if (file.empty()) return false;
    std::string bytes;
    if (!ReadAsset(file, FileKind::Image, bytes, why)) return false;
    std::string what;
    switch (SniffPicture(bytes, what)) {
        case PictureKind::Png: {
            long long w = 0, h = 0;
            if (!PngSize(bytes, w, h)) {
                why = file.string() + ": the PNG has no valid header (IHDR)";
                return false;
            }
            if (!WithinBound(static_cast<double>(w), static_cast<double>(h), file, why)) return false;
            e.svg = false;
            break;
        }
        case PictureKind::Svg: {
            const std::size_t svgBound = LimitsOf(FileKind::Svg).maxBytes;
            if (bytes.size() > svgBound) {
                why = file.string() + ": is " + std::to_string(bytes.size()) + " bytes of SVG, more than the " +
                      std::to_string(svgBound >> 20) + " MiB such a file may have";
                return false;
            }
            if (!SvgLooksWhole(bytes, why)) {
                why = file.string() + ": " + why;
                return false;
            }
            e.svg = true;
            e.natural = SvgNaturalSize(bytes);
            e.source = std::make_shared<const std::string>(std::move(bytes));
            break;
        }
        case PictureKind::Other:
            why = file.string() + ": " + what;
            return false;
    }
    e.identified = true;
    return true;
}

SDL_Surface* TextureCache::LoadPng(const std::filesystem::path& file, std::string& why) {
    std::string bytes, what;
    if (!ReadAsset(file, FileKind::Image, bytes, why)) return nullptr;
    // Checked again: the file may have changed since it was first seen.
    long long w = 0, h = 0;
    if (SniffPicture(bytes, what) != PictureKind::Png) {
        why = file.string() + ": " + what;
        return nullptr;
    }
    if (!PngSize(bytes, w, h)) {
        why = file.string() + ": the PNG has no valid header (IHDR)";
        return nullptr;
    }
    if (!WithinBound(static_cast<double>(w), static_cast<double>(h), file, why)) return nullptr;
    SDL_Surface* s = DecodePng(bytes);
    if (!s) why = file.string() + ": " + IMG_GetError();
    return s;
}

TextureRef TextureCache::Get(std::string_view path, int w, int h, long long frame) {
    if (!mRenderer || path.empty()) return nullptr;
    auto it = mEntries.find(path);
    if (it == mEntries.end()) it = mEntries.emplace(std::string(path), Entry{}).first;
    Entry& e = it->second;
    if (e.failed) return nullptr;
    std::string why;
    // The file says what it is (its first bytes) and how large (its header) before anything decodes it.
    if (!e.identified && !Identify(e, path, why)) {
        e.failed = true;
    } else {
        if (!e.svg) w = h = 0;
        FitScreen(w, h);
        if (e.texture && w <= e.reqW && h <= e.reqH) {
            e.lastUsed = frame;
            return e.texture;
        }
        // A larger raster is needed (or the first one).
        if (e.pending && e.pending->ahead) DrawnNow(*e.pending);
        e.wantW = std::max({w, e.wantW, e.reqW});
        e.wantH = std::max({h, e.wantH, e.reqH});
        if (e.svg && !e.source && !ReadSource(e, path, why)) {
            e.failed = true;
        } else if (e.svg && e.wantW > 0 && e.wantH > 0) {
            if (mAsync) {
                if (!e.texture) {
                    // Something to draw now: the full raster when it is small, else a preview.
                    const float shrink = std::min(
                        1.0f, static_cast<float>(kPreviewSide) / static_cast<float>(std::max(e.wantW, e.wantH)));
                    const int pw = std::max(1, static_cast<int>(static_cast<float>(e.wantW) * shrink));
                    const int ph = std::max(1, static_cast<int>(static_cast<float>(e.wantH) * shrink));
                    ++mRasterisations;
                    if (SDL_Surface* s = Rasterise(*e.source, pw, ph)) {
                        Install(e, s, shrink < 1.0f ? 0 : pw, shrink < 1.0f ? 0 : ph, frame);
                    } else {
                        why = IMG_GetError();
                        e.failed = true;
                    }
                }
                if (!e.failed && !e.pending && (e.wantW > e.reqW || e.wantH > e.reqH))
                    Queue(e, e.wantW, e.wantH, false);
            } else {
                ++mRasterisations;
                if (SDL_Surface* s = Rasterise(*e.source, e.wantW, e.wantH)) {
                    Install(e, s, e.wantW, e.wantH, frame);
                } else {
                    why = IMG_GetError();
                    e.failed = true;
                }
            }
        } else {
            // PNGs, and SVGs at their natural size (as their opening tag gives it, within a screen's worth).
            const std::filesystem::path file = mFileFor(mContext, path, why);
            SDL_Surface* s = nullptr;
            if (file.empty()) {
                // why says what is wrong with the path
            } else if (e.svg) {
                if (e.natural.x <= 0 || e.natural.y <= 0) {
                    why = file.string() + ": the SVG gives no size of its own (width and height, or a viewBox)";
                } else if (WithinBound(std::ceil(e.natural.x), std::ceil(e.natural.y), file, why)) {
                    ++mRasterisations;
                    s = Rasterise(*e.source, static_cast<int>(std::ceil(e.natural.x)),
                                  static_cast<int>(std::ceil(e.natural.y)));
                }
            } else {
                s = LoadPng(file, why);
            }
            if (s) {
                Install(e, s, w, h, frame);
            } else {
                if (why.empty()) why = IMG_GetError();
                e.failed = true;
            }
        }
    }
    if (e.failed) {
        e.texture.reset();
        mBytes -= e.bytes;
        e.bytes = 0;
        e.source.reset();
        Debug::Log("render: cannot load sprite \"" + std::string(path) + "\": " + why);
        return nullptr;
    }
    e.lastUsed = frame;
    if (mBytes > mBudget) Evict(frame);
    return e.texture;
}

void TextureCache::Poll(long long frame) {
    if (mPendingJobs > 0) {
        for (auto& [path, e] : mEntries) {
            if (!e.pending) continue;
            SDL_Surface* s = nullptr;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (!e.pending->done) continue;
                s = e.pending->result;
                if (s) mHeldBytes -= e.pending->bytes;
            }
            mWake.notify_one();
            const int w = e.pending->w, h = e.pending->h;
            const bool ahead = e.pending->ahead;
            const std::size_t bytes = e.pending->bytes;
            e.pending.reset();
            --mPendingJobs;
            // A raster asked for ahead is only kept if it fits beside what is on screen.
            if (s && ahead && !e.texture) {
                Evict(frame - 1, bytes, &e);
                if (mBytes + bytes > mBudget) {
                    SDL_FreeSurface(s);
                    s = nullptr;
                    e.wantW = e.wantH = 0;
                }
            }
            if (s && (w > e.reqW || h > e.reqH)) {
                Install(e, s, w, h, frame - 1);
            } else if (s) {
                SDL_FreeSurface(s);
            }
            // It grew again while this raster was being made.
            if (e.source && (e.wantW > e.reqW || e.wantH > e.reqH))
                Queue(e, e.wantW, e.wantH, false);
            else if (e.texture && e.reqW > 0)
                e.source.reset();  // made at the size it is drawn: the file is read again only if it grows
        }
    }
    // Nothing is drawn yet in this frame: what the last frame drew is kept, since it is drawn again.
    if (mBytes > mBudget) Evict(frame - 1);
}

void TextureCache::Evict(long long keepFrom, std::size_t incoming, const Entry* keep) {
    // Oldest first, never what this frame draws. Rare (only over budget), so a plain scan.
    while (mBytes + incoming > mBudget) {
        Entry* oldest = nullptr;
        for (auto& [path, e] : mEntries)
            if (e.texture && e.lastUsed < keepFrom && !e.pending && &e != keep &&
                (!oldest || e.lastUsed < oldest->lastUsed))
                oldest = &e;
        if (!oldest) return;
        mBytes -= oldest->bytes;
        oldest->bytes = 0;
        oldest->texture.reset();
        oldest->reqW = oldest->reqH = oldest->wantW = oldest->wantH = 0;
        // The file is read again if the sprite comes back.
        oldest->source.reset();
    }
}

void TextureCache::Prefetch(std::string_view path, int w, int h, long long frame) {
    if (!mRenderer || !mAsync || path.empty() || !EndsWith(path, ".svg") || w <= 0 || h <= 0) return;
    FitScreen(w, h);
    auto it = mEntries.find(path);
    if (it == mEntries.end()) it = mEntries.emplace(std::string(path), Entry{}).first;
    Entry& e = it->second;
    if (e.failed || (e.identified && !e.svg)) return;
    if (e.texture && w <= e.reqW && h <= e.reqH) {
        // Ready: kept ahead of what has not been drawn for a while.
        e.lastUsed = std::max(e.lastUsed, frame);
        return;
    }
    if (e.pending || e.texture) return;  // drawn already: it grows when it is drawn larger
    // Only what fits the budget beside what is on screen and what is already asked for ahead.
    std::size_t held = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    for (const auto& [p, other] : mEntries) {
        if (other.texture && other.lastUsed >= frame - 1) held += other.bytes;
        if (other.pending && other.pending->ahead) held += other.pending->bytes;
    }
    if (held > mBudget) return;
    std::string why;
    if (!e.identified) {
        // Read and checked as a first draw would; a fault is reported when (if ever) it is drawn.
        if (!Identify(e, path, why)) {
            e.identified = false;
            e.source.reset();
            return;
        }
        if (!e.svg) return;
    }
    if (!e.source && !ReadSource(e, path, why)) return;
    e.wantW = std::max(e.wantW, w);
    e.wantH = std::max(e.wantH, h);
    e.lastUsed = std::max(e.lastUsed, frame);
    Queue(e, e.wantW, e.wantH, /*ahead=*/true);
}

Vec2 TextureCache::NaturalSize(std::string_view path) {
    if (auto it = mNaturalSizes.find(path); it != mNaturalSizes.end()) return it->second;
    // From the header only: nothing is decoded to learn a size.
    Vec2 size{0, 0};
    std::string bytes, why, what;
    const std::filesystem::path file = mFileFor(mContext, path, why);
    if (!file.empty() && ReadAsset(file, FileKind::Image, bytes, why)) {
        switch (SniffPicture(bytes, what)) {
            case PictureKind::Svg:
                size = SvgNaturalSize(bytes);
                break;
            case PictureKind::Png: {
                long long w = 0, h = 0;
                if (PngSize(bytes, w, h)) size = {static_cast<float>(w), static_cast<float>(h)};
                break;
            }
            case PictureKind::Other:
                break;
        }
    }
    mNaturalSizes.emplace(std::string(path), size);
    return size;
}

}  // namespace engine::detail
