// Frame cost of a busy scene and the cost of events.
//   build/<dir>/bench/framework/framework_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/base_scene.h"

namespace {

using Norvane::BaseScene;
using Norvane::SceneObject;

struct Mover : SceneObject {
  float x = 0;
  void Start() override { x = 1; }
  void Update() override { x += 0.016f; }
};

constexpr int kObjects = 10000;

std::shared_ptr<BaseScene> SceneWith(int objects) {
  auto scene = std::make_shared<BaseScene>();
  for (int i = 0; i < objects; ++i) SceneObject::CreateIn<Mover>(*scene);
  return scene;
}

// A frame of a scene whose 10,000 objects are all started: the update pass and an empty drain.
void BM_SceneFrame(benchmark::State& state) {
  auto scene = SceneWith(kObjects);
  scene->Update();
  for (auto _ : state) scene->Update();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

// The first frame after 10,000 objects were made: start pass plus update pass.
void BM_SceneFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = SceneWith(kObjects);
    state.ResumeTiming();
    scene->Update();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneFirstFrame)->Unit(benchmark::kMicrosecond);

// The same first frame in a scene that has held 10,000 objects before, so its containers have
// already grown: the start pass itself, without the one-off growth.
void BM_SceneFirstFrameGrown(benchmark::State& state) {
  auto scene = std::make_shared<BaseScene>();
  std::vector<std::shared_ptr<Mover>> made;
  auto fill = [&] {
    made.clear();
    for (int i = 0; i < kObjects; ++i) made.push_back(SceneObject::CreateIn<Mover>(*scene));
  };
  fill();
  scene->Update();
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& m : made) m->Destroy();
    fill();
    state.ResumeTiming();
    scene->Update();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneFirstFrameGrown)->Unit(benchmark::kMicrosecond);

struct Tick : Norvane::BaseEvent {
  int n = 0;
};

struct Counter {
  int64_t seen = 0;
  void On(Tick& t) { seen += t.n; }
};

void BM_SendEvent100Handlers(benchmark::State& state) {
  Norvane::EventLoop loop;
  std::vector<Counter> counters(100);
  for (Counter& c : counters) loop.AddEvent<Tick>(Norvane::EventHandler::Bind(&c, &Counter::On));
  Tick tick;
  tick.n = 1;
  for (auto _ : state) loop.SendEvent(tick);
  benchmark::DoNotOptimize(counters[99].seen);
}
BENCHMARK(BM_SendEvent100Handlers)->Unit(benchmark::kMicrosecond);

// 1000 posts and the drain that sends them to one handler. No log output is installed, so the
// queue warnings past 100 cost their check only.
void BM_Post1000AndDrain(benchmark::State& state) {
  Norvane::EventLoop loop;
  Counter counter;
  loop.AddEvent<Tick>(Norvane::EventHandler::Bind(&counter, &Counter::On));
  std::vector<Norvane::EventPtr> events;
  for (int i = 0; i < 1000; ++i) events.push_back(std::make_shared<Tick>());
  for (auto _ : state) {
    for (const auto& ev : events) loop.PostEvent(ev);
    loop.Drain();
  }
  benchmark::DoNotOptimize(counter.seen);
}
BENCHMARK(BM_Post1000AndDrain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
