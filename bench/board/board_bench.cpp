// Board costs: a headless frame of the game scene at level 18 (45 bodies) while the objects fall
// and once they rest, the two seconds after a tap, a greedy bot playing the level, building that
// level, and one ledger save with its atomic rename.
//
// The scene is the small test scene with box objects, or the built data tree's "GameScene" with
// the generated hull objects when TESSARO_BENCH_ASSETS names that tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <vector>

#include "bench/board/bench_game.h"
#include "bench/board/bot.h"
#include "board/board_hooks.h"
#include "runtime/physics/physics_world.h"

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
  rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
  const int64_t steps0 = world.stepsRun(), awake0 = world.awakeBodySteps();
  for (auto _ : state) game.engine->Frame(kDt);
  state.counters["bodies"] = double(game.ctrl()->PingTaiProp.size());
  // A board at rest should not step at all: what a step still costs here is something awake.
  state.counters["steps_per_frame"] =
      double(world.stepsRun() - steps0) / double(state.iterations());
  state.counters["awake_per_step"] =
      world.stepsRun() > steps0
          ? double(world.awakeBodySteps() - awake0) / double(world.stepsRun() - steps0)
          : 0.0;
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

// The two seconds after one object is taken off a settled pile: what the removal wakes, and how
// soon it sleeps again. Each iteration takes the next visible object.
void BM_TwoSecondsAfterATap(benchmark::State& state) {
  Game game(18);
  if (!game.ctrl()) return state.SkipWithError("no board in the scene");
  rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
  int64_t steps = 0, awake = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (game.ctrl()->PingTaiProp.size() < 10 || !game.ctrl()->ChooseProp.empty()) {
      game.ctrl()->LoadLv();
      game.Run(120 * 10);
    }
    engine::Vec2 p;
    engine::Node* obj = bench::GreedyPick(*game.ctrl(), p);
    if (!obj) return state.SkipWithError("nothing to tap");
    // Empty the tray quietly, so the pile alone is measured and taps never run out.
    game.ctrl()->ChooseProp.clear();
    const int64_t before = world.stepsRun(), awakeBefore = world.awakeBodySteps();
    state.ResumeTiming();
    bench::Tap(*game.engine, p);
    game.Run(240);
    state.PauseTiming();
    steps += world.stepsRun() - before;
    awake += world.awakeBodySteps() - awakeBefore;
    game.ctrl()->isCanTouch = true;
    state.ResumeTiming();
  }
  state.counters["steps_run"] = double(steps) / double(state.iterations());
  state.counters["awake_per_step"] = steps ? double(awake) / double(steps) : 0.0;
  state.counters["us_per_frame"] = benchmark::Counter(
      double(state.iterations() * 240), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwoSecondsAfterATap)->Unit(benchmark::kMillisecond)->Iterations(30);

// A greedy bot plays level 18 from its start to a win or a full tray; game seconds per wall second.
// Argument: milliseconds the bot waits after each take (0: taps as soon as the board lets it).
void BM_BotLevel18(benchmark::State& state) {
  const int pause = int(state.range(0) * 120 / 1000);
  Game game(18);
  if (!game.ctrl()) return state.SkipWithError("no board in the scene");
  // No result panels: one left open would cover the next level's board.
  BoardHooks::Get().showWin = [] {};
  BoardHooks::Get().showRevive = [] {};
  double gameSeconds = 0, wallSeconds = 0;
  int taps = 0, cleared = 0, missed = 0;
  rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
  const int64_t steps0 = world.stepsRun(), awake0 = world.awakeBodySteps();
  for (auto _ : state) {
    state.PauseTiming();
    game.ctrl()->LoadLv();
    game.engine->Frame(kDt);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    int frames = 0, lastTake = 0;
    std::set<engine::Node*> skip;
    while (frames - lastTake < 120 * 10) {  // ten seconds without a take: stuck
      GameCtrl& ctrl = *game.ctrl();
      if (ctrl.PingTaiProp.empty() && ctrl.ChooseProp.empty()) break;
      if (ctrl.ChooseProp.size() >= 7) break;  // lost
      engine::Vec2 p;
      engine::Node* obj = ctrl.isCanTouch ? bench::GreedyPick(ctrl, p, skip) : nullptr;
      if (obj) {
        const size_t held = ctrl.PingTaiProp.size();
        bench::Tap(*game.engine, p);
        ++taps;
        game.Run(2);
        frames += 2;
        if (game.ctrl()->PingTaiProp.size() == held) {
          skip.insert(obj);
          ++missed;
        } else {
          skip.clear();
          lastTake = frames;
          game.Run(pause);
          frames += pause;
        }
      }
      game.engine->Frame(kDt);
      ++frames;
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gameSeconds += frames * kDt;
    cleared += game.ctrl()->PingTaiProp.empty() && game.ctrl()->ChooseProp.empty();
  }
  state.counters["x_real_time"] = gameSeconds / wallSeconds;
  state.counters["game_s"] = gameSeconds / double(state.iterations());
  state.counters["taps"] = double(taps) / double(state.iterations());
  state.counters["cleared"] = double(cleared) / double(state.iterations());
  state.counters["steps_run"] = double(world.stepsRun() - steps0) / double(state.iterations());
  state.counters["awake_per_step"] =
      double(world.awakeBodySteps() - awake0) / double(world.stepsRun() - steps0);
  state.counters["missed"] = double(missed) / double(state.iterations());
}
BENCHMARK(BM_BotLevel18)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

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
