// The game's window beside a bare SDL window (bare_window.cpp: the same size, a GL context, one
// cleared frame), each started as its own process on the display of the environment (run under
// `xvfb-run -a`):
//  - start: from exec to the answer of the driver's first step, which has drawn one frame (for
//    the game the loader's splash; for `FirstLevelFrame` level 18's board, started by scene name);
//    "Cold" starts with an empty data folder, the others with the folder of an earlier run;
//  - memory: peak RSS of the game through 5 s of level 18 drawn in the window, of the bare
//    window through its one frame (and through one frame with a triangle drawn by a shader,
//    which brings the driver's shader compiler in); "Warm" on the data folder of an earlier run
//    (the shader programs kept there, which spares the driver's compiler), the other with an
//    empty one.
// Beside each start: the CPU time of the whole run (start, one frame, quit; all threads), which a
// loaded machine disturbs less than the wall time.
// Every figure is "game / bare": read them side by side from one run. TESSARO_WINDOW_BINARY names
// another game binary to measure (a release build, or an older one side by side).
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/driven_child.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* GameBinary() {
  const char* other = std::getenv("TESSARO_WINDOW_BINARY");
  return other && *other ? other : TESSARO_BINARY;
}

// A child's resident memory now, in MiB, by where it lies: the shader compiler's code (LLVM), the
// malloc heap, other anonymous memory (GL textures and targets, large allocations, thread stacks)
// and the rest (other libraries' code and data, the window's shared buffers).
struct Split {
  double llvm = 0, heap = 0, anon = 0, rest = 0;
};
Split Resident(pid_t pid) {
  Split split;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  double* into = &split.rest;
  while (std::getline(smaps, line)) {
    unsigned long long lo = 0, hi = 0;
    char name[512] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %511s", &lo, &hi, name) >= 2 &&
        line.find(':') > line.find(' ')) {
      std::string n = name;
      into = n.find("libLLVM") != std::string::npos ? &split.llvm
             : n == "[heap]"                        ? &split.heap
             : n.empty()                            ? &split.anon
                                                    : &split.rest;
    } else if (line.rfind("Rss:", 0) == 0) {
      *into += std::stod(line.substr(4)) / 1024;
    }
  }
  return split;
}

std::string DataDir(int level, bool fresh) {
  std::string dir = (fs::temp_directory_path() / "tessaro-window-bench").string();
  if (fresh) fs::remove_all(dir);
  fs::create_directories(dir);
  if (level > 0) std::ofstream(dir + "/gameData_0.json") << "{\"currentLV\":" << level << "}";
  return dir;
}

std::vector<std::string> GameArgs(const std::string& dataDir, bool board) {
  std::vector<std::string> a = {GameBinary(), "--drive",    "--assets",
                                TESSARO_DATA, "--data-dir", dataDir};
  if (board) a.insert(a.end(), {"--scene", "GameScene"});
  return a;
}

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return (d && *d) || std::getenv("WAYLAND_DISPLAY");
}

constexpr const char* kFirstStep = R"({"cmd":"step","frames":1,"dt":0.0083})";

void TimeStarts(benchmark::State& state, const std::vector<std::string>& argv, bool freshData) {
  if (!HasDisplay()) return state.SkipWithError("no display: run under xvfb-run -a");
  double cpu = 0;
  for (auto _ : state) {
    if (freshData) DataDir(18, true);
    auto t0 = Clock::now();
    bench::DrivenChild c(argv);
    std::string answer = c.Ask(kFirstStep);
    auto t1 = Clock::now();
    if (answer.find("\"ok\":true") == std::string::npos) state.SkipWithError("no answer");
    cpu += c.Finish().cpuSeconds;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // On a loaded machine the wall time mostly says how long the process waited for a core.
  state.counters["cpu_ms_whole_run"] =
      cpu * 1000 / double(std::max<int64_t>(1, state.iterations()));
}

void BM_BareWindowStart(benchmark::State& state) {
  TimeStarts(state, {TESSARO_BARE_WINDOW}, false);
}
void BM_GameWindowStartCold(benchmark::State& state) {
  TimeStarts(state, GameArgs(DataDir(18, true), false), true);
}
void BM_GameWindowStart(benchmark::State& state) {
  std::string dir = DataDir(18, true);
  // The first run leaves what a later start can reuse.
  bench::DrivenChild(GameArgs(dir, false)).Finish();
  TimeStarts(state, GameArgs(dir, false), false);
}
void BM_GameWindowFirstLevelFrame(benchmark::State& state) {
  std::string dir = DataDir(18, true);
  bench::DrivenChild(GameArgs(dir, true)).Finish();
  TimeStarts(state, GameArgs(dir, true), false);
}

void SplitCounters(benchmark::State& state, const Split& s) {
  state.counters["now_llvm_MiB"] = s.llvm;
  state.counters["now_heap_MiB"] = s.heap;
  state.counters["now_anon_MiB"] = s.anon;
  state.counters["now_rest_MiB"] = s.rest;
}

void BarePeakMemory(benchmark::State& state, const std::vector<std::string>& argv) {
  if (!HasDisplay()) return state.SkipWithError("no display: run under xvfb-run -a");
  long peak = 0;
  for (auto _ : state) {
    bench::DrivenChild c(argv);
    c.Ask(kFirstStep);
    SplitCounters(state, Resident(c.pid()));
    peak = std::max(peak, c.Finish().peakRssKiB);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
void BM_BareWindowPeakMemory(benchmark::State& state) {
  BarePeakMemory(state, {TESSARO_BARE_WINDOW});
}
// The bare window drawing one triangle: the floor of any window that draws with a shader.
void BM_BareWindowTrianglePeakMemory(benchmark::State& state) {
  BarePeakMemory(state, {TESSARO_BARE_WINDOW, "--triangle"});
}

// Level 18 by scene name, 5 s of play drawn every twelfth frame (a step draws its last frame);
// beside the peak, the split of what is resident at the end.
void PeakMemoryLevel18(benchmark::State& state, bool warm) {
  if (!HasDisplay()) return state.SkipWithError("no display: run under xvfb-run -a");
  if (warm) bench::DrivenChild(GameArgs(DataDir(18, true), true)).Finish();
  long peak = 0;
  for (auto _ : state) {
    bench::DrivenChild c(GameArgs(DataDir(18, !warm), true));
    for (int i = 0; i < 50; ++i) c.Ask(R"({"cmd":"step","frames":12,"dt":0.0083})");
    if (c.Ask(R"({"cmd":"board"})").find("\"level\":18") == std::string::npos)
      state.SkipWithError("not in level 18");
    SplitCounters(state, Resident(c.pid()));
    peak = std::max(peak, c.Finish().peakRssKiB);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
void BM_GameWindowPeakMemoryLevel18(benchmark::State& state) { PeakMemoryLevel18(state, false); }
void BM_GameWindowPeakMemoryLevel18Warm(benchmark::State& state) { PeakMemoryLevel18(state, true); }

#define WINDOW_START(fn) \
  BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8)
WINDOW_START(BM_BareWindowStart);
WINDOW_START(BM_GameWindowStartCold);
WINDOW_START(BM_GameWindowStart);
WINDOW_START(BM_GameWindowFirstLevelFrame);
BENCHMARK(BM_BareWindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareWindowTrianglePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GameWindowPeakMemoryLevel18)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GameWindowPeakMemoryLevel18Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
