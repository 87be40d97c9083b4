// Frame loop and handle costs of the engine core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/driven_child.h"
#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/object.h"
#include "runtime/core/engine.h"

namespace {

// Update is overridden though it does nothing, so the loop has a call to make and its own cost is
// what shows.
class Empty : public engine::Behaviour {
 public:
  void Update() override {}
};

// The folder name is fixed, so the benchmarks that use these options share one data folder.
rt::EngineOptions Options() {
  rt::EngineOptions o;
  o.dataDir = (std::filesystem::temp_directory_path() / "tessaro-bench").string();
  o.headless = true;
  return o;
}

// 1000 nodes each with one behaviour whose Update does nothing.
void BM_FrameLoop1000(benchmark::State& state) {
  rt::Engine engine(Options());
  for (int i = 0; i < 1000; ++i) engine::Node::Create("n")->AddBehaviour<Empty>();
  // One frame outside the timing takes the work that only new behaviours cause.
  engine.Frame(1.0f / 120);
  for (auto _ : state) engine.Frame(1.0f / 120);
  state.SetLabel("per frame");
}
BENCHMARK(BM_FrameLoop1000)->Unit(benchmark::kMicrosecond);

void BM_RefCheckAndDeref(benchmark::State& state) {
  rt::Engine engine(Options());
  std::vector<engine::Ref<engine::Node>> refs;
  for (int i = 0; i < 1024; ++i) refs.emplace_back(engine::Node::Create("n"));
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because 1024 is a power of two: 1023 stays 1023 and 1024 becomes 0.
    // A different number of refs needs a different mask.
    auto& r = refs[i++ & 1023];
    // Nothing destroys the nodes, so the check passes and both the check and the access are timed.
    if (r) benchmark::DoNotOptimize(r->layer());
  }
}
BENCHMARK(BM_RefCheckAndDeref);

// Process start to the first driver answer: `tessaro --headless --drive` on an empty scene.
void BM_StartToFirstAnswer(benchmark::State& state) {
  // The first entry is used as a path, without a PATH search.
  const std::vector<std::string> argv = {TESSARO_BINARY,      "--headless", "--drive",
                                         "--scene",           "Empty",      "--data-dir",
                                         "/tmp/tessaro-bench"};
  for (auto _ : state) {
    // The clock starts before the fork and stops once the answer is read, so process creation
    // counts and the quit and wait in Finish do not.
    auto t0 = std::chrono::steady_clock::now();
    bench::DrivenChild child(argv);
    if (!child.started()) return state.SkipWithError("could not start the game");
    std::string answer = child.Ask(R"({"cmd":"step","frames":1})");
    auto t1 = std::chrono::steady_clock::now();
    if (answer.empty()) state.SkipWithError("no answer");
    child.Finish();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
// Manual time makes the benchmark use the seconds set in the loop instead of the whole iteration.
BENCHMARK(BM_StartToFirstAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
