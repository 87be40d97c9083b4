// Physics cost per fixed step on the reference board (45 convex hulls of 24 vertices), and the
// cost of one ray cast through a screen point. Each figure is one 0.02 s step through the physics
// module, node transform sync included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/physics/board.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "runtime/core/engine.h"
#include "runtime/physics/physics_world.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<rt::Engine> MakeEngine() {
  rt::EngineOptions o;
  o.dataDir = (std::filesystem::temp_directory_path() / "tessaro-physics-bench").string();
  o.seeded = true;
  o.headless = true;
  return std::make_unique<rt::Engine>(o);
}

int CountAsleep(const std::vector<engine::Node*>& bodies) {
  int n = 0;
  for (auto* b : bodies) n += b->GetBehaviour<engine::Rigidbody>()->isSleeping();
  return n;
}

// Steps [from, to) of a fresh board, timed per step. Without `sleeping` no body may fall asleep,
// which shows what a settled pile costs when Bullet must still solve every contact.
void StepRange(benchmark::State& state, int from, int to, bool sleeping = true) {
  int asleep = 0, onPlatform = 0;
  for (auto _ : state) {
    auto engine = MakeEngine();
    auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
    if (!sleeping)
      for (auto* b : bodies) b->GetBehaviour<engine::Rigidbody>()->SetSleepThreshold(0);
    rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
    for (int i = 0; i < from; ++i) world.Step(0.02f);
    auto start = Clock::now();
    for (int i = from; i < to; ++i) world.Step(0.02f);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds / (to - from));
    asleep = CountAsleep(bodies);
    onPlatform = 0;
    for (auto* b : bodies) onPlatform += b->position().y > -0.1f;
  }
  state.counters["asleep"] = asleep;
  state.counters["on_platform"] = onPlatform;
}

void BM_StepWhileFalling(benchmark::State& state) { StepRange(state, 0, 100); }
void BM_StepSettled(benchmark::State& state) { StepRange(state, 300, 1300); }
void BM_StepAllAsleep(benchmark::State& state) { StepRange(state, 2000, 3000); }
void BM_StepSettledNeverSleeping(benchmark::State& state) { StepRange(state, 300, 1300, false); }

// Steps until every body sleeps (reported, not timed per step).
void BM_StepsUntilAllAsleep(benchmark::State& state) {
  int steps = 0;
  for (auto _ : state) {
    auto engine = MakeEngine();
    auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
    rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
    for (steps = 0; steps < 5000 && CountAsleep(bodies) < static_cast<int>(bodies.size()); ++steps)
      world.Step(0.02f);
  }
  state.counters["steps"] = steps;
}

// One ray through the screen point of a resting body from a camera above the board.
void BM_RaycastThroughScreenPoint(benchmark::State& state) {
  auto engine = MakeEngine();
  auto bodies = bench::BuildReferenceBoard(TESSARO_REFERENCE_BOARD);
  engine::Node* camNode = engine::Node::Create("Main Camera");
  camNode->SetPositionAndRotation({0, 10, 0}, engine::Quat::Euler(90, 0, 0));
  auto* cam = camNode->AddBehaviour<engine::Camera>();
  cam->isMain = true;
  rt::PhysicsWorld& world = *rt::PhysicsWorld::Get();
  for (int i = 0; i < 600; ++i) world.Step(0.02f);
  std::vector<engine::Vec2> points;
  for (auto* b : bodies) {
    engine::Vec3 s = cam->WorldToScreenPoint(b->position());
    points.push_back({s.x, s.y});
  }
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    engine::Ray ray = cam->ScreenPointToRay(points[i++ % points.size()]);
    auto hit = engine::Physics::Raycast(ray, 100);
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StepWhileFalling)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepSettled)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepSettledNeverSleeping)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepAllAsleep)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepsUntilAllAsleep)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastThroughScreenPoint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
