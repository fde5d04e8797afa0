#pragma once
// The game in a web browser (the emscripten build). The program runs as on
// the desktop up to its frame loop, then hands the loop to the browser: one
// frame per animation frame of the page. The page fits the canvas to the
// screen, pauses the game while its tab is hidden, keeps the save folder in
// the browser's IndexedDB, and can run automation commands.
//
// Only the browser build compiles web/*.cpp; elsewhere the calls below do nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app::web {

#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

/// What the browser drives.
struct Frontend {
    /// One on-screen frame of `realDelta` seconds (events, then the engine's
    /// frame); false when the game has ended.
    std::function<bool(double realDelta)> frame;
    /// The tab was hidden (true) or shown again: the game pauses and saves, its sound holds.
    std::function<void(bool hidden)> background;
    /// The page fitted the canvas anew: its size in CSS pixels.
    std::function<void(int width, int height)> resize;
    /// Runs automation script text (one or more commands) between two frames
    /// and returns what it printed, or "error: ..." when it fails.
    std::function<std::string(const std::string& text)> command;
    /// The files the page loads after the first frame (the music) are there,
    /// or will not come.
    std::function<void()> lateFilesArrived;
    /// Keeps the game alive for as long as the page runs it.
    std::shared_ptr<void> keepAlive;
};

#ifdef __EMSCRIPTEN__
/// Hands the frame loop to the browser and returns at once; the game runs on
/// in the page's animation frames.
void Run(Frontend frontend);
/// The sound clips the page loads after the first frame, by resource path
/// ("Audios/bgm_menu"; the page's Module.cupidLateFiles).
std::vector<std::string> LateFiles();
#else
inline void Run(Frontend) {}
inline std::vector<std::string> LateFiles() { return {}; }
#endif

}  // namespace app::web
