// What one analytics event costs the main thread: SendEvent builds and signs the form, starts the
// post on the persistent routine host, and the frame loop carries it to the dev server and back.
// The CPU of the frames the posts needed is counted in full (an upper bound); the server's own
// threads are not.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "engine/node.h"
#include "framework/routine_manager.h"
#include "platform/data_analytics.h"
#include "runtime/core/engine.h"
#include "services/deployment_settings.h"
#include "services/http_manager.h"
#include "services/persistent_routines.h"
#include "tools/devserver/server.h"

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// range(0): events sent in one frame before the loop runs them to the server.
void BM_AnalyticsPostMainThread(benchmark::State& state) {
  const int total = 400;
  const int burst = int(state.range(0));
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "tessaro-bench-analytics";
  fs::remove_all(dir);
  std::string error;
  auto store = devserver::OpenSqlite((dir / "server.db").string(), error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string key(128, 'b');
  devserver::ServerOptions o;
  o.signingKey = key;
  // Arrivals are counted from the server's request log, so the main thread never asks the
  // database while it is measured.
  std::atomic<int64_t> arrived{0};
  o.log = [&arrived](const std::string& line) {
    if (line.find("DataAnalyticsAPI.php 200") != std::string::npos) ++arrived;
  };
  devserver::DevServer server(*store, o);
  std::string root = "http://127.0.0.1:" + std::to_string(server.Start());
  ::setenv("TESSARO_SERVER_ROOT", root.c_str(), 1);
  ::setenv("TESSARO_SIGNATURE_KEY", key.c_str(), 1);

  rt::EngineOptions options;
  options.dataDir = (dir / "game").string();
  options.headless = true;
  rt::Engine engine(options);
  // As in a release run of the game, the engine log is off.
  engine::Log::SetEnabled(false);
  Lumo::DeploymentSettings::Reload();
  auto* host = engine::Node::Create("net")->AddBehaviour<Norvane::SceneRoutineHost>();
  Lumo::PersistentRoutines::SetStarter(
      [host](engine::Routine r) { return host->StartRoutine(std::move(r)); });

  double cpu = 0;
  int64_t frames = 0;
  int64_t stored = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    for (int sent = 0; sent < total;) {
      for (int i = 0; i < burst && sent < total; ++i, ++sent)
        Lumo::DataAnalytics::Instance().SendEvent("levelup", "level", sent);
      // Until this burst has arrived: frames at 120 fps, the rest of each frame left to the server.
      int64_t want = stored + burst;
      while (arrived < want) {
        engine.Frame(1.0f / 120);
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      stored = want;
    }
    cpu += ThreadCpuSeconds() - start;
  }
  Lumo::PersistentRoutines::SetStarter(nullptr);
  engine::Log::SetEnabled(true);
  state.counters["main_cpu_ms_per_post"] = cpu * 1e3 / double(total * state.iterations());
  state.counters["frames_per_post"] = double(frames) / double(total * state.iterations());
  ::unsetenv("TESSARO_SERVER_ROOT");
  ::unsetenv("TESSARO_SIGNATURE_KEY");
  server.Stop();
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_AnalyticsPostMainThread)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
