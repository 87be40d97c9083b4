// Board costs: a headless frame of the game scene at level 18 (45 bodies) while the objects fall
// and once they rest, building that level, and one ledger save with its atomic rename.
//
// The scene is the small test scene with box objects, or the built data tree's "GameScene" with
// the generated hull objects when TESSARO_BENCH_ASSETS names that tree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "board/game_ctrl.h"
#include "board/pemi_data_manager.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "rewards/hd_data_manager.h"
#include "runtime/core/engine.h"
#include "tests/board/board_assets.h"

namespace {

constexpr float kDt = 1.0f / 120.0f;

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<rt::Engine> engine;

  explicit Game(int level) {
    dir = std::filesystem::temp_directory_path() /
          ("tessaro-board-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    rt::EngineOptions o;
    o.dataDir = (dir / "data").string();
    const char* assets = std::getenv("TESSARO_BENCH_ASSETS");
    if (assets && *assets) {
      o.assetsDir = assets;
    } else {
      o.assetsDir = (dir / "assets").string();
      board_test::WriteBoardAssets(o.assetsDir);
    }
    o.seeded = true;
    o.seed = 18;
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    engine = std::make_unique<rt::Engine>(o);
    engine::files::WriteAtomic(engine::Paths::persistentDataPath() + "/gameData_0.json",
                               engine::Json{{"currentLV", level}}.dump());
    engine->LoadFirstScene("GameScene");
    engine->Frame(kDt);
  }
  ~Game() {
    engine.reset();
    Pemi_DataManager::ReleaseInstance();
    HD_DataManager::ReleaseInstance();
    engine::Log::SetSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GameCtrl* ctrl() { return GameCtrl::Existing(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame(kDt);
  }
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
