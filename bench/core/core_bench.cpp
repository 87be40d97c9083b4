// Frame loop and handle costs of the engine core.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "engine/object.h"
#include "runtime/core/engine.h"

namespace {

class Empty : public engine::Behaviour {
 public:
  void Update() override {}
};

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
    auto& r = refs[i++ & 1023];
    if (r) benchmark::DoNotOptimize(r->layer());
  }
}
BENCHMARK(BM_RefCheckAndDeref);

// Process start to the first driver answer: `tessaro --headless --drive` on an empty scene.
void BM_StartToFirstAnswer(benchmark::State& state) {
  for (auto _ : state) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      std::freopen("/dev/null", "w", stderr);
      close(toChild[1]);
      close(fromChild[0]);
      execl(TESSARO_BINARY, TESSARO_BINARY, "--headless", "--drive", "--scene", "Empty",
            "--data-dir", "/tmp/tessaro-bench", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    const char cmd[] = "{\"cmd\":\"step\",\"frames\":1}\n";
    if (write(toChild[1], cmd, sizeof cmd - 1) < 0) state.SkipWithError("write failed");
    char buf[256];
    if (read(fromChild[0], buf, sizeof buf) <= 0) state.SkipWithError("no answer");
    auto t1 = std::chrono::steady_clock::now();
    close(toChild[1]);
    close(fromChild[0]);
    waitpid(pid, nullptr, 0);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_StartToFirstAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
