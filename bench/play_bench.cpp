// What a player feels on screen, in a window (run it under a display, e.g.
// `xvfb-run -s "-screen 0 1200x2000x24" build/bench/play_bench`):
//
//   - hitches: every frame of the authored levels played through their
//     recorded solutions, drawn and presented: frames over 16.7 ms, the worst;
//   - peak memory (VmHWM) of that run, against a bare SDL program that
//     rasterises and draws the same list of pictures at the same sizes;
//   - the first menu frame: from main() to the first presented frame with the
//     menu on screen, against a bare SDL program that rasterises the menu's
//     pictures and presents them once.
//
// Each measurement runs in a fresh process (this program started again with
// --game or --bare), so no run inherits another's memory or caches.
//   play_bench [--levels N] [--sizes 540x960,1080x1920] [--keep-lists DIR] [--bare-lists DIR]
// One game run alone, with a line a frame (CPU and wall ms, rasters, RSS) written to FILE:
//   play_bench --game --size 1080x1920 [--levels N] --frames-out FILE

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "game/GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/GRoot.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point gStart = Clock::now();

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// CPU time of the calling thread: the game's own work in a frame. Mesa's
// software GL rasterises on threads of its own, which stand in for the GPU;
// on a loaded machine this stays honest where wall time does not.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A line of /proc/self/status in MB ("VmHWM:", the peak resident memory; "RssAnon:", "RssFile:").
double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n) / 1024.0;
    return 0;
}
double PeakRssMb() { return StatusMb("VmHWM:"); }

// Where the memory is at the end: the heap in use and free but kept, and resident pages
// that are anonymous (heap, textures in a software GL) or mapped from files (code).
void PrintMemory() {
    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap_used_mb=%.1f heap_free_mb=%.1f rss_anon_mb=%.1f rss_file_mb=%.1f ",
                static_cast<double>(heap.uordblks + heap.hblkhd) / (1 << 20),
                static_cast<double>(heap.fordblks) / (1 << 20), StatusMb("RssAnon:"), StatusMb("RssFile:"));
}

// Resident memory now (MB).
double RssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool Open(int w, int h) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen")) return false;
        window = SDL_CreateWindow("Cupid bench", 0, 0, w, h, 0);
        if (!window) return false;
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        return renderer != nullptr;
    }
    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    std::string RendererName() const {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        return info.name ? info.name : "?";
    }
};

// One picture of the drawn list: an asset path and the pixel size it was made at.
struct Picture {
    std::string path;
    int w = 0, h = 0;
};

void WriteList(const std::string& file, const std::vector<Picture>& list) {
    std::ofstream out(file);
    for (const Picture& p : list) out << p.path << ' ' << p.w << ' ' << p.h << '\n';
}

std::vector<Picture> ReadList(const std::string& file) {
    std::vector<Picture> list;
    std::ifstream in(file);
    Picture p;
    while (in >> p.path >> p.w >> p.h) list.push_back(p);
    return list;
}

std::vector<Picture> CachedPictures(engine::RenderModule& module) {
    std::vector<Picture> list;
#ifndef CUPID_BENCH_NO_TEXTURE_LIST
    module.ForEachCachedTexture([&](std::string_view path, int w, int h) {
        list.push_back({std::string(path), w, h});
    });
#else
    (void)module;
#endif
    return list;
}

// ---- the game, in a window ---------------------------------------------------------------

