// tools/assetgen/work_queue.h: runs independent jobs on a few threads, each thread with its
// own fonts (FreeType faces are not shared between threads).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/fonts.h"

namespace assetgen {

using Job = std::function<void(const Fonts&)>;

// Runs every job once; returns the messages of the jobs that threw (empty when all worked).
// The order jobs run in is not fixed, so a job writes only its own outputs.
std::vector<std::string> RunJobs(const std::vector<Job>& jobs, int threads);

int DefaultThreads();

}  // namespace assetgen
