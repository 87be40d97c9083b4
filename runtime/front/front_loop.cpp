/*
 * Feeds command lines to a driver and writes back its answers until the input or the run ends, and
 * paces real-time frames by the start of the previous one.
 */
#include "runtime/front/front_loop.h"

#include <algorithm>
#include <thread>

#include "engine/time.h"
#include "runtime/front/replay.h"

namespace rt {

void AnswerDriverLines(Driver& driver, Engine& engine, const NextDriverLine& next,
                       std::ostream& out) {
  while (std::optional<std::string> line = next()) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (line->find_first_not_of(" \t") == std::string::npos) continue;
    out << driver.Execute(*line) << '\n';
    if (Recorder* recorder = Recorder::Active()) recorder->Flush();
    out.flush();
    // Checked after the answer is out, so a quit command is still answered.
    if (driver.quitRequested() || engine.quitRequested()) return;
  }
}

float FramePacer::WaitForFrame() {
  int fps = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : fallbackFps_;
  // Waits until a point in time, not for a length of time: at 60 fps a frame that took 10 ms
  // sleeps only about 6.7 ms more.
  if (fps > 0)
    std::this_thread::sleep_until(last_ + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(1.0 / fps)));
  Clock::time_point now = Clock::now();
  float dt = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  return std::clamp(dt, 0.0f, 0.25f);
}

}  // namespace rt
