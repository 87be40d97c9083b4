// tests/runtime/net/step_until.h: frames until something that happens off the main thread (a
// peer's answer, a worker's load) is seen, bounded by real time.
#pragma once

#include <chrono>
#include <thread>

namespace tessaro::test {

// Calls `step()` (one frame) until `done()` or `seconds` of real time; answers done().
template <class Step, class Done>
bool StepUntil(Step step, Done done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

}  // namespace tessaro::test
