#include "runtime/front/headless_front.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include "engine/time.h"
#include "runtime/front/driver.h"
#include "runtime/front/replay.h"

namespace rt {

namespace {
std::atomic<bool> stopSignal{false};
void OnSignal(int) { stopSignal = true; }
}  // namespace

int RunDriverLoop(Engine& engine, std::istream& in, std::ostream& out) {
  Driver driver(engine);
  std::string line;
  while (ReadDriverLine(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    out << driver.Execute(line) << '\n';
    if (Recorder* recorder = Recorder::Active()) recorder->Flush();
    out.flush();
    if (driver.quitRequested() || engine.quitRequested()) break;
  }
  engine.RunQuitHooks();
  return driver.quitRequested() ? 0 : engine.quitCode();
}

int RunHeadless(Engine& engine, bool drive, const Replay* replay) {
  if (replay) {
    Driver driver(engine);
    int64_t frames = PlayReplay(engine, *replay, driver);
    if (!drive || engine.quitRequested()) {
      std::cout << ReplayDone(frames).dump() << std::endl;
      engine.RunQuitHooks();
      return engine.quitRequested() ? engine.quitCode() : 0;
    }
  }
  if (drive) return RunDriverLoop(engine, std::cin, std::cout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (!stopSignal && !engine.quitRequested()) {
    int fps = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60;
    auto next = last + std::chrono::duration_cast<clock::duration>(
                           std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(next);
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.Frame(std::min(dt, 0.25f));
  }
  engine.RunQuitHooks();
  return engine.quitCode();
}

}  // namespace rt
