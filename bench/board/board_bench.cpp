// Board costs: a headless frame of the game scene at level 18 (45 bodies) while the objects fall
// and once they rest, building that level, and one ledger save with its atomic rename.
//
// The scene is the small test scene with box objects, or the built data tree's "GameScene" with
// the generated hull objects when TESSARO_BENCH_ASSETS names that tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/board/bench_game.h"

namespace {

using bench::kDt;

// TESSARO_BENCH_ASSETS names a built data tree to run on instead of the test scene.
struct Game : bench::Game {
  explicit Game(int level) : bench::Game(level, std::getenv("TESSARO_BENCH_ASSETS")) {}
};

void BM_FrameAtRest(benchmark::State& state) {
  Game game(18);
  if (!game.ctrl()) return state.SkipWithError("no board in the scene");
  game.Run(120 * 10);  // everything has settled
  for (auto _ : state) game.engine->Frame(kDt);
  state.counters["bodies"] = double(game.ctrl()->PingTaiProp.size());
}
BENCHMARK(BM_FrameAtRest)->Unit(benchmark::kMicrosecond);

// The first two seconds after a level is laid out, while the objects fall and settle.
void BM_FrameWhileFalling(benchmark::State& state) {
  Game game(18);
  if (!game.ctrl()) return state.SkipWithError("no board in the scene");
  const int frames = 240;
  for (auto _ : state) {
    state.PauseTiming();
    game.ctrl()->LoadLv();
    game.engine->Frame(kDt);  // the old board goes at the end of this frame
    state.ResumeTiming();
    game.Run(frames);
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["us_per_frame"] =
      benchmark::Counter(double(state.iterations() * frames),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWhileFalling)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadLv(benchmark::State& state) {
  Game game(18);
  if (!game.ctrl()) return state.SkipWithError("no board in the scene");
  for (auto _ : state) {
    game.ctrl()->LoadLv();
    state.PauseTiming();
    game.engine->Frame(kDt);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadLv)->Unit(benchmark::kMicrosecond);

// One ledger save (JSON text, temporary file, flush, rename); p50 and p99 of single saves.
void BM_LedgerSave(benchmark::State& state) {
  Game game(0);
  HD_DataManager* ledger = HD_DataManager::Instance();
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ledger->SaveByJson();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(BM_LedgerSave)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
