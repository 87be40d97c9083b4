// Start-up of the whole game with the real data tree, as a process: time to the first frame of
// the loader scene, and the peak memory of a run through the loading screen into a level; beside
// them, the same start of an empty program linked with the game's libraries.
// TESSARO_START_BINARY names another game binary to measure (an older build, side by side).
// The data folders are made under TMPDIR: before its first answer a first start writes three
// files (the notification channel, the device id and the frame's preferences); the save worker
// flushes them to the disk off the game's thread, so a busy disk shows less in the first-start
// figure than it did. The second start (the folder left by the first) writes nothing, and
// TMPDIR=/dev/shm leaves the disk out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/driven_child.h"

namespace {

const char* GameBinary() {
  const char* other = std::getenv("TESSARO_START_BINARY");
  return other && *other ? other : TESSARO_BINARY;
}

std::vector<std::string> DriveArgs(const std::string& dataDir, const char* binary) {
  return {binary, "--headless", "--drive", "--assets", TESSARO_DATA, "--data-dir", dataDir};
}

std::string DataDir() {
  return (std::filesystem::temp_directory_path() / "tessaro-startup-bench").string();
}

std::string FreshDataDir(int level) {
  std::string dir = DataDir();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (level > 0) std::ofstream(dir + "/gameData_0.json") << "{\"currentLV\":" << level << "}";
  return dir;
}

void StartToFirstAnswer(benchmark::State& state, const char* binary, bool again = false) {
  if (again) {  // the first start, not measured
    bench::DrivenChild first(DriveArgs(FreshDataDir(0), binary));
    first.Ask(R"({"cmd":"step","frames":60,"dt":0.0083})");
    first.Finish();
  }
  for (auto _ : state) {
    const std::vector<std::string> argv = DriveArgs(again ? DataDir() : FreshDataDir(0), binary);
    auto t0 = std::chrono::steady_clock::now();
    bench::DrivenChild c(argv);
    std::string answer = c.Ask(R"({"cmd":"step","frames":1,"dt":0.0083})");
    auto t1 = std::chrono::steady_clock::now();
    if (answer.find("\"ok\":true") == std::string::npos) state.SkipWithError("no answer");
    c.Finish();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
void BM_StartToFirstLoaderFrame(benchmark::State& state) {
  StartToFirstAnswer(state, GameBinary());
}
void BM_SecondStartToFirstLoaderFrame(benchmark::State& state) {
  StartToFirstAnswer(state, GameBinary(), true);
}
void BM_ReferenceStartToFirstAnswer(benchmark::State& state) {
  StartToFirstAnswer(state, TESSARO_REFERENCE_BINARY);
}
BENCHMARK(BM_ReferenceStartToFirstAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartToFirstLoaderFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_SecondStartToFirstLoaderFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Through the loading screen into level 18 and 5 s of play there; reports the peak RSS.
void BM_PeakMemoryIntoLevel18(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    bench::DrivenChild c(DriveArgs(FreshDataDir(18), GameBinary()));
    c.Ask(R"({"cmd":"step","frames":1200,"dt":0.0083})");
    std::string board = c.Ask(R"({"cmd":"board"})");
    if (board.find("\"level\":18") == std::string::npos) state.SkipWithError("not in level 18");
    peak = std::max(peak, c.Finish().peakRssKiB);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PeakMemoryIntoLevel18)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
