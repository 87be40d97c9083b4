// Per-frame cost of the framework's timers and tweens: 200 live timers and 200 tweens ticking.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "framework/base_scene.h"
#include "framework/scene_controller.h"
#include "runtime/core/engine.h"
#include "ui/timer.h"

namespace {

// Hands each engine frame on to the current scene's Update, which this bench has to arrange
// itself; does nothing while there is no current scene.
class SceneTicker : public engine::Behaviour {
 public:
  void Update() override {
    if (auto* scene = Norvane::SceneController::Instance().CurScene()) scene->Update();
  }
};

rt::EngineOptions Options() {
  rt::EngineOptions o;
  o.dataDir = (std::filesystem::temp_directory_path() / "tessaro-ui-bench").string();
  o.headless = true;
  return o;
}

// state.range(0) timers and as many tweens; 0 measures the frame they sit on.
void BM_TimersAndTweensFrame(benchmark::State& state) {
  rt::Engine engine(Options());
  Norvane::SceneController::Instance().AttachScene("GameScene");
  engine::Node::Create("ticker")->AddBehaviour<SceneTicker>();
  const int n = int(state.range(0));
  std::vector<Lumo::TimerPtr> timers;
  int fired = 0;
  // The times run from 0.05 s to 0.249 s for 200 timers, about 3 to 15 frames at 60 fps, so that
  // they don't all come due on one frame.
  for (int i = 0; i < n; ++i)
    timers.push_back(Lumo::TimerManager::Instance().StartTimer([&fired](Lumo::ITimer&) { ++fired; },
                                                               0.05f + 0.001f * float(i)));
  std::vector<engine::Node*> targets;
  for (int i = 0; i < n; ++i) {
    engine::Node* node = engine::Node::Create("t");
    // Looped because a single one-second move would be over after some 60 frames, leaving later
    // iterations without tweens to tick.
    engine::tween::Move(node, {float(i), 1, 0}, 1.0f).SetLoops(-1, true);
  }
  // One frame outside the measurement takes the first-frame work of the new nodes, timers and
  // tweens.
  engine.Frame(1.0f / 60);
  for (auto _ : state) engine.Frame(1.0f / 60);
  benchmark::DoNotOptimize(fired);
  state.counters["tweens"] = engine::tween::ActiveCount();
  state.SetLabel("per frame");
}
BENCHMARK(BM_TimersAndTweensFrame)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
