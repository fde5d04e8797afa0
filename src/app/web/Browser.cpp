// The browser's side of the game (emscripten only): the page's animation
// frames drive the engine, the canvas is fitted to the screen, a hidden tab
// pauses the game and its sound, saves are copied into IndexedDB, and the
// page can run automation commands (see pre.js for the page's side).

#include "app/web/Browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace app::web {

namespace {

struct Page {
    Frontend frontend;
    bool running = false;
    bool hidden = false;
    double lastMs = 0.0;  // time stamp of the previous frame
    int width = 0, height = 0;
    double pixelRatio = 0.0;
    std::string reply;  // the last command's output, returned to the page
};

// Lives as long as the page: the browser calls into it after main() returned.
Page& ThePage() {
    static Page* page = new Page;
    return *page;
}

// Refits the canvas when the viewport or the device's pixel ratio changed
// (turning the phone, zooming, resizing the browser window): the page says
// the size in CSS pixels (pre.js); SDL sizes the canvas at the pixel ratio.
void Fit(Page& page) {
    const int w = EM_ASM_INT({ return Module.cupidFit().width; });
    const int h = EM_ASM_INT({ return Module.cupidFit().height; });
    const double ratio = emscripten_get_device_pixel_ratio();
    if (w == page.width && h == page.height && ratio == page.pixelRatio) return;
    page.width = w;
    page.height = h;
    page.pixelRatio = ratio;
    page.frontend.resize(w, h);
    // The page sets the canvas's CSS box itself: SDL keeps the one it set
    // first once the page has a say in the canvas's size.
    EM_ASM({ Module.cupidPlace($0, $1); }, w, h);
}

// The page's sound stops while the tab is hidden and comes back with it (pre.js).
void SuspendSound(bool suspend) {
    EM_ASM({ Module.cupidSuspendSound($0 != 0); }, suspend ? 1 : 0);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Page& page = ThePage();
    const bool hidden = e->hidden != 0;
    if (hidden == page.hidden) return EM_FALSE;
    page.hidden = hidden;
    // The browser stops animation frames in a hidden tab, so the game is told
    // here, at once: it saves what changed and holds its sound.
    page.frontend.background(hidden);
    SuspendSound(hidden);
    if (hidden) {
        emscripten_pause_main_loop();
    } else {
        page.lastMs = emscripten_get_now();  // the time away is not played
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

void Tick() {
    Page& page = ThePage();
    if (page.hidden) return;
    Fit(page);
    const double now = emscripten_get_now();
    const double delta = page.lastMs > 0.0 ? (now - page.lastMs) / 1000.0 : 1.0 / 60.0;
    page.lastMs = now;
    const bool goOn = page.frontend.frame(delta);
    // What the frame cost here (events, play, drawing); the page keeps the last few (pre.js).
    EM_ASM({ Module.cupidFrameTime($0); }, emscripten_get_now() - now);
    if (!goOn) {
        emscripten_cancel_main_loop();
        page.running = false;
    }
}

void AfterSave(const std::filesystem::path&) {
    EM_ASM({
        if (Module.cupidSyncSaves) Module.cupidSyncSaves();
    });
}

}  // namespace

void Run(Frontend frontend) {
    Page& page = ThePage();
    page.frontend = std::move(frontend);
    page.running = true;
    engine::SettingsStore::SetSavedHook(&AfterSave);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    Fit(page);
    // fps 0: the browser's animation frames; main() returns and the page runs on.
    emscripten_set_main_loop(&Tick, 0, EM_FALSE);
    EM_ASM({
        if (Module.cupidStarted) Module.cupidStarted();
    });
}

std::vector<std::string> LateFiles() {
    // One path a line; the text stays valid until the next script's result.
    const char* text = emscripten_run_script_string(
        "(Module.cupidLateFiles || []).filter(function (p) { return typeof p === 'string'; }).join(String.fromCharCode(10))");
    std::vector<std::string> out;
    const std::string all(text ? text : "");
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\n', at), all.size());
        if (end > at) out.emplace_back(all.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace app::web

// ---- called by the page ------------------------------------------------------

extern "C" {

/// Runs automation script text between two frames and returns what it printed
/// (the `state` line, ...) or "error: ...". The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* cupid_command(const char* text) {
    app::web::Page& page = app::web::ThePage();
    if (!page.running || !page.frontend.command)
        page.reply = "error: the game is not running";
    else
        page.reply = page.frontend.command(text ? text : "");
    return page.reply.c_str();
}

/// Refits the canvas to the viewport now (the page calls it on a resize or
/// a turn of the phone, so the picture follows before the next frame).
EMSCRIPTEN_KEEPALIVE void cupid_refit() {
    app::web::Page& page = app::web::ThePage();
    if (page.running) app::web::Fit(page);
}

/// The page's late files (the music) are in the file system now, or will not come.
EMSCRIPTEN_KEEPALIVE void cupid_late_files_arrived() {
    app::web::Page& page = app::web::ThePage();
    if (page.running && page.frontend.lateFilesArrived) page.frontend.lateFilesArrived();
}

/// Writes what changed now (the page is going away); the saved hook then copies it out.
EMSCRIPTEN_KEEPALIVE void cupid_flush_saves() {
    if (engine::Engine* e = engine::Engine::Current()) e->Settings().Flush();
}

/// Whether the game is paused (its tab hidden).
EMSCRIPTEN_KEEPALIVE int cupid_paused() { return app::web::ThePage().hidden ? 1 : 0; }
}
