/*
 * Save draws the frame and opens its file on the calling thread, then queues both; a single
 * worker, started by the first Save that gets that far, encodes and writes them. The two threads
 * share the queue, the busy flag, the errors and the spare pixel buffers under one mutex, and one
 * condition variable signals changes in both directions.
 */
#include "platform/render/ScreenshotQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/render/RenderModule.h"
#include "platform/render/detail/PngWriter.h"

namespace engine {

namespace {

struct ShotJob {
    Image frame;
    std::filesystem::path file;
    detail::FileHandle out{nullptr, &std::fclose};
};

void WriteShot(ShotJob& job, std::vector<std::string>& errors) {
    std::string error;
    if (!detail::WritePngTo(std::move(job.out), job.frame.rgba.data(), job.frame.width, job.frame.height, job.file,
                            error))
        errors.push_back(error);
}

}  // namespace

struct ScreenshotQueue::Impl {
    std::size_t maxPending = 2;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<ShotJob> jobs;
    bool busy = false;  // the worker is writing a job it took off the queue
    bool stopping = false;
    std::vector<std::string> errors;
    std::vector<Image> spare;  // pixel buffers written out, for the next screenshots
    std::thread worker;
    bool noWorker = false;  // no threads to be had: each screenshot is written at once

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !jobs.empty(); });
            // The queue can be empty here only when stopping, so jobs still waiting at destruction
            // are written before the thread ends.
            if (jobs.empty()) return;
            ShotJob job = std::move(jobs.front());
            jobs.pop_front();
            // Set before unlocking: the queue may now be empty while a file is still being
            // written, and Finish must go on waiting.
            busy = true;
            changed.notify_all();  // room for the next one
            lock.unlock();
            std::vector<std::string> failed;
            WriteShot(job, failed);
            lock.lock();
            busy = false;
            errors.insert(errors.end(), failed.begin(), failed.end());
            if (spare.size() < maxPending) spare.push_back(std::move(job.frame));
            changed.notify_all();
        }
    }
};

ScreenshotQueue::ScreenshotQueue(std::size_t maxPending) : mImpl(std::make_unique<Impl>()) {
    // With a limit of zero the wait in Save would never end, since no size is below it.
    mImpl->maxPending = maxPending > 0 ? maxPending : 1;
}

ScreenshotQueue::~ScreenshotQueue() {
    {
        std::lock_guard<std::mutex> lock(mImpl->mutex);
        mImpl->stopping = true;
    }
    mImpl->changed.notify_all();
    if (mImpl->worker.joinable()) mImpl->worker.join();
}

bool ScreenshotQueue::Save(RenderModule& render, const std::filesystem::path& file, std::string& error) {
    Impl& q = *mImpl;
    ShotJob job;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (!q.spare.empty()) {
            job.frame = std::move(q.spare.back());
            q.spare.pop_back();
        }
    }
    // Drawn outside the lock, so the worker can finish jobs meanwhile.
    if (!render.CaptureInto(job.frame)) {
        error = "no renderer";
        return false;
    }
    job.file = file;
    job.out = detail::OpenForWriting(file, error);
    if (!job.out) {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.spare.push_back(std::move(job.frame));
        return false;
    }
    if (!q.worker.joinable() && !q.noWorker) {
        try {
            q.worker = std::thread([&q] { q.Run(); });
        } catch (const std::system_error&) {
            // Remembered, so later calls write directly instead of trying to start a thread again.
            q.noWorker = true;
        }
    }
    if (q.noWorker) {
        // A failed write goes to the errors for Finish and Save still returns true, as with a
        // queued job.
        WriteShot(job, q.errors);
        q.spare.push_back(std::move(job.frame));
        return true;
    }
    std::unique_lock<std::mutex> lock(q.mutex);
    // With a limit of 2, two jobs can wait while a third is written; the next call blocks until
    // the worker takes one.
    q.changed.wait(lock, [&q] { return q.jobs.size() < q.maxPending; });
    q.jobs.push_back(std::move(job));
    lock.unlock();
    q.changed.notify_all();
    return true;
}

std::vector<std::string> ScreenshotQueue::Finish() {
    std::unique_lock<std::mutex> lock(mImpl->mutex);
    mImpl->changed.wait(lock, [this] { return mImpl->jobs.empty() && !mImpl->busy; });
    std::vector<std::string> failed;
    // The swap empties the list, so each error is returned once.
    failed.swap(mImpl->errors);
    return failed;
}

}  // namespace engine
