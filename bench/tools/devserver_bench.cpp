// The dev server under load: 16 loopback clients with keep-alive connections post analytics
// events as fast as they are answered, against SQLite and against a throw-away PostgreSQL.
// Counters: posts_per_s, p50_ms, p99_ms, and load1 (the machine's one-minute load average at the
// start, since other work on the machine moves every figure here).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/web.h"
#include "tests/tools/devserver/throwaway_postgres.h"
#include "tools/devserver/server.h"

namespace {

constexpr int kClients = 16;
constexpr int kPostsPerClient = 2000;

// Gives the first field of the file, the one-minute average; the result stays 0 where the file
// can't be opened.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double l = 0;
  in >> l;
  return l;
}

// Each iteration starts 16 threads that post 2000 events apiece, 32000 requests, and waits for
// them all. Latencies from every iteration go into one pool, so the percentiles cover the whole
// run: 96000 samples at the three iterations registered below. The store belongs to the caller and
// has to outlive the server made here.
void RunLoad(benchmark::State& state, devserver::Storage& store) {
  devserver::ServerOptions o;
  o.signingKey = "bench-key";
  o.log = [](const std::string&) {};
  devserver::DevServer server(store, o);
  int port = server.Start();
  if (port < 0) {
    state.SkipWithError("cannot listen on 127.0.0.1");
    return;
  }
  engine::WebForm form;
  form.AddField("method", "report");
  form.AddField("eventname", "levelup");
  form.AddField("level", int64_t(12));
  // Signed with the same key as o.signingKey above, so the two strings have to change together.
  form.AddField("signaturekey", devserver::SignatureFor("bench-key"));
  form.AddField("uid", int64_t(1));
  // Encoded once and only read afterwards, so the client threads share it without a lock and form
  // encoding stays out of the latencies.
  const std::string body = form.Encode();
  double load = LoadAverage();

  std::vector<double> latencies;
  double seconds = 0;
  int64_t failures = 0;
  std::mutex failMutex;
  std::string firstFailure;
  for (auto _ : state) {
    // Sized before any thread starts and not resized while they run: each client keeps a reference
    // to its own slot and appends there without locking.
    std::vector<std::vector<double>> perClient(kClients);
    std::atomic<int64_t> failed{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_read_timeout(5);
        auto& mine = perClient[c];
        mine.reserve(kPostsPerClient);
        for (int i = 0; i < kPostsPerClient; ++i) {
          auto t0 = std::chrono::steady_clock::now();
          auto r = client.Post("/Tessaro/Game/API/DataAnalyticsAPI.php", body,
                               "application/x-www-form-urlencoded");
          auto t1 = std::chrono::steady_clock::now();
          // A null result means that no HTTP response arrived, so the status may be read only
          // after that test.
          if (!r || r->status != 200) {
            ++failed;
            // Clients can fail at the same moment; the lock lets one of them store its message,
            // and later failures are only counted.
            std::lock_guard lock(failMutex);
            if (firstFailure.empty())
              firstFailure = r ? "HTTP " + std::to_string(r->status) + " " + r->body
                               : "connection: " + httplib::to_string(r.error());
          }
          // Failed posts are timed too, so the rate and the percentiles include them and should be
          // read beside the "failed" counter.
          mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
      });
    for (auto& t : clients) t.join();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& v : perClient) latencies.insert(latencies.end(), v.begin(), v.end());
    failures += failed;
  }
  server.Stop();
  std::sort(latencies.begin(), latencies.end());
  // Takes the sample at the truncated rank and needs sorted, non-empty latencies: with 96000
  // samples, 0.99 * 95999 = 95039.01 picks index 95039.
  auto at = [&](double q) { return latencies[size_t(q * double(latencies.size() - 1))]; };
  state.counters["posts_per_s"] = double(latencies.size()) / seconds;
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["failed"] = double(failures);
  state.counters["load1"] = load;
  if (!firstFailure.empty()) state.SetLabel("first failure: " + firstFailure);
}

void BM_DevserverSqlitePosts(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "tessaro-bench-sqlite").string();
  std::filesystem::remove_all(dir);
  std::string error;
  auto store = devserver::OpenSqlite(dir + "/devserver.db", error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunLoad(state, *store);
  // Releases the store before its directory is deleted underneath it.
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DevserverSqlitePosts)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DevserverPostgresPosts(benchmark::State& state) {
  // Declared before the store, so it is destroyed after it and the database server outlasts its
  // client.
  tessaro::test::ThrowawayPostgres pg;
  if (!pg.ok()) {
    state.SkipWithError(pg.whyNot().c_str());
    return;
  }
  std::string error;
  auto store = devserver::OpenPostgres(pg.NewDatabase(), error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunLoad(state, *store);
}
// Real time, because the posting happens in other threads while the benchmark's own thread mostly
// waits in join.
BENCHMARK(BM_DevserverPostgresPosts)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
