// engine/time.h: frame times and counters.
//
// Rules:
// - `deltaTime` is scaled by `timeScale`; inside FixedUpdate it is `fixedDeltaTime`.
// - `unscaledTime` advances with real frame time in a window and with the driver's fixed dt
//   headless, so headless runs are repeatable.
// - `SetTargetFrameRate` caps the window front's frame rate (the headless front ignores it).
// - `today` is the one date game logic reads: the local date, unless `SetToday` fixed a day (a
//   replay plays on the day it was recorded, so day counts come out the same on any day).
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();          // scaled seconds since start
  static float unscaledTime();  // unscaled seconds since start
  static double realtimeSinceStartup();
  static float fixedDeltaTime();  // 0.02
  static int64_t frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);  // clamped to >= 0
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);  // <= 0: uncapped
  static int today();                       // yyyymmdd
  static void SetToday(int ymd);            // 0: the local date again
};

}  // namespace engine