int RunGame(int w, int h, int levels, const std::string& listFile, const std::string& menuListFile,
            const std::string& framesFile) {
    Window win;
    if (!win.Open(w, h)) {
        std::printf("skipped: no display\n");
        return 3;
    }
    const auto save = std::filesystem::temp_directory_path() / ("cupid-play-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(save);
    engine::EngineConfig config;
    config.saveDir = save;
    config.echoLog = false;
    config.fixedClock = true;  // the same frames every run; each frame still draws and presents
    SDL_GetRendererOutputSize(win.renderer, &config.screenWidth, &config.screenHeight);
    double menuMs = 0;
    std::size_t peakTextures = 0;
    std::vector<long long> rasters;
    std::vector<double> rasterMs;
    std::vector<double> frames, cpu, rss;
    frames.reserve(100000);
    cpu.reserve(100000);
    // With --frames-out, a watcher samples resident memory every millisecond, so a peak inside
    // a frame is placed too (the per-frame figure is read between frames).
    std::atomic<long> frameNow{-1};
    std::atomic<bool> watching{!framesFile.empty()};
    double peakSeen = 0;
    long peakFrame = -1;
    std::thread watcher([&] {
        while (watching) {
            const double now = RssMb();
            if (now > peakSeen) {
                peakSeen = now;
                peakFrame = frameNow;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    {
        engine::BootOptions boot;
        boot.windowRenderer = win.renderer;
        std::unique_ptr<engine::Engine> booted = BootGame(config, boot);
        engine::Engine& eng = *booted;
        engine::RenderModule& module = engine::RenderModule::Of(eng);
        engine::GRoot& root = engine::GRoot::Of(eng);
        if (!eng.Scenes().LoadSceneNow("Loading")) return 2;
        // Up to the first presented frame with the menu on screen.
        for (int i = 0; i < 600 && !root.FindOnScreen("MainUI/bg"); ++i) {
            SDL_PumpEvents();
            eng.Frame();
        }
        SDL_PumpEvents();
        eng.Frame();
        menuMs = MsSince(gStart);
        WriteList(menuListFile, CachedPictures(module));
        app::AutoplayOptions ap;
        ap.levels = levels;
        std::ostringstream out, err;
        app::RunAutoplay(
            eng,
            [&] {
                SDL_PumpEvents();
                const auto t0 = Clock::now();
                const double c0 = ThreadCpuMs();
#ifndef CUPID_BENCH_NO_TEXTURE_LIST
                const long long r0 = module.rasterisations();
                const double m0 = module.rasterMilliseconds();
#endif
                frameNow = static_cast<long>(cpu.size());
                eng.Frame();
                if (!framesFile.empty()) rss.push_back(RssMb());
#ifndef CUPID_BENCH_NO_TEXTURE_LIST
                rasters.push_back(module.rasterisations() - r0);
                rasterMs.push_back(module.rasterMilliseconds() - m0);
#endif
                cpu.push_back(ThreadCpuMs() - c0);
                frames.push_back(MsSince(t0));
#ifndef CUPID_BENCH_NO_TEXTURE_LIST
                peakTextures = std::max(peakTextures, module.cachedTextureBytes());
#endif
                return true;
            },
            ap, out, err);
        WriteList(listFile, CachedPictures(module));
#ifndef CUPID_BENCH_NO_TEXTURE_LIST
        std::printf("texture_mb=%.1f peak_texture_mb=%.1f ",
                    static_cast<double>(module.cachedTextureBytes()) / (1 << 20),
                    static_cast<double>(peakTextures) / (1 << 20));
#endif
    }
    watching = false;
    watcher.join();
    std::filesystem::remove_all(save);
    if (!framesFile.empty()) {
        std::printf("rss_peak_seen_mb=%.1f in_frame=%ld ", peakSeen, peakFrame);
        // One line a frame: index, main-thread CPU ms, wall ms, rasters made, main-thread raster ms, RSS MB.
        std::ofstream f(framesFile);
        for (std::size_t i = 0; i < cpu.size(); ++i)
            f << i << ' ' << cpu[i] << ' ' << frames[i] << ' ' << (i < rasters.size() ? rasters[i] : 0) << ' '
              << (i < rasterMs.size() ? rasterMs[i] : 0.0) << ' ' << (i < rss.size() ? rss[i] : 0.0) << '\n';
    }
    auto stats = [](std::vector<double> v, const char* name) {
        std::sort(v.begin(), v.end());
        const long over = std::count_if(v.begin(), v.end(), [](double f) { return f > 1000.0 / 60.0; });
        auto at = [&](double q) { return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * (v.size() - 1))]; };
        std::printf("%s_over_16.7ms=%ld %s_worst_ms=%.1f %s_p99_ms=%.1f %s_median_ms=%.2f ", name, over, name,
                    v.empty() ? 0.0 : v.back(), name, at(0.99), name, at(0.5));
    };
    stats(cpu, "cpu");
    if (!cpu.empty()) {
        const std::size_t worst = static_cast<std::size_t>(std::max_element(cpu.begin(), cpu.end()) - cpu.begin());
        std::printf("cpu_worst_frame=%zu rasters_in_it=%lld raster_ms_in_it=%.1f ", worst,
                    worst < rasters.size() ? rasters[worst] : -1LL, worst < rasterMs.size() ? rasterMs[worst] : 0.0);
    }
    stats(frames, "wall");
    PrintMemory();
    std::printf("renderer=%s frames=%zu menu_ms=%.0f peak_rss_mb=%.0f\n", win.RendererName().c_str(), frames.size(),
                menuMs, PeakRssMb());
    return 0;
}

// ---- the bare SDL program drawing the same list -----------------------------------------------------

SDL_Texture* Rasterise(SDL_Renderer* r, const Picture& p) {
    const std::string file = std::string(CUPID_ASSETS_DIR) + "/" + p.path;
    SDL_Surface* s = nullptr;
    if (p.path.size() > 4 && p.path.substr(p.path.size() - 4) == ".svg" && p.w > 0 && p.h > 0) {
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
            s = IMG_LoadSizedSVG_RW(rw, p.w, p.h);
            SDL_RWclose(rw);
        }
    } else {
        s = IMG_Load(file.c_str());
    }
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
}

int RunBare(int w, int h, const std::string& listFile, int frames) {
    Window win;
    if (!win.Open(w, h)) {
        std::printf("skipped: no display\n");
        return 3;
    }
    std::vector<SDL_Texture*> textures;
    for (const Picture& p : ReadList(listFile))
        if (SDL_Texture* t = Rasterise(win.renderer, p)) textures.push_back(t);
    double firstMs = 0;
    for (int f = 0; f < frames; ++f) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(win.renderer);
        int x = 0;
        for (SDL_Texture* t : textures) {
            int tw = 0, th = 0;
            SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
            SDL_Rect dst{x % std::max(1, w - 64), (x / std::max(1, w - 64)) * 64 % std::max(1, h - 64), tw, th};
            SDL_RenderCopy(win.renderer, t, nullptr, &dst);
            x += 97;
        }
        SDL_RenderPresent(win.renderer);
        if (f == 0) firstMs = MsSince(gStart);
    }
    PrintMemory();
    std::printf("renderer=%s textures=%zu first_frame_ms=%.0f peak_rss_mb=%.0f\n", win.RendererName().c_str(),
                textures.size(), firstMs, PeakRssMb());
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    return 0;
}

// ---- the driver ---------------------------------------------------------------------------------------

std::map<std::string, std::string> RunChild(const std::vector<std::string>& args) {
    std::map<std::string, std::string> values;
    int fds[2];
    if (pipe(fds) != 0) return values;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        static const char self[] = "/proc/self/exe";
        argv.push_back(const_cast<char*>(self));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream in(text);
    std::string item;
    while (in >> item)
        if (auto eq = item.find('='); eq != std::string::npos) values[item.substr(0, eq)] = item.substr(eq + 1);
    if (text.find("skipped") != std::string::npos) values["skipped"] = "1";
    return values;
}

double Num(const std::map<std::string, std::string>& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? 0.0 : std::atof(it->second.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);  // as the game's main() does
    std::vector<std::string> args(argv + 1, argv + argc);
    auto opt = [&](const char* name, const char* fallback) -> std::string {
        for (std::size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == name) return args[i + 1];
        return fallback;
    };
    auto size = [](const std::string& s, int& w, int& h) { return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2; };
    int w = 0, h = 0;
    if (!args.empty() && args[0] == "--game" && size(opt("--size", "1080x1920"), w, h))
        return RunGame(w, h, std::atoi(opt("--levels", "0").c_str()), opt("--list", "/dev/null"),
                       opt("--menu-list", "/dev/null"), opt("--frames-out", ""));
    if (!args.empty() && args[0] == "--bare" && size(opt("--size", "1080x1920"), w, h))
        return RunBare(w, h, opt("--list", "/dev/null"), std::atoi(opt("--frames", "120").c_str()));

    const std::string levels = opt("--levels", "0");
    std::string sizes = opt("--sizes", "540x960,1080x1920");
    const auto dir = std::filesystem::temp_directory_path() / ("cupid-play-bench-lists-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::printf(
        "Main-thread CPU per frame (the game's work; Mesa's rasteriser threads stand in for the GPU) and wall time.\n");
    std::printf("%-10s %7s %8s %8s %8s %8s %8s %7s %7s %6s %8s %8s %6s\n", "size", "frames", "cpu>16.7", "cpu_max",
                "cpu_med", "wall>16.7", "wall_max", "rss_mb", "bare", "ratio", "menu_ms", "bare_ms", "ratio");
    for (std::size_t at = 0; at < sizes.size();) {
        std::size_t comma = sizes.find(',', at);
        if (comma == std::string::npos) comma = sizes.size();
        const std::string s = sizes.substr(at, comma - at);
        at = comma + 1;
        const std::string list = (dir / (s + ".list")).string(), menu = (dir / (s + ".menu")).string();
        auto game = RunChild({"--game", "--size", s, "--levels", levels, "--list", list, "--menu-list", menu});
        if (game.count("skipped")) {
            std::printf("no display: skipped (run under xvfb-run)\n");
            break;
        }
        // The bare program draws the list the game ended with (--bare-lists DIR: lists kept from another run).
        const std::string keep = opt("--bare-lists", "");
        const std::string bl = keep.empty() ? list : keep + "/" + s + ".list";
        const std::string bm = keep.empty() ? menu : keep + "/" + s + ".menu";
        auto bare = RunChild({"--bare", "--size", s, "--list", bl, "--frames", "120"});
        auto bareMenu = RunChild({"--bare", "--size", s, "--list", bm, "--frames", "1"});
        if (const std::string out = opt("--keep-lists", ""); !out.empty()) {
            std::filesystem::create_directories(out);
            std::filesystem::copy_file(list, out + "/" + s + ".list",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(menu, out + "/" + s + ".menu",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        const double rss = Num(game, "peak_rss_mb"), bareRss = Num(bare, "peak_rss_mb");
        const double menuMs = Num(game, "menu_ms"), bareMenuMs = Num(bareMenu, "first_frame_ms");
        std::printf("%-10s %7.0f %8.0f %8.1f %8.2f %8.0f %8.1f %7.0f %7.0f %6.2f %8.0f %8.0f %6.2f   (%s)\n", s.c_str(),
                    Num(game, "frames"), Num(game, "cpu_over_16.7ms"), Num(game, "cpu_worst_ms"),
                    Num(game, "cpu_median_ms"), Num(game, "wall_over_16.7ms"), Num(game, "wall_worst_ms"), rss, bareRss,
                    bareRss > 0 ? rss / bareRss : 0.0, menuMs, bareMenuMs, bareMenuMs > 0 ? menuMs / bareMenuMs : 0.0,
                    game.count("renderer") ? game["renderer"].c_str() : "?");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
