/*
 * Runs the game with no window: first a replay if one is given, then either commands from standard
 * input or frames in real time. Each way out runs the quit hooks before the exit code is returned.
 */
#include "runtime/front/headless_front.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include "runtime/front/driver.h"
#include "runtime/front/front_loop.h"
#include "runtime/front/replay.h"

namespace rt {

namespace {
std::atomic<bool> stopSignal{false};
// Only sets an atomic flag, since little else is allowed in a signal handler; the frame loop polls
// it between frames.
void OnSignal(int) { stopSignal = true; }
}  // namespace

int RunDriverLoop(Engine& engine, std::istream& in, std::ostream& out) {
  Driver driver(engine);
  AnswerDriverLines(
      driver, engine,
      [&in]() -> std::optional<std::string> {
        std::string line;
        if (!ReadDriverLine(in, line)) return std::nullopt;
        return line;
      },
      out);
  engine.RunQuitHooks();
  // A quit command exits with 0 even if the game also set a code.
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
  FramePacer pacer(60);
  while (!stopSignal && !engine.quitRequested()) engine.Frame(pacer.WaitForFrame());
  engine.RunQuitHooks();
  return engine.quitCode();
}

}  // namespace rt
