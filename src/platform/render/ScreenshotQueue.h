#pragma once
// Screenshots written in the background: each frame is drawn and read back at
// once, and compressed and written on a worker thread while the game runs on,
// so that a run taking a screenshot of every level does not wait for each. The
// files hold the same bytes as RenderModule::SaveScreenshot writes.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderModule;

class ScreenshotQueue {
public:
    /// At most `maxPending` frames wait for the worker (each is a screen's pixels);
    /// a screenshot asked for beyond that waits for room.
    explicit ScreenshotQueue(std::size_t maxPending = 2);
    /// Writes everything still queued.
    ~ScreenshotQueue();
    ScreenshotQueue(const ScreenshotQueue&) = delete;
    ScreenshotQueue& operator=(const ScreenshotQueue&) = delete;

    /// Draws the current state of `render` now and writes it to `file` as PNG
    /// in the background. False, with `error`, when there is nothing to draw
    /// on or the file cannot be made (both known at once); a failure while
    /// writing is reported by Finish().
    bool Save(RenderModule& render, const std::filesystem::path& file, std::string& error);
    /// Waits until every queued screenshot is written; the errors of those that
    /// failed since the last call, one message each.
    std::vector<std::string> Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
