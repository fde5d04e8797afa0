/*
 * Plays the jobs in forked worker processes and gathers their results in the order of the jobs.
 * The workers draw job numbers from one counter in shared memory, and each answers on its own pipe
 * with text lines: "S i" before job i starts and "R i {json}" once it is played. The parent polls
 * the pipes, cuts the bytes into lines and stores each result under its job number. When a pipe
 * closes with a job started but not answered, that job is recorded as a crash. Jobs that no worker
 * took go to another round of workers, and what is left after the rounds is played in this
 * process.
 */
#include "Pool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace levelcheck {

namespace {

using json = nlohmann::json;

// The keys must match those in FromJson. A field added to RunResult but not to both functions
// comes back from a worker with its default value, while a run played in this process keeps the
// real one.
json ToJson(const RunResult& r) {
    return {{"booted", r.booted}, {"error", r.error},
            {"passed", r.passed}, {"shotsUsed", r.shotsUsed},
            {"frames", r.frames}, {"target", r.target},
            {"pairs", r.pairs},   {"minDis", r.minDis},
            {"maxDis", r.maxDis}, {"touched", r.touched},
            {"hit", r.hit},       {"babies", r.babies},
            {"inLove", r.inLove}, {"gap", r.gap},
            {"lost", r.lost},     {"floating", r.floating},
            {"stuck", r.stuck},   {"announced", r.announced},
            {"stars", r.stars},   {"continued", r.continued},
            {"digest", r.digest}};
}

// A key that is absent gives the same default as a fresh RunResult.
RunResult FromJson(const json& j) {
    RunResult r;
    r.booted = j.value("booted", false);
    r.error = j.value("error", std::string());
    r.passed = j.value("passed", false);
    r.shotsUsed = j.value("shotsUsed", 0);
    r.frames = j.value("frames", 0);
    r.target = j.value("target", 0);
    r.pairs = j.value("pairs", 0);
    r.minDis = j.value("minDis", 0.0f);
    r.maxDis = j.value("maxDis", 0.0f);
    r.touched = j.value("touched", std::vector<std::string>());
    r.hit = j.value("hit", std::vector<std::string>());
    r.babies = j.value("babies", std::vector<std::string>());
    r.inLove = j.value("inLove", 0);
    r.gap = j.value("gap", 0.0f);
    r.lost = j.value("lost", std::vector<std::string>());
    r.floating = j.value("floating", std::vector<std::string>());
    r.stuck = j.value("stuck", false);
    r.announced = j.value("announced", false);
    r.stars = j.value("stars", 0);
    r.continued = j.value("continued", 0);
    r.digest = j.value("digest", std::string());
    return r;
}

// `booted` stays false, so the caller sees a run that never started, with the reason in `error`.
RunResult Crashed() {
    RunResult r;
    r.error = "the run crashed the game";
    return r;
}

// mkdtemp replaces the X's in place and creates the folder. On failure the path is empty, which
// callers check before they remove anything.
std::filesystem::path MakeSaveDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cupid-levelcheck-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// A pipe may take only part of a long line, so the loop goes on from `off` until all of it is
// written. An interrupted write is tried again; any other failure gives false.
bool WriteAll(int fd, const std::string& s) {
    std::size_t off = 0;
    while (off < s.size()) {
        const ssize_t n = ::write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// The body of a forked child, which never returns into RunAll. "S" must go out before Run: it is
// how the parent knows which job was being played if the process dies.
[[noreturn]] void Worker(const std::vector<RunSpec>& jobs, const std::vector<std::size_t>& pending,
                         std::atomic<std::size_t>* next, int fd, const std::filesystem::path& assetsDir) {
    const std::filesystem::path save = MakeSaveDir();
    for (;;) {
        // fetch_add hands each position to one worker only. The counter runs past the end as
        // workers find nothing left, which is their sign to stop.
        const std::size_t k = next->fetch_add(1);
        if (k >= pending.size()) break;
        const std::size_t i = pending[k];
        if (!WriteAll(fd, "S " + std::to_string(i) + "\n")) break;
        const RunResult r = Run(jobs[i], save, assetsDir);
        if (!WriteAll(fd, "R " + std::to_string(i) + " " + ToJson(r).dump() + "\n")) break;
    }
    std::error_code ec;
    if (!save.empty()) std::filesystem::remove_all(save, ec);
    ::close(fd);
    std::_Exit(0);  // the parent's state is not ours to tear down
}

// The parent's view of one worker: the read end of its pipe, and in `buffer` the bytes of a line
// whose end has not arrived yet.
struct WorkerPipe {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
    long started = -1;  // the job it runs now
};

}  // namespace

std::vector<RunResult> RunAll(const std::vector<RunSpec>& jobs, int workers, const std::filesystem::path& assetsDir,
                              const Progress& progress) {
    std::vector<RunResult> results(jobs.size());
    std::vector<bool> have(jobs.size(), false);
    std::size_t done = 0, lastShown = 0;
    // The first answer for a job stands; a second one, or a number outside the jobs, is dropped.
    // `done` therefore counts distinct jobs.
    auto take = [&](std::size_t i, RunResult r) {
        if (i >= results.size() || have[i]) return;
        results[i] = std::move(r);
        have[i] = true;
        ++done;
    };
    auto show = [&] {
        if (progress && done != lastShown) progress(done, jobs.size());
        lastShown = done;
    };

    // The mapping has to be MAP_SHARED: ordinary memory is copied by fork, and each worker would
    // then count alone and play every job.
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Rounds: a round's workers share the jobs still missing; a worker that
    // crashes loses only the job it was playing, and the next round goes on.
    for (int round = 0; round < 8 && workers > 1 && shared != MAP_FAILED; ++round) {
        // The counter indexes this list, not `jobs`: with jobs 2 and 4 missing the list is {2, 4},
        // and position 1 means job 4.
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (!have[i]) pending.push_back(i);
        if (pending.empty()) break;
        auto* next = new (shared) std::atomic<std::size_t>(0);
        // Text still in the stdio buffers would be copied into each child and could come out
        // twice.
        std::fflush(nullptr);
        std::vector<WorkerPipe> pipes;
        const int count = std::min<int>(workers, static_cast<int>(pending.size()));
        for (int w = 0; w < count; ++w) {
            int fds[2];
            if (::pipe(fds) != 0) break;
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                for (const WorkerPipe& p : pipes) ::close(p.fd);
                Worker(jobs, pending, next, fds[1], assetsDir);
            }
            ::close(fds[1]);
            // The parent's write end is closed before the next fork, so the worker holds the only
            // one and read returns 0 as soon as it ends.
            pipes.push_back({pid, fds[0], {}, -1});
        }
        if (pipes.empty()) break;
        while (!pipes.empty()) {
            std::vector<pollfd> fds;
            for (const WorkerPipe& p : pipes) fds.push_back({p.fd, POLLIN, 0});
            // After an interrupted poll `revents` is still 0 for each pipe, so the loop below
            // skips them all and polls again.
            if (::poll(fds.data(), fds.size(), 500) < 0 && errno != EINTR) break;
            for (std::size_t k = 0; k < pipes.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                WorkerPipe& p = pipes[k];
                char buf[65536];
                const ssize_t n = ::read(p.fd, buf, sizeof buf);
                if (n > 0) {
                    p.buffer.append(buf, static_cast<std::size_t>(n));
                    std::size_t nl;
                    // One read may hold several lines or stop inside one: "S 1" then "2\n" stays
                    // in the buffer until it reads "S 12".
                    while ((nl = p.buffer.find('\n')) != std::string::npos) {
                        const std::string line = p.buffer.substr(0, nl);
                        p.buffer.erase(0, nl + 1);
                        if (line.size() > 2 && line[0] == 'S') {
                            p.started = std::atol(line.c_str() + 2);
                        } else if (line.size() > 2 && line[0] == 'R') {
                            // In "R 12 {...}" the search from 2 finds the space at 4, and the JSON
                            // starts at 5.
                            const std::size_t sp = line.find(' ', 2);
                            const auto i = static_cast<std::size_t>(std::atol(line.c_str() + 2));
                            json j = json::parse(sp == std::string::npos ? std::string() : line.substr(sp + 1), nullptr,
                                                 false);
                            take(i, j.is_discarded() ? Crashed() : FromJson(j));
                            p.started = -1;
                        }
                    }
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    // The worker ended; a job it had started and not answered crashed it.
                    if (p.started >= 0) take(static_cast<std::size_t>(p.started), Crashed());
                    ::close(p.fd);
                    int status = 0;
                    ::waitpid(p.pid, &status, 0);
                    // Only marked here; erasing inside the loop would shift `pipes` against `fds`,
                    // which are matched by index.
                    p.fd = -1;
                }
            }
            std::erase_if(pipes, [](const WorkerPipe& p) { return p.fd < 0; });
            show();
        }
    }
    if (shared != MAP_FAILED) ::munmap(shared, sizeof(std::atomic<std::size_t>));

    // One worker, or no fork here: the runs take turns in this process.
    if (done < jobs.size()) {
        const std::filesystem::path save = MakeSaveDir();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (have[i]) continue;
            take(i, Run(jobs[i], save, assetsDir));
            if (done % 16 == 0 || done == jobs.size()) show();
        }
        std::error_code ec;
        if (!save.empty()) std::filesystem::remove_all(save, ec);
    }
    return results;
}

}  // namespace levelcheck
