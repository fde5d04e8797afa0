#pragma once
// Runs many level runs in parallel: one forked worker process per core (the
// game keeps process-wide state, so runs in one process take turns), each
// with its own settings folder. Results come back in the order of the jobs,
// whatever the number of workers, so a search repeats exactly.

#include <filesystem>
#include <functional>
#include <vector>

#include "LevelRun.h"

namespace levelcheck {

/// Called now and then with the runs finished so far.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

/// Plays every job. A run that crashes its worker comes back with `booted`
/// false and an error saying so; the other jobs go on.
std::vector<RunResult> RunAll(const std::vector<RunSpec>& jobs, int workers, const std::filesystem::path& assetsDir,
                              const Progress& progress);

}  // namespace levelcheck
