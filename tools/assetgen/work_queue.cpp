#include "tools/assetgen/work_queue.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace assetgen {

int DefaultThreads() {
  return int(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
}

std::vector<std::string> RunJobs(const std::vector<Job>& jobs, int threads) {
  std::atomic<size_t> next{0};
  std::mutex mu;
  std::vector<std::string> errors;
  auto worker = [&] {
    try {
      Fonts fonts;
      for (size_t i = next++; i < jobs.size(); i = next++) {
        try {
          jobs[i](fonts);
        } catch (const std::exception& ex) {
          std::lock_guard<std::mutex> lock(mu);
          errors.push_back(ex.what());
        }
      }
    } catch (const std::exception& ex) {  // the fonts themselves failed
      std::lock_guard<std::mutex> lock(mu);
      errors.push_back(ex.what());
      next = jobs.size();
    }
  };
  int n = std::max(1, std::min(threads, int(jobs.size())));
  std::vector<std::thread> pool;
  for (int i = 1; i < n; ++i) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  std::sort(errors.begin(), errors.end());
  return errors;
}

}  // namespace assetgen
