// Loopback GETs through the frame-pumped client: main-thread CPU time per request, with the
// frame loop running between a Send and its answer (the server's threads are not counted).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <time.h>

#include <filesystem>
#include <thread>

#include "engine/web.h"
#include "runtime/core/engine.h"

namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct LoopbackServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  LoopbackServer() {
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(512, 'p'), "text/plain");
    });
    server.set_tcp_nodelay(true);
    // One worker per connection the bench keeps open, so no request queues behind a kept-alive
    // connection.
    server.new_task_queue = [] { return new httplib::ThreadPool(256); };
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server.stop();
    thread.join();
  }
};

// range(0): how many requests are in flight at once (1: one after the other; the loopback
// server's listen backlog is small, so no more than 16).
void BM_LoopbackGets(benchmark::State& state) {
  const int total = 200;
  const int inFlight = int(state.range(0));
  LoopbackServer server;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/ping";
  rt::EngineOptions options;
  options.dataDir = (std::filesystem::temp_directory_path() / "tessaro_bench_web").string();
  rt::Engine engine(options);
  double cpu = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    double start = ThreadCpuSeconds();
    int sent = 0, done = 0;
    std::vector<std::shared_ptr<engine::WebRequest>> running;
    while (done < total) {
      while (sent < total && int(running.size()) < inFlight) {
        running.push_back(engine::WebRequest::Get(url)->Send());
        ++sent;
      }
      engine.Frame(1.0f / 120);
      ++frames;
      for (size_t i = running.size(); i-- > 0;)
        if (running[i]->isDone()) {
          if (!running[i]->succeeded()) state.SkipWithError(running[i]->error().c_str());
          running.erase(running.begin() + std::ptrdiff_t(i));
          ++done;
        }
      // A frame at 120 fps leaves the rest of its 8 ms to the GPU; here, to the server.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    cpu += ThreadCpuSeconds() - start;
  }
  state.counters["main_cpu_ms_per_get"] = cpu * 1e3 / double(total * state.iterations());
  state.counters["frames_per_get"] = double(frames) / double(total * state.iterations());
}
BENCHMARK(BM_LoopbackGets)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
