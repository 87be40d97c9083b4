// Start-up of the whole game with the real data tree, as a process: time to the first frame of
// the loader scene, and the peak memory of a run through the loading screen into a level; beside
// them, the same start of an empty program linked with the game's libraries.
// TESSARO_START_BINARY names another game binary to measure (an older build, side by side).
// The data folders are made under TMPDIR: before its first answer a first start writes three
// files (the notification channel, the device id and the frame's preferences); the save worker
// flushes them to the disk off the game's thread, so a busy disk shows less in the first-start
// figure than it did. The second start (the folder left by the first) writes nothing, and
// TMPDIR=/dev/shm leaves the disk out.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Child {
  pid_t pid = -1;
  int in = -1, out = -1;
};

const char* GameBinary() {
  const char* other = std::getenv("TESSARO_START_BINARY");
  return other && *other ? other : TESSARO_BINARY;
}

Child Start(const std::string& dataDir, const char* binary = GameBinary()) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    std::freopen("/dev/null", "w", stderr);
    close(toChild[1]);
    close(fromChild[0]);
    execl(binary, binary, "--headless", "--drive", "--assets", TESSARO_DATA, "--data-dir",
          dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  return {pid, toChild[1], fromChild[0]};
}

// Sends one command and reads its one-line answer.
std::string Ask(const Child& c, const std::string& cmd) {
  std::string line = cmd + "\n";
  if (write(c.in, line.data(), line.size()) < 0) return {};
  std::string answer;
  char ch;
  while (read(c.out, &ch, 1) == 1 && ch != '\n') answer += ch;
  return answer;
}

long Finish(const Child& c) {
  Ask(c, R"({"cmd":"quit"})");
  close(c.in);
  close(c.out);
  int status = 0;
  rusage usage{};
  wait4(c.pid, &status, 0, &usage);
  return usage.ru_maxrss;  // KiB
}

std::string DataDir() {
  return (std::filesystem::temp_directory_path() / "tessaro-startup-bench").string();
}

std::string FreshDataDir(int level) {
  std::string dir = DataDir();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  if (level > 0) std::ofstream(dir + "/gameData_0.json") << "{\"currentLV\":" << level << "}";
  return dir;
}

void StartToFirstAnswer(benchmark::State& state, const char* binary, bool again = false) {
  if (again) {  // the first start, not measured
    Child first = Start(FreshDataDir(0), binary);
    Ask(first, R"({"cmd":"step","frames":60,"dt":0.0083})");
    Finish(first);
  }
  for (auto _ : state) {
    std::string dir = again ? DataDir() : FreshDataDir(0);
    auto t0 = std::chrono::steady_clock::now();
    Child c = Start(dir, binary);
    std::string answer = Ask(c, R"({"cmd":"step","frames":1,"dt":0.0083})");
    auto t1 = std::chrono::steady_clock::now();
    if (answer.find("\"ok\":true") == std::string::npos) state.SkipWithError("no answer");
    Finish(c);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
void BM_StartToFirstLoaderFrame(benchmark::State& state) {
  StartToFirstAnswer(state, GameBinary());
}
void BM_SecondStartToFirstLoaderFrame(benchmark::State& state) {
  StartToFirstAnswer(state, GameBinary(), true);
}
void BM_ReferenceStartToFirstAnswer(benchmark::State& state) {
  StartToFirstAnswer(state, TESSARO_REFERENCE_BINARY);
}
BENCHMARK(BM_ReferenceStartToFirstAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartToFirstLoaderFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_SecondStartToFirstLoaderFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Through the loading screen into level 18 and 5 s of play there; reports the peak RSS.
void BM_PeakMemoryIntoLevel18(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    Child c = Start(FreshDataDir(18));
    Ask(c, R"({"cmd":"step","frames":1200,"dt":0.0083})");
    std::string board = Ask(c, R"({"cmd":"board"})");
    if (board.find("\"level\":18") == std::string::npos) state.SkipWithError("not in level 18");
    peak = std::max(peak, Finish(c));
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PeakMemoryIntoLevel18)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
