// runtime/front/front_loop.h: what the headless and the window front both run: the driver's line
// loop and the frame pacer.
//
// Rules:
// - A line that is empty or only white space gets no answer; a trailing '\r' is dropped.
// - Each answer is one line on the output, flushed at once together with the recording in
//   progress, so a reader (or a kill) sees every answer as it comes.
// - The pacer starts frames at most the target frame rate apart and hands each frame the time
//   since the last one began, at most 0.25 s (a stall never becomes one huge step).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/core/engine.h"
#include "runtime/front/driver.h"

namespace rt {

// Answers the lines `next` gives until it gives none or the driver or the game asks to quit.
using NextDriverLine = std::function<std::optional<std::string>()>;
void AnswerDriverLines(Driver& driver, Engine& engine, const NextDriverLine& next,
                       std::ostream& out);

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // `fallbackFps`: the rate when the game sets no target frame rate; 0 does not wait then (a
  // window's buffer swap keeps the pace of the display).
  explicit FramePacer(int fallbackFps) : fallbackFps_(fallbackFps) {}
  // Waits until the next frame is due and answers its step in seconds.
  float WaitForFrame();

 private:
  int fallbackFps_;
  Clock::time_point last_ = Clock::now();
};

}  // namespace rt
